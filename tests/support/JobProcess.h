#pragma once

#include "EndProcess.h"
#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The real program on a job, as a script runs it: no display, no platform, its own settings
// folder holding the instrument's console speed, or the given settings (none when empty), and,
// when given, COM1's device.
class JobProcess {
public:
    explicit JobProcess(const QString& program, const QString& com1 = QString(),
                        const QByteArray& settings = "9600,n,8,1")
        : m_program(program) {
        QDir(m_config.path()).mkpath(QStringLiteral("ZORV Terminal Session"));
        QByteArray store = "[Properties]\n";
        if (!settings.isEmpty())
            store += "Settings=" + settings + "\n";
        if (!com1.isEmpty())
            store += "[Ports]\nCOM1=" + com1.toLocal8Bit() + "\n";
        test_files::writeFile(
            m_config.filePath(QStringLiteral("ZORV Terminal Session/ZORV Terminal "
                                             "Session.conf")),
            store);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        m_process.setProcessEnvironment(env);
    }
    ~JobProcess() { endProcess(m_process); }

    // Runs as `command`, e.g. {"setpriv", "--reuid=65534", ...}, when given.
    void start(const QStringList& args, const QStringList& command = {}) {
        if (command.isEmpty())
            m_process.start(m_program, args);
        else
            m_process.start(command.first(), command.mid(1) + QStringList{m_program} + args);
        m_process.waitForStarted(5000);
    }
    // The exit status; -1 when it did not end in time or crashed.
    int finish(int timeoutMs = 60000) {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs)) {
            endProcess(m_process);
            m_out = m_process.readAllStandardOutput();
            m_err = QString::fromLocal8Bit(m_process.readAllStandardError());
            m_ending = QStringLiteral("did not end within %1 s").arg(timeoutMs / 1000);
            return -1;
        }
        m_out = m_process.readAllStandardOutput();
        m_err = QString::fromLocal8Bit(m_process.readAllStandardError());
        const bool normal = m_process.exitStatus() == QProcess::NormalExit;
        m_ending = normal ? QStringLiteral("exited with %1").arg(m_process.exitCode())
                          : QStringLiteral("crashed");
        return normal ? m_process.exitCode() : -1;
    }
    // How the job ended and what it said, for a test's message: "exited with 1; it said: …".
    QString ending() const {
        return QStringLiteral("the job %1; it said:\n%2").arg(m_ending, m_err);
    }
    int run(const QStringList& args, const QStringList& command = {}) {
        start(args, command);
        return finish();
    }
    QProcess& process() { return m_process; }
    // The running program's memory map (/proc/PID/maps): which libraries it has loaded.
    QString maps() const {
        QFile f(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QByteArray out() const { return m_out; }
    QString err() const { return m_err; }

private:
    QString m_program;
    QTemporaryDir m_config;
    QProcess m_process;
    QByteArray m_out;
    QString m_err;
    QString m_ending = QStringLiteral("was not run");
};
