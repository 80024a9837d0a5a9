#include "SerialLine.h"

#include "DeviceProbe.h"
#include "LineFaults.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#endif

namespace {
constexpr int HandOverChunk = 256;
constexpr int PollMs = 100;
constexpr qint64 DrainMarginTenths = 11;

QString parityName(QChar p) {
    return QString(p.toLower());
}
} // namespace

SerialLine::SerialLine(QObject* parent) : Line(parent) {
    connect(&m_reader, &SerialReader::received, this, &Line::received);
    connect(&m_reader, &SerialReader::failed, this, [this] {
        if (isOpen())
            lose(DeviceProbe::whyLost(int(m_port.handle()), m_port.errorString()));
    });
    connect(&m_port, &QSerialPort::bytesWritten, this, &SerialLine::handOver);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLine::onError);
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &SerialLine::poll);
}

SerialLine::~SerialLine() {
    close();
}

bool SerialLine::open(const QString& device, const LineSettings& settings, FlowControl flow,
                      OpenFailure* failure) {
    close();
    m_device = device;
    m_lost = false;
    const auto refuse = [&](const OpenFailure& why) {
        if (m_port.isOpen())
            m_port.close();
        m_resolvedLock.release();
        if (failure)
            *failure = why;
        return false;
    };
    // Two programs on one instrument would each get a part of what it sends. A device that
    // another program has open is refused before it is touched: opening it would change the
    // settings of the line under the other program. /dev/null and its kind are no instrument,
    // whoever has them open.
    if (std::optional<OpenFailure> notSerial = DeviceProbe::whyNotSerial(device))
        return refuse(*notSerial);
    if (const QList<DeviceHolder> holders = DeviceHolders::of(device); !holders.isEmpty())
        return refuse(OpenFailure::busy(holders));
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite))
        return refuse(DeviceProbe::whyNotOpened(device, m_port.error(), m_port.errorString()));
    // Besides Qt's lock file, the lock that tio and others take: they see the device held.
    if (!DeviceProbe::lockExclusively(int(m_port.handle())))
        return refuse(OpenFailure::busy(DeviceHolders::of(device)));
    if (qint64 owner = 0; !m_resolvedLock.take(device, &owner))
        return refuse(owner == ::getpid()
                          ? OpenFailure::busy()
                          : OpenFailure::busy({{owner, DeviceHolders::programOf(owner)}}));
    QString why;
    if (!configure(settings, &why) || !configureFlow(flow, &why)) {
        if (why.trimmed().isEmpty()) // the device went away while it was set up
            why = DeviceProbe::whyLost(int(m_port.handle()),
                                       QStringLiteral("the system gave no reason"));
        return refuse(OpenFailure::other(QStringLiteral("cannot set it up: ") + why));
    }
    m_settings = settings;
    m_flow = flow;
    purgeInput(); // whatever sat in the device before we came is not ours
    m_reader.start(settings);

    m_signals = -1;
    m_faultsReadable = false;
    poll(); // finds out what this port can report
    if (m_signals >= 0 || m_faultsReadable)
        m_poll.start();
    return true;
}

void SerialLine::close() {
    m_poll.stop();
    m_queue.clear();
    m_reader.stop();
    if (m_port.isOpen())
        m_port.close();
    m_resolvedLock.release();
}

void SerialLine::lose(const QString& reason) {
    if (m_lost)
        return;
    m_lost = true;
    // Closing at once is what stops QSerialPort from repeating the error in a busy loop.
    const QByteArray rest = m_port.bytesAvailable() > 0 ? m_port.readAll() : QByteArray();
    close();
    reportLoss(rest, reason);
}

void SerialLine::onError(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        if (m_port.isOpen())
            lose(DeviceProbe::whyLost(int(m_port.handle()), m_port.errorString()));
        break;
    default:
        // Modem-line calls on a pseudo-terminal and wait timeouts are not faults of the line.
        break;
    }
}

