#include "Ser2netFixture.h"

#include "EndProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

namespace {

// A port that nothing listens on now (the system's choice for a passing listener).
quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

Ser2netFixture::Ser2netFixture(QString device, Mode mode, bool charDelay)
    : m_device(std::move(device)), m_mode(mode), m_charDelay(charDelay) {}

Ser2netFixture::~Ser2netFixture() {
    stop();
}

QString Ser2netFixture::executable() {
    return QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                           QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

QString Ser2netFixture::address() const {
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_port);
}

QString Ser2netFixture::configuration() const {
    const QString accepter = m_mode == Mode::Rfc2217  ? QStringLiteral("telnet(rfc2217),tcp")
                             : m_mode == Mode::Telnet ? QStringLiteral("telnet,tcp")
                                                      : QStringLiteral("tcp");
    // 9600n81 is the instrument's console speed: the port starts there on each connection,
    // then the client's RFC 2217 commands set it. "local": a pseudo-terminal has no modem lines.
    return QStringLiteral("%YAML 1.1\n"
                          "---\n"
                          "connection: &zorv\n"
                          "  accepter: %1,127.0.0.1,%2\n"
                          "  connector: serialdev,%3,9600n81,local\n"
                          "  options:\n"
                          "    chardelay: %4\n")
        .arg(accepter)
        .arg(m_port)
        .arg(m_device, m_charDelay ? QStringLiteral("true") : QStringLiteral("false"));
}

bool Ser2netFixture::start(int timeoutMs) {
    if (executable().isEmpty()) {
        m_error = QStringLiteral("ser2net is not installed (Debian package ser2net; "
                                 "./scripts/test installs it)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    // The free port may be taken by another test between the probe and ser2net's bind.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (startOnce(timeoutMs))
            return true;
    return false;
}

bool Ser2netFixture::restart(int timeoutMs) {
    return m_port != 0 && startOnce(timeoutMs, true);
}

bool Ser2netFixture::startOnce(int timeoutMs, bool samePort) {
    stop();
    if (!samePort)
        m_port = freePort();
    const QString path = m_dir.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(configuration().toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    file.close();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // -d: in the foreground, its log on standard output; -u: no UUCP lock files.
    m_process->start(executable(),
                     {QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("-c"), path});
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start ser2net: %1").arg(m_process->errorString());
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!listening()) {
        if (m_process->state() != QProcess::Running || deadline.hasExpired()) {
            m_error = QStringLiteral("ser2net does not listen on port %1: %2")
                          .arg(m_port)
                          .arg(QString::fromLocal8Bit(m_process->readAll()).trimmed());
            stop();
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

// Whether the port is listening, as the system's table of TCP sockets shows: asking by
// connecting would open a session on the device.
bool Ser2netFixture::listening() const {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local =
        "0100007F:" + QByteArray::number(m_port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& row : table.readAll().split('\n')) { // a /proc file has no size
        const QList<QByteArray> f = row.simplified().split(' ');
        if (f.size() > 3 && f[1] == local && f[3] == "0A") // 0A: listening
            return true;
    }
    return false;
}

void Ser2netFixture::stop() {
    if (m_process)
        endProcess(*m_process);
}
