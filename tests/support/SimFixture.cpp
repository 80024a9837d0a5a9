/*
 * Runs the simulator as a child process under a temporary configuration home, reads the device
 * path from the first line it prints and stores it as port 1's device, then lets a test pull and
 * plug the device by signals and read back what the simulator received from its log file. The
 * constructor points XDG_CONFIG_HOME and the QSettings user path at the temporary folder, and the
 * destructor stops the process before putting both back. After start, nextEvent reads the later
 * lines of the same output. Each of receivedLog, lastSpeed, heardAt, receivedBytes and waitToHear
 * reads the log file anew, so each sees what had been written when it was asked.
 */
#include "SimFixture.h"

#include "AppSettings.h"
#include "EndProcess.h"
#include "WaitUntil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <csignal>

SimFixture::SimFixture(QStringList arguments, Device device)
    : m_arguments(std::move(arguments)), m_deviceKind(device) {
    // Whether the variable was set is kept apart from its value, because an unset variable is
    // unset again on restore while a set one, even an empty one, is written back.
    m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    // QSettings may have read the folder already in this process: point it there as well.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
}

SimFixture::~SimFixture() {
    stop();
    if (m_hadConfigHome)
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
    // An unset or empty variable leaves the user path at the home folder's .config, as the XDG
    // rule gives: with a home of /home/u that is /home/u/.config.
    const QString before = m_hadConfigHome && !m_oldConfigHome.isEmpty()
                               ? QString::fromLocal8Bit(m_oldConfigHome)
                               : QDir::homePath() + QStringLiteral("/.config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, before);
}

QString SimFixture::executable() {
    return QStringLiteral(ZORV_SIM_PATH);
}

QString SimFixture::linkPath() const {
    return m_work.filePath(QStringLiteral("ttyZORV"));
}

QString SimFixture::logPath() const {
    return m_work.filePath(QStringLiteral("received.log"));
}

bool SimFixture::start(int timeoutMs) {
    // Both folders are made when the fixture is built; either may have failed then.
    if (!m_config.isValid() || !m_work.isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    // The simulator's error output goes straight to the test's, so only its standard output is
    // read here, for the device path and the events.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard input stays open: the simulator also ends when this process dies.
    QStringList arguments{QStringLiteral("--log"), logPath()};
    if (m_deviceKind == Device::Link)
        arguments << QStringLiteral("--link") << linkPath();
    // The fixture's own arguments come first and the test's are added after them.
    m_process->start(executable(), arguments + m_arguments);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(executable(), m_process->errorString());
        return false;
    }
    // Waits for one whole line, but leaves early when the process has ended so that a simulator
    // that died is not waited out.
    QDeadlineTimer deadline(timeoutMs);
    while (!m_process->canReadLine() && !deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running)
            break;
        m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    // A process that started but printed nothing is ended here, so no half-started simulator is
    // left behind.
    if (!m_process->canReadLine()) {
        m_error = QStringLiteral("zorv-sim printed no device path");
        stop();
        return false;
    }
    m_device = QString::fromLocal8Bit(m_process->readLine()).trimmed();
    // Goes into the temporary settings folder, since the configuration home points there for the
    // rest of the test.
    AppSettings::setPortDevice(1, m_device);
    return true;
}

void SimFixture::unplug() {
    // Signals only a running process, so the id of one that has ended is never signalled.
    if (running())
        ::kill(pid_t(m_process->processId()), SIGUSR1);
}

void SimFixture::plugIn() {
    if (running())
        ::kill(pid_t(m_process->processId()), SIGUSR2);
}

QString SimFixture::nextEvent(int timeoutMs) {
    if (!m_process)
        return {};
    QDeadlineTimer deadline(timeoutMs);
    // Stops waiting once the process ends, but a line it already printed is still returned.
    while (!m_process->canReadLine() && !deadline.hasExpired() && running())
        m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    return m_process->canReadLine() ? QString::fromLocal8Bit(m_process->readLine()).trimmed()
                                    : QString();
}

void SimFixture::stop() {
    if (m_process)
        endProcess(*m_process);
}

bool SimFixture::waitForExit(int timeoutMs) {
    // True also when nothing was started or the process had already ended.
    return !m_process || m_process->state() == QProcess::NotRunning ||
           m_process->waitForFinished(timeoutMs);
}

bool SimFixture::running() const {
    return m_process && m_process->state() == QProcess::Running;
}

qint64 SimFixture::processId() const {
    return running() ? m_process->processId() : 0;
}

QList<SimFixture::Received> SimFixture::receivedLog() const {
    QList<Received> out;
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        // Each line holds three fields split by spaces: decimal microseconds, the byte in
        // hexadecimal and the decimal speed; "1523 53 9600" gives us 1523, byte 0x53 and baud
        // 9600.
        const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
        if (parts.size() != 3)
            continue; // a line still being written
        bool okTime = false, okByte = false, okBaud = false;
        Received r;
        r.us = parts[0].toLongLong(&okTime);
        r.byte = char(parts[1].toUInt(&okByte, 16));
        r.baud = parts[2].toInt(&okBaud);
        // A line whose fields do not all parse is dropped, not kept with zeros.
        if (okTime && okByte && okBaud)
            out.append(r);
    }
    return out;
}

int SimFixture::lastSpeed() const {
    const QList<Received> log = receivedLog();
    return log.isEmpty() ? 0 : log.constLast().baud;
}

bool SimFixture::heardAt(int baud) const {
    const QList<Received> log = receivedLog();
    return std::any_of(log.begin(), log.end(), [&](const Received& r) { return r.baud == baud; });
}

QByteArray SimFixture::receivedBytes() const {
    QByteArray out;
    for (const Received& r : receivedLog())
        out.append(r.byte);
    return out;
}

bool SimFixture::waitToHear(const QByteArray& expected, qsizetype from, int timeoutMs) const {
    // The failure test ends the wait as soon as what arrived from `from` on is no longer a start
    // of `expected`: with "STATUS\r" expected, "STX" fails at once, while nothing received yet is
    // a start of anything and keeps the wait going.
    return waitUntil([&] { return receivedBytes().mid(from) == expected; }, timeoutMs,
                     [&] { return !expected.startsWith(receivedBytes().mid(from)); });
}
