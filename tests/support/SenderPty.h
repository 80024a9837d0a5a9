#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

// A pseudo-terminal whose master side is held here, and an outside program (an lrzsz
// sender) speaking on it through its standard input and output. The slave side is what the
// program under test opens as its serial device.
class SenderPty {
public:
    SenderPty() = default;
    ~SenderPty();
    SenderPty(const SenderPty&) = delete;
    SenderPty& operator=(const SenderPty&) = delete;

    bool open(QString* error);
    QString slavePath() const { return m_slave; }
    int masterFd() const { return m_master; }
    void closeMaster();

    // Starts argv[0] (looked up in PATH) with the master as standard input and output; its
    // standard error goes to stderrPath (or /dev/null).
    bool start(const QStringList& argv, QString* error, const QString& stderrPath = {});
    // Whether the program is still running; reaps it when it has ended.
    bool running();
    // Exit code once ended, or -1 when it was ended by a signal or is still running.
    int exitCode() const { return m_exitCode; }
    void kill();

    // Starts argv with fd as its standard input and output. Returns the pid, or -1.
    static pid_t spawnOn(int fd, const QStringList& argv, const QString& stderrPath,
                         QString* error);

private:
    int m_master = -1;
    QString m_slave;
    pid_t m_pid = -1;
    int m_exitCode = -1;
};
