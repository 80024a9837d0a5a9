/*
 * Runs one program in a detached tmux server whose socket lives in the object's own temporary
 * folder, reads its screen through capture-pane, and kills that server on stop() or destruction.
 * startInTmux() launches the program and records the pane's pid; holdWithSleep() builds on it and
 * waits until that process has become sleep. m_error keeps the last failure's text.
 */
#include "OtherProgram.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace {
// Wraps a word in single quotes for sh, turning each quote inside into '\'' (close, escaped quote,
// reopen): it's becomes 'it'\''s'.
QString quoted(QString word) {
    return QLatin1Char('\'') + word.replace(QLatin1Char('\''), QLatin1String("'\\''")) +
           QLatin1Char('\'');
}
} // namespace

OtherProgram::~OtherProgram() {
    stop();
}

bool OtherProgram::holdWithSleep(const QString& device) {
    // The shell opens the device and becomes sleep: once it is sleep, the device is open.
    if (!startInTmux({QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("exec sleep 120 <\"$1\""), QStringLiteral("sh"), device}))
        return false;
    // Holds the process name and a newline: sh until exec turns the process into sleep, which by
    // then has opened the device.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(m_pid));
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (comm.open(QIODevice::ReadOnly) && comm.readAll() == "sleep\n")
            return true;
        comm.close();
        QThread::msleep(10);
    }
    m_error = QStringLiteral("sleep did not take %1: %2").arg(device, screen());
    return false;
}

QString OtherProgram::tmux(const QStringList& arguments, bool* ok) const {
    QProcess p;
    // -S puts the server's socket in the temporary folder, apart from any other tmux, so
    // kill-server ends only this one; -f /dev/null reads no configuration.
    p.start(QStringLiteral("tmux"),
            QStringList{QStringLiteral("-S"), m_dir.filePath(QStringLiteral("tmux")),
                        QStringLiteral("-f"), QStringLiteral("/dev/null")} +
                arguments);
    const bool done =
        p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    // Standard error on failure is what startInTmux keeps as its error text.
    return QString::fromLocal8Bit(done ? p.readAllStandardOutput() : p.readAllStandardError());
}

bool OtherProgram::startInTmux(const QStringList& command) {
    if (QStandardPaths::findExecutable(QStringLiteral("tmux")).isEmpty() ||
        QStandardPaths::findExecutable(command.value(0)).isEmpty()) {
        m_error = QStringLiteral("tmux or %1 is missing: ./scripts/test installs them")
                      .arg(command.value(0));
        return false;
    }
    QStringList words;
    for (const QString& w : command)
        words.append(quoted(w));
    // exec: the pane's process is the program itself.
    const QString line = QStringLiteral("exec env TERM=xterm ") + words.join(QLatin1Char(' '));
    bool ok = false;
    m_error = tmux({QStringLiteral("new-session"), QStringLiteral("-d"), QStringLiteral("-x"),
                    QStringLiteral("100"), QStringLiteral("-y"), QStringLiteral("30"), line},
                   &ok);
    if (!ok)
        return false;
    m_inTmux = true;
    // The session has one pane, so the output is one number; text that is not a number gives 0 and
    // makes the start fail.
    m_pid =
        tmux({QStringLiteral("list-panes"), QStringLiteral("-F"), QStringLiteral("#{pane_pid}")})
            .trimmed()
            .toLongLong();
    m_error.clear();
    return m_pid > 0;
}

QString OtherProgram::screen() const {
    return m_inTmux ? tmux({QStringLiteral("capture-pane"), QStringLiteral("-p")}) : QString();
}

bool OtherProgram::waitForScreen(const QString& text, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    // Each poll runs tmux once; the deadline is checked only after a poll fails, so a time-out of
    // 0 still looks once.
    while (!screen().contains(text)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void OtherProgram::stop() {
    if (m_inTmux)
        tmux({QStringLiteral("kill-server")});
    m_inTmux = false;
    m_pid = 0;
}
