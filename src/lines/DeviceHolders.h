#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A process other than ours that has a device open.
struct DeviceHolder {
    qint64 pid = 0;
    QString program;
    bool operator==(const DeviceHolder&) const = default;
};

// Who else has a device open, from the system's process table (/proc on Linux): every process
// with a descriptor that leads to the same device, ours left out. A pseudo-terminal's other end
// is not among them: the process that holds the master of that pseudo-terminal is the
// instrument's side (zorv-sim, socat, a test's stand-in), even when it keeps the device itself
// open too, and so are the processes it started, which inherit the device (socat's EXEC).
// Processes of other users whose descriptors we may not read are not seen.
class DeviceHolders {
public:
    // The holders of a device, by process id; empty where there is no process table.
    static QList<DeviceHolder> of(const QString& device);
    // The name of a running program; empty when it cannot be read.
    static QString programOf(qint64 pid);

    // What the scan found out about one process.
    struct Process {
        qint64 pid = 0;
        QString program;
        bool holdsDevice = false;
        QList<int> ptyMasters;   // the index of each pseudo-terminal whose master it holds
        QList<qint64> ancestors; // its parent, the parent's parent … (of those holding the device)
    };
    // Of the processes found, those that hold the device and are neither its pseudo-terminal's
    // other end (when it is one: ptyIndex) nor started by it, nor this process; by process id.
    static QList<DeviceHolder> rivals(const QList<Process>& processes, std::optional<int> ptyIndex,
                                      qint64 self);
    // The pseudo-terminal index of a pseudo-terminal master's /proc/PID/fdinfo/N text.
    static std::optional<int> ttyIndex(const QByteArray& fdinfo);
    // The parent process in a /proc/PID/stat text.
    static std::optional<qint64> parentOf(const QByteArray& stat);
    // The index of a pseudo-terminal slave (/dev/pts/N) from its device number.
    static std::optional<int> ptyIndex(unsigned major, unsigned minor);
    // A program's name from /proc/PID/comm (cut at 15 bytes by the kernel) and the target of
    // /proc/PID/exe, either of which may be unreadable.
    static QString programName(const QByteArray& comm, const QByteArray& exe);
};