bool SerialLine::configure(const LineSettings& s, QString* error) {
    m_port.clearError();
    const auto refuse = [&](const QString& what) {
        if (error)
            *error = QStringLiteral("the port cannot take %1 in \"%2\"%3")
                         .arg(what, s.toString(),
                              m_port.error() == QSerialPort::NoError
                                  ? QString()
                                  : QStringLiteral(" (%1)").arg(m_port.errorString()));
        return false;
    };
    if (const QString what = s.unsupported(); !what.isEmpty())
        return refuse(what);
    if (!m_port.setBaudRate(s.speed))
        return refuse(QStringLiteral("the speed %1").arg(s.speed));
    if (!m_port.setDataBits(QSerialPort::DataBits(s.dataBits)))
        return refuse(QStringLiteral("%1 data bits").arg(s.dataBits));
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (s.parity.toLower().unicode()) {
    case 'e':
        parity = QSerialPort::EvenParity;
        break;
    case 'o':
        parity = QSerialPort::OddParity;
        break;
    case 'm':
        parity = QSerialPort::MarkParity;
        break;
    case 's':
        parity = QSerialPort::SpaceParity;
        break;
    default:
        break;
    }
    if (!m_port.setParity(parity))
        return refuse(QStringLiteral("the parity %1").arg(parityName(s.parity)));
    QSerialPort::StopBits stop = s.stopBits == u"2"     ? QSerialPort::TwoStop
                                 : s.stopBits == u"1.5" ? QSerialPort::OneAndHalfStop
                                                        : QSerialPort::OneStop;
#ifndef Q_OS_WIN
    // termios knows 1 or 2 stop bits; with 5 data bits (the only ones that take 1.5) a UART
    // gives 1.5 for "2". QSerialPort would quietly send 1 instead.
    if (stop == QSerialPort::OneAndHalfStop)
        stop = QSerialPort::TwoStop;
#endif
    if (!m_port.setStopBits(stop))
        return refuse(QStringLiteral("%1 stop bits").arg(s.stopBits));
    return true;
}

