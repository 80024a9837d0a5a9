#include "DeviceLock.h"

#include "DeviceProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

bool DeviceLock::take(const QString& device, qint64* owner) {
    release();
    const QFileInfo info(device);
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty() || resolved == info.absoluteFilePath())
        return true; // its own name: QSerialPort's lock is the one
    const QString file = DeviceProbe::qtLockFile(resolved);
    if (file.isEmpty())
        return true;
    const QByteArray name = QFile::encodeName(file);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // The form QSerialPort writes: process, program, host.
            const QByteArray text = QByteArray::number(::getpid()) + '\n' +
                                    QCoreApplication::applicationName().toLocal8Bit() + '\n' +
                                    QSysInfo::machineHostName().toLocal8Bit() + '\n';
            const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
            ::close(fd);
            if (!written) {
                ::unlink(name.constData());
                return true; // a lock that names nobody would only be in the way
            }
            m_path = file;
            return true;
        }
        if (errno != EEXIST)
            return true; // the folder takes no file now: QSerialPort's own lock stands
        QFile held(file);
        const std::optional<qint64> pid =
            held.open(QIODevice::ReadOnly) ? DeviceProbe::lockOwner(held.read(256)) : std::nullopt;
        if (pid && (::kill(pid_t(*pid), 0) == 0 || errno == EPERM)) {
            if (owner)
                *owner = *pid;
            return false;
        }
        ::unlink(name.constData()); // left behind by a process that has gone
    }
    return true;
}

void DeviceLock::release() {
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}
