#include "Rfc2217Line.h"

#include "ComPortOption.h"
#include "SocketWait.h"
#include "TcpConnection.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

constexpr qsizetype HandOverChunk = 4096;
// Faults the server is asked to report (NOTIFY-LINESTATE).
constexpr quint8 ReportedFaults = ComPortOption::Break | ComPortOption::FramingError |
                                  ComPortOption::ParityError | ComPortOption::Overrun;

qint64 nowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool sameFraming(const LineSettings& a, const LineSettings& b) {
    return a.speed == b.speed && a.parity.toLower() == b.parity.toLower() &&
           a.dataBits == b.dataBits && a.stopBits == b.stopBits;
}

const QString ClosedByServer = QStringLiteral("the device server closed the connection");
const QString NotReading = QStringLiteral("the device server does not read what is sent to it");

} // namespace

Rfc2217Line::Rfc2217Line(QObject* parent) : Line(parent) {
    connect(&m_socket, &QTcpSocket::readyRead, this, &Rfc2217Line::onReadyRead);
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &Rfc2217Line::handOver);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &Rfc2217Line::onError);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_open)
            lose(ClosedByServer);
    });
}

Rfc2217Line::~Rfc2217Line() {
    close();
}

bool Rfc2217Line::open(const QString& device, const LineSettings& settings, FlowControl flow,
                       OpenFailure* failure) {
    close();
    const auto fail = [&](OpenFailure f) {
        m_opening = false;
        m_socket.abort();
        m_telnet.reset();
        if (failure)
            *failure = std::move(f);
        return false;
    };
    QString why;
    const std::optional<Rfc2217Address> address = Rfc2217Address::parse(device, &why);
    if (!address)
        return fail(OpenFailure::other(why));
    m_address = *address;
    m_settings = settings;
    m_flow = flow;
    m_wire.setSettings(settings);
    m_wire.reset();
    m_lost = false;
    m_raw = false;
    m_comPort = false;
    m_reports.reset();
    m_openText.clear();
    m_overflowed = false;
    m_opening = true;

    m_socket.connectToHost(m_address.host, m_address.port);
    SocketWait::until(
        m_socket,
        [this] {
            return m_socket.state() == QAbstractSocket::ConnectedState ||
                   m_socket.state() == QAbstractSocket::UnconnectedState;
        },
        ConnectTimeoutMs);
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return fail(OpenFailure::noAnswer(m_address.toString()));
    // Low delay: an XMODEM answer is one byte that must not wait for more.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    TcpConnection::noticeSilentPeer(m_socket.socketDescriptor());
    m_gate.watch(m_socket.socketDescriptor());

    m_telnet = std::make_unique<TelnetStream>();
    m_telnet->start();
    sendProtocol();
    SocketWait::until(
        m_socket,
        [this] {
            return m_telnet->comPortAgreed() || m_overflowed ||
                   m_socket.state() != QAbstractSocket::ConnectedState;
        },
        NegotiationTimeoutMs);
    if (m_overflowed)
        return fail(OpenFailure::other(NotReading));
    if (!m_telnet->failure().isEmpty())
        return fail(OpenFailure::other(m_telnet->failure()));
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        const QString said = QString::fromLatin1(m_openText).simplified();
        return fail(OpenFailure::other(
            said.isEmpty() ? ClosedByServer : ClosedByServer + QStringLiteral(": ") + said));
    }
    m_raw = !m_telnet->peerSpeaksTelnet();
    m_comPort = m_telnet->comPortAgreed();
    if (m_comPort && (!sendLineSetup(settings, flow, &why) || !speedTaken(settings, &why)))
        return fail(OpenFailure::other(QStringLiteral("cannot set it up: ") + why));
    m_opening = false;
    m_open = true;
    return true;
}

bool Rfc2217Line::sendLineSetup(const LineSettings& settings, FlowControl flow, QString* why) {
    const auto commands = ComPortOption::settingsCommands(settings, why);
    if (!commands)
        return false;
    const auto flowCommand = ComPortOption::flowCommand(flow, why);
    if (!flowCommand)
        return false;
    m_reports.awaitSpeed();
    for (const QByteArray& c : *commands)
        m_telnet->sendComPort(c);
    m_telnet->sendComPort(*flowCommand);
    m_telnet->sendComPort(ComPortOption::lineStateMask(ReportedFaults));
    sendProtocol();
    return true;
}

void Rfc2217Line::close() {
    m_open = false;
    m_opening = false;
    m_queue.clear();
    m_gate.watch(-1); // before the descriptor goes: its number may come back for another
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.flush(); // what was handed over still goes; the system sends it before closing
        m_socket.abort();
    }
    m_telnet.reset();
}

