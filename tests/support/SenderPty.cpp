/*
 * Holds a pseudo-terminal master and runs one outside program on it. open() must come first;
 * start() spawns with the master as standard input and output, running() polls and reaps it,
 * kill() ends and reaps it, and the destructor kills before closing the master.
 */
#include "SenderPty.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

SenderPty::~SenderPty() {
    kill();
    closeMaster();
}

bool SenderPty::open(QString* error) {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // grantpt and unlockpt must succeed before the slave side can be opened.
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        if (error)
            *error = QStringLiteral("pseudo-terminal: %1").arg(strerror(errno));
        closeMaster();
        return false;
    }
    m_slave = QString::fromLocal8Bit(ptsname(m_master));
    // Raw both ways until the program under test sets the slave up.
    termios t{};
    if (tcgetattr(m_master, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(m_master, TCSANOW, &t);
    }
    return true;
}

void SenderPty::closeMaster() {
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

pid_t SenderPty::spawnOn(int fd, const QStringList& argv, const QString& stderrPath,
                         QString* error) {
    // args owns the bytes that raw points into, and raw ends with the null pointer the argument
    // list needs.
    std::vector<QByteArray> args;
    for (const QString& a : argv)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> raw;
    for (QByteArray& a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Copies made by dup2 carry no close-on-exec flag, so the child keeps fd as 0 and 1 even
    // though start()'s master was opened with O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, fd, 0);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    const QByteArray err =
        stderrPath.isEmpty() ? QByteArray("/dev/null") : stderrPath.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    // posix_spawnp searches PATH and returns its error number instead of setting errno, hence
    // strerror(rc).
    const int rc = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error)
            *error = QStringLiteral("cannot start %1: %2").arg(argv.value(0), strerror(rc));
        return -1;
    }
    return pid;
}

bool SenderPty::start(const QStringList& argv, QString* error, const QString& stderrPath) {
    m_exitCode = -1;
    m_pid = spawnOn(m_master, argv, stderrPath, error);
    return m_pid > 0;
}

bool SenderPty::running() {
    if (m_pid <= 0)
        return false;
    int status = 0;
    // WNOHANG makes waitpid return 0 at once while the child runs; otherwise the child is reaped
    // here and its pid forgotten.
    if (waitpid(m_pid, &status, WNOHANG) == 0)
        return true;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
    return false;
}

void SenderPty::kill() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_exitCode = -1;
    m_pid = -1;
}