bool SerialLine::configureFlow(FlowControl flow, QString* error) {
    QSerialPort::FlowControl qtFlow = QSerialPort::NoFlowControl;
    if (flow == FlowControl::XonXoff)
        qtFlow = QSerialPort::SoftwareControl;
    else if (flow == FlowControl::Rts || flow == FlowControl::XonRts)
        qtFlow = QSerialPort::HardwareControl;
    if (!m_port.setFlowControl(qtFlow)) {
        if (error)
            *error = QStringLiteral("the port cannot take the handshaking %1 (%2)")
                         .arg(int(flow))
                         .arg(m_port.errorString());
        return false;
    }
    if (flow == FlowControl::XonRts) {
        // QSerialPort has no mode for both at once; add Xon/Xoff to the RTS/CTS it set.
        termios t{};
        if (::tcgetattr(m_port.handle(), &t) == 0) {
            t.c_iflag |= IXON | IXOFF;
            if (::tcsetattr(m_port.handle(), TCSANOW, &t) != 0) {
                if (error)
                    *error = QStringLiteral("the port cannot take the handshaking 3 (%1)")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
        }
    }
    return true;
}

bool SerialLine::applySettings(const LineSettings& settings, QString* error) {
    if (!isOpen()) {
        m_settings = settings;
        return true;
    }
    const bool speedChanges = settings.speed != m_settings.speed;
    // What arrived at the old settings is taken in first; what was sent leaves at them.
    readPending();
    drain();
    QString why;
    if (!configure(settings, &why)) {
        QString ignored;
        configure(m_settings, &ignored);
        if (error)
            *error = QStringLiteral("Cannot change the line settings of %1: %2").arg(m_device, why);
        return false;
    }
    m_settings = settings;
    m_reader.setSettings(settings);
    if (speedChanges)
        purgeInput(); // bytes caught in the switch would be garbage
    return true;
}

bool SerialLine::applyFlowControl(FlowControl flow, QString* error) {
    if (!isOpen()) {
        m_flow = flow;
        return true;
    }
    QString why;
    if (!configureFlow(flow, &why)) {
        QString ignored;
        configureFlow(m_flow, &ignored);
        if (error)
            *error = QStringLiteral("Cannot change the handshaking of %1: %2").arg(m_device, why);
        return false;
    }
    m_flow = flow;
    return true;
}

void SerialLine::write(const QByteArray& bytes) {
    if (!isOpen() || bytes.isEmpty())
        return;
    m_reader.noteWrite();
    // Straight to the system when nothing waits before it: an answer such as an XMODEM ACK then
    // costs one call, not a round of the port's write notifier (switched on, fired, switched
    // off). What the system does not take now waits in the queue as usual.
    qsizetype taken = 0;
    if (m_queue.isEmpty() && m_port.bytesToWrite() == 0 && !m_handingOver)
        taken = writeToSystem(bytes);
    if (taken == bytes.size())
        return;
    m_queue.append(bytes.constData() + taken, bytes.size() - taken);
    handOver();
}

// How many of the bytes the system took at once; on an error none more, and the port's own
// write then meets it and reports it.
qsizetype SerialLine::writeToSystem(const QByteArray& bytes) {
    qsizetype taken = 0;
    while (taken < bytes.size()) {
        const ssize_t n =
            ::write(m_port.handle(), bytes.constData() + taken, size_t(bytes.size() - taken));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        taken += n;
    }
    return taken;
}

// Gives the port as much of the queue as the system takes now; the rest waits for
// bytesWritten.
void SerialLine::handOver() {
    if (m_handingOver || !isOpen())
        return;
    m_handingOver = true;
    while (!m_queue.isEmpty() && isOpen()) {
        if (m_port.bytesToWrite() > 0) {
            m_port.flush();
            if (m_port.bytesToWrite() > 0)
                break;
        }
        const qsizetype n = std::min<qsizetype>(m_queue.size(), HandOverChunk);
        m_port.write(m_queue.constData(), n);
        m_queue.remove(0, n);
        m_port.flush();
    }
    m_handingOver = false;
}

qint64 SerialLine::kernelOutput() const {
    int n = 0;
    if (m_port.isOpen() && ::ioctl(m_port.handle(), TIOCOUTQ, &n) == 0)
        return n;
    return 0;
}

qint64 SerialLine::pendingOutput() const {
    if (!isOpen())
        return 0;
    return m_queue.size() + m_port.bytesToWrite() + kernelOutput();
}

void SerialLine::discardOutput() {
    m_queue.clear();
}

void SerialLine::drain() {
    if (!isOpen())
        return;
    // Bounded: a line held by flow control must not hang the program. Each byte is given a
    // tenth more than its time on the line, for gaps between characters (eleven bits at 8N1).
    const qint64 perByteNs = m_settings.characterNs() * DrainMarginTenths / 10;
    QDeadlineTimer deadline(2000 + pendingOutput() * perByteNs / 1'000'000);
    while (isOpen() && (!m_queue.isEmpty() || m_port.bytesToWrite() > 0) &&
           !deadline.hasExpired()) {
        handOver();
        if (m_port.bytesToWrite() > 0)
            m_port.waitForBytesWritten(int(std::min<qint64>(100, deadline.remainingTime())));
    }
    while (isOpen() && kernelOutput() > 0 && !deadline.hasExpired())
        QThread::msleep(1);
    if (isOpen() && kernelOutput() == 0)
        ::tcdrain(m_port.handle());
}

void SerialLine::purgeInput() {
    if (isOpen())
        ::tcflush(m_port.handle(), TCIFLUSH);
}

void SerialLine::readPending() {
    m_reader.readPending();
}

void SerialLine::expect(qsizetype count) {
    m_reader.expect(count);
}

void SerialLine::poll() {
    if (!isOpen())
        return;
    const int fd = m_port.handle();
    int bits = 0;
    if (::ioctl(fd, TIOCMGET, &bits) == 0) {
        int now = 0;
        if (bits & TIOCM_CTS)
            now |= Cts;
        if (bits & TIOCM_DSR)
            now |= Dsr;
        if (bits & TIOCM_CAR)
            now |= Cd;
        if (bits & TIOCM_RNG)
            now |= Ri;
        const int before = m_signals;
        m_signals = now;
        if (before >= 0)
            for (LineEvent event : LineFaults::signalEvents(before, now))
                emit lineEvent(event);
    }
#if defined(Q_OS_LINUX) && defined(TIOCGICOUNT)
    if (!isOpen())
        return;
    serial_icounter_struct c{};
    if (::ioctl(fd, TIOCGICOUNT, &c) == 0) {
        const LineFaults::Counts now{c.frame, c.overrun, c.parity, c.brk, c.buf_overrun};
        if (m_faultsReadable)
            for (LineEvent event : LineFaults::faultEvents(m_faults, now))
                if (isOpen()) // a handler may have closed the line
                    emit lineEvent(event);
        m_faults = now;
        m_faultsReadable = true;
    }
#endif
}
