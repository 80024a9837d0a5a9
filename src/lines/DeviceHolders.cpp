#include "DeviceHolders.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {
// Every pseudo-terminal slave has this major number, its index as the minor.
constexpr unsigned PtySlaveMajor = 136;
// /dev/ptmx (and /dev/pts/ptmx): each descriptor open on it is the master of one pseudo-terminal.
constexpr unsigned PtmxMajor = 5;
constexpr unsigned PtmxMinor = 2;
// What the kernel keeps of a program's name in comm.
constexpr int CommLength = 15;
// Enough for any real chain of processes; a bound against a table that changes while read.
constexpr int MaxAncestors = 64;

std::optional<qint64> number(const QByteArray& text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n >= 0 ? std::optional<qint64>(n) : std::nullopt;
}

#ifdef Q_OS_LINUX
QByteArray readSmallFile(const QByteArray& path) {
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
}

QByteArray readLink(const QByteArray& path) {
    char buf[4096];
    const ssize_t n = ::readlink(path.constData(), buf, sizeof buf);
    return n > 0 ? QByteArray(buf, n) : QByteArray();
}

// Same device: by its number for device files, else the same file.
bool sameFile(const struct stat& a, const struct stat& b) {
    const bool aDevice = S_ISCHR(a.st_mode) || S_ISBLK(a.st_mode);
    if (aDevice || S_ISCHR(b.st_mode) || S_ISBLK(b.st_mode))
        return aDevice && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) && a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Looks through one process's descriptors for the device and for pseudo-terminal masters.
DeviceHolders::Process scan(qint64 pid, const struct stat& device, const QByteArray& path,
                            bool isPty) {
    DeviceHolders::Process p;
    p.pid = pid;
    const QByteArray base = "/proc/" + QByteArray::number(pid);
    DIR* fds = ::opendir(base + "/fd");
    if (!fds)
        return p; // gone, or another user's
    while (const dirent* e = ::readdir(fds)) {
        if (e->d_name[0] == '.')
            continue;
        const QByteArray fd = base + "/fd/" + e->d_name;
        // Only a device file (or the device's own path) can be the device or a master: sockets,
        // pipes, logs and the like are passed by without a stat.
        const QByteArray target = readLink(fd);
        if (target != path && !target.startsWith("/dev/"))
            continue;
        struct stat st {};
        if (::stat(fd.constData(), &st) != 0)
            continue;
        if (sameFile(device, st)) {
            p.holdsDevice = true;
        } else if (isPty && S_ISCHR(st.st_mode) && major(st.st_rdev) == PtmxMajor &&
                   minor(st.st_rdev) == PtmxMinor) {
            if (const auto index =
                    DeviceHolders::ttyIndex(readSmallFile(base + "/fdinfo/" + e->d_name)))
                p.ptyMasters.append(*index);
        }
    }
    ::closedir(fds);
    if (p.holdsDevice || !p.ptyMasters.isEmpty())
        p.program = DeviceHolders::programOf(pid);
    if (p.holdsDevice && isPty) {
        qint64 at = pid;
        while (p.ancestors.size() < MaxAncestors) {
            const auto parent =
                DeviceHolders::parentOf(readSmallFile("/proc/" + QByteArray::number(at) + "/stat"));
            if (!parent || *parent <= 0)
                break;
            p.ancestors.append(*parent);
            at = *parent;
        }
    }
    return p;
}
#endif
} // namespace

QString DeviceHolders::programOf(qint64 pid) {
#ifdef Q_OS_LINUX
    const QByteArray base = "/proc/" + QByteArray::number(pid);
    return programName(readSmallFile(base + "/comm"), readLink(base + "/exe"));
#else
    Q_UNUSED(pid);
    return {};
#endif
}

QList<DeviceHolder> DeviceHolders::of(const QString& device) {
#ifdef Q_OS_LINUX
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0)
        return {};
    const std::optional<int> pty =
        S_ISCHR(st.st_mode) ? ptyIndex(major(st.st_rdev), minor(st.st_rdev)) : std::nullopt;
    const qint64 self = ::getpid();
    const QByteArray path = QFile::encodeName(QFileInfo(device).canonicalFilePath());
    QList<Process> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return {};
    while (const dirent* e = ::readdir(proc)) {
        const std::optional<qint64> pid = number(QByteArray(e->d_name));
        if (!pid || *pid == self)
            continue;
        Process p = scan(*pid, st, path, pty.has_value());
        if (p.holdsDevice || !p.ptyMasters.isEmpty())
            found.append(p);
    }
    ::closedir(proc);
    return rivals(found, pty, self);
#else
    Q_UNUSED(device);
    return {};
#endif
}

QList<DeviceHolder> DeviceHolders::rivals(const QList<Process>& processes,
                                          std::optional<int> ptyIndex, qint64 self) {
    QList<qint64> otherEnd; // the holders of the pseudo-terminal's master
    for (const Process& p : processes) {
        if (ptyIndex && p.ptyMasters.contains(*ptyIndex))
            otherEnd.append(p.pid);
    }
    const auto startedByOtherEnd = [&](const Process& p) {
        return std::any_of(p.ancestors.cbegin(), p.ancestors.cend(),
                           [&](qint64 a) { return otherEnd.contains(a); });
    };
    QList<DeviceHolder> out;
    for (const Process& p : processes) {
        if (!p.holdsDevice || p.pid == self || otherEnd.contains(p.pid) || startedByOtherEnd(p))
            continue;
        out.append({p.pid, p.program});
    }
    std::sort(out.begin(), out.end(),
              [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
    return out;
}

std::optional<int> DeviceHolders::ttyIndex(const QByteArray& fdinfo) {
    for (const QByteArray& line : fdinfo.split('\n')) {
        if (!line.startsWith("tty-index:"))
            continue;
        const std::optional<qint64> n = number(line.mid(10).trimmed());
        if (n && *n <= std::numeric_limits<int>::max())
            return int(*n);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<qint64> DeviceHolders::parentOf(const QByteArray& stat) {
    // "pid (comm) state ppid …", where comm may hold spaces and parentheses itself
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(end + 1).simplified().split(' ');
    return fields.size() >= 2 ? number(fields.at(1)) : std::nullopt;
}

std::optional<int> DeviceHolders::ptyIndex(unsigned major, unsigned minor) {
    if (major != PtySlaveMajor)
        return std::nullopt;
    return int(minor);
}

QString DeviceHolders::programName(const QByteArray& comm, const QByteArray& exe) {
    QByteArray file = exe;
    if (file.endsWith(" (deleted)"))
        file.chop(10);
    file = file.mid(file.lastIndexOf('/') + 1);
    const QByteArray name = comm.endsWith('\n') ? comm.chopped(1) : comm;
    if (name.isEmpty() || (name.size() == CommLength && file.startsWith(name)))
        return QString::fromLocal8Bit(file); // the whole name where comm has only its start
    return QString::fromLocal8Bit(name);
}
