#include "SerialReader.h"

#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
constexpr qsizetype ReadChunk = 4096;
// Expected bytes are taken this long before the last of them can be due: the timer, set to
// the nearest millisecond, fires up to a millisecond after its time. What is still to come then
// (a burst or two) is taken as it arrives.
constexpr qint64 LateTimerNs = 1'500'000;
// A shorter wait saves no wake-up worth a timer.
constexpr qint64 ShortestWaitNs = 2'000'000;
// Bytes are never left waiting longer: far inside the shortest timeout of any reader.
constexpr qint64 LongestWaitMs = 100;
} // namespace

SerialReader::SerialReader(QSerialPort& port, QObject* parent) : QObject(parent), m_port(port) {
    connect(&m_gate, &ReadGate::ready, this, &SerialReader::takeInput);
    // Only where the port's own reader still runs, or one of its waits read: its bytes are
    // taken, in order, from the event loop.
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        QMetaObject::invokeMethod(this, &SerialReader::readPending, Qt::QueuedConnection);
    });
    m_due.setSingleShot(true);
    m_due.setTimerType(Qt::PreciseTimer);
    connect(&m_due, &QTimer::timeout, this, [this] {
        m_gate.setOpen(true);
        takeInput();
    });
    m_buffer.reserve(ReadChunk);
    m_clock.start();
}

// Worked out once for each setting, not for every delivery.
void SerialReader::setSettings(const LineSettings& settings) {
    m_charNs = settings.characterNs();
}

void SerialReader::start(const LineSettings& settings) {
    setSettings(settings);
    m_expected = 0;
    m_ownReader = silencePortReader();
    if (m_ownReader)
        m_gate.watch(m_port.handle());
}

void SerialReader::stop() {
    m_gate.watch(-1); // before the descriptor goes: its number may come back for another
    m_due.stop();
    m_expected = 0;
}

void SerialReader::noteWrite() {
    m_lastWriteNs = m_clock.nsecsElapsed();
    m_readSinceWrite = 0;
}

// QSerialPort reads into a buffer of its own, which readAll() copies into a new array, and
// signals from inside its notification, where a receiver's nested event loop would hear of no
// new data. Its reader is a socket notifier of the port; switched off, this one reads the
// device itself. False when it is not found: the port then goes on reading.
bool SerialReader::silencePortReader() {
    bool found = false;
    for (QSocketNotifier* n : m_port.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
        if (n->type() == QSocketNotifier::Read && n->socket() == m_port.handle()) {
            n->setEnabled(false);
            found = true;
        }
    }
    return found;
}

void SerialReader::readPending() {
    if (!m_port.isOpen())
        return;
    if (!m_ownReader) { // the port's reader takes in what has arrived
        for (int rounds = 0; rounds < 64 && m_port.isOpen(); ++rounds) {
            int available = 0;
            if (::ioctl(m_port.handle(), FIONREAD, &available) != 0 || available <= 0 ||
                !m_port.waitForReadyRead(0))
                break;
        }
    }
    takeInput();
}

// Takes what the port buffered (only ever from one of its waits, or where its reader runs),
// then what the system holds, and delivers it.
void SerialReader::takeInput() {
    if (!m_port.isOpen())
        return;
    // A delivery nested in another one (a receiver's event loop) must not overwrite the bytes
    // the outer one is still going through.
    QByteArray nested;
    QByteArray& bytes = m_delivering > 0 ? nested : m_buffer;
    bytes.resize(0);
    if (m_port.bytesAvailable() > 0) {
        bytes.append(m_port.readAll());
        if (m_ownReader)
            silencePortReader(); // reading its buffer switched it on again
    }
    const bool gone = m_ownReader && !readDevice(bytes);
    m_readSinceWrite += bytes.size();
    if (!bytes.isEmpty() && !deliver(bytes))
        return;
    if (gone)
        emit failed(); // after what was read before it
}

// Appends all the system holds; false when the device has gone.
bool SerialReader::readDevice(QByteArray& into) {
    const int fd = m_port.handle();
    for (;;) {
        const qsizetype had = into.size();
        into.resize(had + ReadChunk); // within the buffer's room: no allocation
        const ssize_t n = ::read(fd, into.data() + had, size_t(ReadChunk));
        const int error = errno;
        into.resize(had + std::max<ssize_t>(n, 0));
        if (n == ReadChunk || (n < 0 && error == EINTR))
            continue;
        if (n > 0 || (n < 0 && error == EAGAIN))
            return true;
        if (n < 0)
            return false;
        // Nothing to read (with VMIN 0 that is no error), unless the device hung up.
        pollfd p{fd, POLLIN, 0};
        return !(::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)));
    }
}

// False when a receiver deleted the line, and this reader with it.
bool SerialReader::deliver(const QByteArray& bytes) {
    m_expected = 0; // what the reader expects holds until the next delivery
    QPointer<SerialReader> self(this);
    ++m_delivering;
    emit received(bytes);
    if (!self)
        return false;
    --m_delivering;
    applyExpectation();
    return true;
}

void SerialReader::expect(qsizetype count) {
    m_expected = count;
    if (m_delivering == 0)
        applyExpectation();
}

// Expected bytes are left in the system until just before the last of them can be due, then
// taken in one read: one wake-up instead of one for every burst. They were sent in answer to
// our last write, so none left before it, and a line carries them no faster than its speed;
// only what is still to come after that read is taken as it arrives, so that the reader's
// answer leaves at once. A sender that is slower, or stopped, is no different: the read finds
// less, and the line listens again.
void SerialReader::applyExpectation() {
    if (!m_port.isOpen() || !m_ownReader)
        return;
    const qint64 lastDueNs = m_lastWriteNs + (m_readSinceWrite + m_expected - 1) * m_charNs;
    const qint64 waitNs = lastDueNs - LateTimerNs - m_clock.nsecsElapsed();
    if (m_expected <= 0 || waitNs < ShortestWaitNs) {
        m_due.stop();
        m_gate.setOpen(true);
        return;
    }
    m_gate.setOpen(false);
    m_due.start(int(std::min((waitNs + 500'000) / 1'000'000, LongestWaitMs)));
}