void Rfc2217Line::onError(QAbstractSocket::SocketError error) {
    if (!m_open || error == QAbstractSocket::SocketTimeoutError) // a wait's own end
        return;
    if (error == QAbstractSocket::RemoteHostClosedError)
        lose(ClosedByServer);
    else
        lose(QStringLiteral("the network connection failed (%1)").arg(m_socket.errorString()));
}

void Rfc2217Line::lose(const QString& reason) {
    if (m_lost || !m_open)
        return;
    m_lost = true;
    const QByteArray rest = takeIncoming();
    close();
    reportLoss(rest, reason);
}

// The data in what the socket has read, with the server's commands taken out and acted on.
QByteArray Rfc2217Line::takeIncoming() {
    const QByteArray bytes = m_socket.readAll();
    if (bytes.isEmpty() || m_raw || !m_telnet)
        return bytes;
    TelnetStream::Incoming in = m_telnet->receive(bytes);
    if (const QString failure = m_telnet->failure(); !failure.isEmpty()) {
        // What came before the fault is delivered first; nothing after it is read.
        QMetaObject::invokeMethod(
            this, [this, failure] { lose(failure); }, Qt::QueuedConnection);
        return in.data;
    }
    sendProtocol(); // answers to the server's negotiation
    for (const QByteArray& payload : in.comPort)
        onComPortAnswer(payload);
    if (m_open && !m_comPort && m_telnet->comPortAgreed()) {
        // A server slow to take up RFC 2217: the line is set up now.
        QString ignored;
        m_comPort = sendLineSetup(m_settings, m_flow, &ignored);
    }
    return in.data;
}

void Rfc2217Line::onReadyRead() {
    const QByteArray data = takeIncoming();
    if (m_opening)
        m_openText += data.left(512 - m_openText.size()); // for telling why it closed at once
    else if (m_open && !data.isEmpty())
        deliver(data);
}

void Rfc2217Line::deliver(const QByteArray& data) {
    const QPointer<Rfc2217Line> self(this);
    m_gate.beginDelivery(data.size());
    emit received(data);
    if (self) // a receiver may have deleted the line
        m_gate.endDelivery();
}

void Rfc2217Line::onComPortAnswer(const QByteArray& payload) {
    for (LineEvent event : m_reports.take(payload, m_open))
        emit lineEvent(event);
}

void Rfc2217Line::sendProtocol() {
    if (!m_telnet)
        return;
    const QByteArray out = m_telnet->takeOutput();
    if (out.isEmpty() || m_overflowed || m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    m_socket.write(out);
    m_socket.flush();
    outputBounded();
}

// A server that never reads while it keeps asking would have our answers pile up without end:
// past the bound nothing more is queued, and the line is lost (or does not open).
bool Rfc2217Line::outputBounded() {
    if (m_socket.bytesToWrite() <= OutputBound)
        return true;
    if (!m_overflowed && !m_opening)
        QMetaObject::invokeMethod(
            this, [this] { lose(NotReading); }, Qt::QueuedConnection);
    m_overflowed = true;
    return false;
}

// The server answers SET-BAUDRATE with the speed it set: another one than asked is refused at
// once, and its port is put back as it was. No answer within the wait is taken as agreement.
bool Rfc2217Line::speedTaken(const LineSettings& settings, QString* why) {
    SocketWait::until(
        m_socket,
        [this] {
            return m_reports.speed() != 0 || m_socket.state() != QAbstractSocket::ConnectedState;
        },
        SpeedAnswerTimeoutMs);
    const quint32 set = m_reports.speed();
    if (set == 0 || set == quint32(settings.speed))
        return true;
    if (why)
        *why = QStringLiteral("The server at %1 set %2 baud instead of %3.")
                   .arg(m_address.toString())
                   .arg(set)
                   .arg(settings.speed);
    return false;
}

QString Rfc2217Line::speedRefusal() const {
    return QStringLiteral("The server at %1 cannot change the line speed: it does not offer "
                          "RFC 2217 (Telnet Com Port Control) on that port. Set that port to "
                          "RFC 2217 mode.")
        .arg(m_address.toString());
}

bool Rfc2217Line::canChangeSpeed(QString* why) const {
    if (!m_open || m_comPort)
        return true;
    if (why)
        *why = speedRefusal();
    return false;
}

bool Rfc2217Line::applySettings(const LineSettings& settings, QString* error) {
    if (!m_open || (!m_comPort && sameFraming(settings, m_settings))) {
        m_settings = settings;
        m_wire.setSettings(settings);
        return true;
    }
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Cannot change the line settings of %1 to %2: %3")
                         .arg(m_address.toString(), settings.toString(), why);
        return false;
    };
    if (!m_comPort)
        return refuse(speedRefusal());
    QString why;
    const auto commands = ComPortOption::settingsCommands(settings, &why);
    if (!commands)
        return refuse(why);
    drain(); // what was sent leaves at the old settings
    if (m_open) {
        m_reports.awaitSpeed();
        for (const QByteArray& c : *commands)
            m_telnet->sendComPort(c);
        sendProtocol();
        if (!speedTaken(settings, &why)) {
            if (const auto back = ComPortOption::settingsCommands(m_settings))
                for (const QByteArray& c : *back)
                    m_telnet->sendComPort(c);
            sendProtocol();
            return refuse(why);
        }
    }
    m_settings = settings;
    m_wire.setSettings(settings);
    return true;
}

