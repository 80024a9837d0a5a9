/*
 * Asks the system what stops a serial device, in place of QSerialPort's vague errors. whyNotOpened
 * checks in turn that the path exists and that it may be read and written. On Qt's permission
 * error it asks whyNotLocked who holds the device or its lock, and otherwise it falls back on Qt's
 * text. qtLockFile and lockOwner find QSerialPort's lock file and the process it names.
 */
#include "DeviceProbe.h"

#include "TtyDrivers.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Signal 0 only tests the process: EPERM means it lives under another user. Zero or negative pids
// would address process groups, so they are refused.
bool alive(qint64 pid) {
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}
} // namespace

OpenFailure DeviceProbe::whyNotOpened(const QString& device, QSerialPort::SerialPortError error,
                                      const QString& errorText) {
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return OpenFailure::missing();
        return OpenFailure::other(systemError(errno)); // a name too long, a loop of links …
    }
    // Only EACCES is a permission failure; the group owning the node is reported, empty when it
    // has no name.
    if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
        const group* g = ::getgrgid(st.st_gid);
        return OpenFailure::permission(g ? QString::fromLocal8Bit(g->gr_name) : QString());
    }
    if (error == QSerialPort::PermissionError) // readable and writable: it is the lock
        return whyNotLocked(device, errorText);
    if (error == QSerialPort::DeviceNotFoundError)
        return OpenFailure::missing();
    if (errorText.trimmed().isEmpty()) {
        // Qt said nothing (the device went away while it opened): the system says it again.
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? OpenFailure::missing()
                                   : OpenFailure::other(systemError(errno));
        ::close(fd);
        return OpenFailure::other(QStringLiteral("the system gave no reason"));
    }
    return OpenFailure::other(errorText);
}

std::optional<OpenFailure> DeviceProbe::whyNotSerial(const QString& device) {
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt; // missing, or no device at all: the opening says why
    QFile drivers(QStringLiteral("/proc/tty/drivers"));
    if (!drivers.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<TtyDrivers::Range> ttys = TtyDrivers::parse(drivers.readAll());
    // No verdict without a listing: only when ranges were read and none of them holds the device's
    // major and minor is it called another kind.
    if (ttys.isEmpty() || TtyDrivers::isTty(ttys, ::major(st.st_rdev), ::minor(st.st_rdev)))
        return std::nullopt;
    return OpenFailure::other(
        QStringLiteral("it is a device of another kind, not a serial device"));
}

// "In use" only when a program really holds the device or its lock; else the system says why
// the lock file cannot be made.
OpenFailure DeviceProbe::whyNotLocked(const QString& device, const QString& errorText) {
    if (const QList<DeviceHolder> holders = DeviceHolders::of(device); !holders.isEmpty())
        return OpenFailure::busy(holders);
    const QString lockFile = qtLockFile(device);
    if (lockFile.isEmpty())
        return OpenFailure::other(QStringLiteral("no folder takes its lock file"));
    QFile lock(lockFile);
    // 256 bytes hold the first word of either form. A live owner that is this very process is
    // reported without a holder, since no other program holds it.
    if (lock.open(QIODevice::ReadOnly)) {
        const std::optional<qint64> owner = lockOwner(lock.read(256));
        if (owner && alive(*owner)) {
            if (*owner == ::getpid())
                return OpenFailure::busy(); // held in this process
            return OpenFailure::busy({{*owner, DeviceHolders::programOf(*owner)}});
        }
    }
    const QByteArray name = QFile::encodeName(lockFile);
    // O_EXCL makes the attempt fail wherever the file cannot be made, and errno then says why; a
    // lock left by a process that has gone gives EEXIST.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return OpenFailure::other(
            QStringLiteral("cannot make its lock file %1: %2").arg(lockFile, systemError(errno)));
    ::close(fd); // it could be made now: nothing to tell but Qt's words
    ::unlink(name.constData());
    return OpenFailure::other(errorText);
}

// QSerialPort's own text reads errno long after the failure and names whatever call failed
// last; the device itself tells what happened to it.
QString DeviceProbe::whyLost(int fd, const QString& errorText) {
    static const QString unplugged = QStringLiteral("the device went away (unplugged?)");
    pollfd p{fd, POLLIN, 0};
    // A zero timeout keeps poll from waiting; only the hang-up, error or invalid-descriptor bits
    // count.
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return unplugged;
    termios t{};
    // Any other failure's own text is given; if the attributes still read, the device answers and
    // Qt's text stands.
    if (::tcgetattr(fd, &t) != 0) {
        const int e = errno;
        if (e == EIO || e == ENXIO || e == ENODEV)
            return unplugged;
        return QString::fromLocal8Bit(std::strerror(e));
    }
    return errorText;
}

bool DeviceProbe::lockExclusively(int fd) {
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    // EINTR is retried; only EWOULDBLOCK means another holds the lock, and any other error counts
    // as taken.
    return result == 0 || errno != EWOULDBLOCK;
}

QString DeviceProbe::qtLockFile(const QString& device) {
    // For example, /dev/serial/by-id/x becomes /LCK..serial_by-id_x; a path outside /dev keeps its
    // leading slash, so /tmp/x becomes /LCK.._tmp_x.
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.prepend(QLatin1String("/LCK.."));
    const QStringList folders{QStringLiteral("/var/lock"),
                              QStringLiteral("/etc/locks"),
                              QStringLiteral("/var/spool/locks"),
                              QStringLiteral("/var/spool/uucp"),
                              QStringLiteral("/tmp"),
                              QStringLiteral("/var/tmp"),
                              QStringLiteral("/var/lock/lockdev"),
                              QStringLiteral("/run/lock")};
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        // The first folder in this order wins; a readable one that already holds the file
        // qualifies even when it is not writable.
        if (info.isReadable() && (QFileInfo::exists(folder + name) || info.isWritable()))
            return folder + name;
    }
    return {};
}

std::optional<qint64> DeviceProbe::lockOwner(const QByteArray& lockFileText) {
    // simplified() turns newlines and runs of spaces into single spaces, so "      4242\n" gives
    // the word 4242; an empty or non-numeric first word, or zero, gives nothing.
    const QList<QByteArray> words = lockFileText.simplified().split(' ');
    bool ok = false;
    const qint64 pid = words.isEmpty() ? 0 : words.first().toLongLong(&ok);
    return ok && pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
}