bool Rfc2217Line::applyFlowControl(FlowControl flow, QString* error) {
    if (!m_open || (!m_comPort && flow == m_flow)) {
        m_flow = flow;
        return true;
    }
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Cannot change the handshaking of %1: %2")
                         .arg(m_address.toString(), why);
        return false;
    };
    if (!m_comPort)
        return refuse(speedRefusal());
    QString why;
    const auto command = ComPortOption::flowCommand(flow, &why);
    if (!command)
        return refuse(why);
    m_telnet->sendComPort(*command);
    sendProtocol();
    m_flow = flow;
    return true;
}

void Rfc2217Line::write(const QByteArray& bytes) {
    if (!m_open || bytes.isEmpty())
        return;
    m_queue.append(bytes);
    handOver();
}

// Data goes to the socket only once the socket has passed on everything before it to the
// system, so that discarding can still drop the rest.
void Rfc2217Line::handOver() {
    while (m_open && !m_queue.isEmpty() && m_socket.bytesToWrite() == 0) {
        const QByteArray chunk = m_queue.left(HandOverChunk);
        m_queue.remove(0, chunk.size());
        m_wire.handedOver(chunk.size(), nowNs());
        m_gate.noteWrite();
        if (m_raw) {
            m_socket.write(chunk);
        } else {
            m_telnet->send(chunk);
            m_socket.write(m_telnet->takeOutput());
        }
        m_socket.flush();
        if (!outputBounded())
            return;
    }
}

qint64 Rfc2217Line::pendingOutput() const {
    if (!m_open)
        return 0;
    // What the socket and the system still hold, or what the server's port has yet to send at
    // its speed, whichever is more; the server's own buffers are not visible from here.
    return m_queue.size() + std::max(m_wire.bytesLeft(nowNs()),
                                     m_socket.bytesToWrite() + TcpConnection::unacknowledgedBytes(
                                                                   m_socket.socketDescriptor()));
}

void Rfc2217Line::discardOutput() {
    m_queue.clear();
}

// Everything handed over has left the server's port: it has gone to the system and on to the
// server (the server acknowledged it), and its time on the server's line at the present
// speed has passed, counted from when it reached the server. Bounded, like a local drain.
void Rfc2217Line::drain() {
    if (!m_open)
        return;
    QDeadlineTimer deadline(2000 + pendingOutput() * m_wire.characterNs() / 1'000'000);
    while (m_open && (!m_queue.isEmpty() || m_socket.bytesToWrite() > 0) &&
           !deadline.hasExpired()) {
        handOver();
        if (m_socket.bytesToWrite() > 0)
            m_socket.waitForBytesWritten(int(std::min<qint64>(100, deadline.remainingTime())));
    }
    while (m_open && TcpConnection::unacknowledgedBytes(m_socket.socketDescriptor()) > 0 &&
           !deadline.hasExpired())
        QThread::usleep(200);
    if (!m_open)
        return;
    // The server began each byte no sooner than half a round trip after we handed it over.
    const qint64 leftNs = std::min(
        m_wire.quietAtNs() + TcpConnection::halfRoundTripNs(m_socket.socketDescriptor()) - nowNs(),
        deadline.remainingTimeNSecs());
    if (m_wire.quietAtNs() > 0 && leftNs > 0)
        QThread::usleep(quint64(leftNs / 1000));
}

void Rfc2217Line::readPending() {
    m_gate.open(); // what has come is taken, however much was expected
    if (m_open && m_socket.waitForReadyRead(0))
        return; // readyRead has delivered it
    if (m_open && m_socket.bytesAvailable() > 0)
        onReadyRead();
}
