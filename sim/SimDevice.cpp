#include "SimDevice.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

SimDevice::~SimDevice() {
    unplug();
}

bool SimDevice::plugIn(QString* error) {
    if (pluggedIn())
        return true;
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(systemError());
        unplug();
        return false;
    }
    m_pty = QString::fromLocal8Bit(::ptsname(m_master));
    // Raw 9600 8N1 until the other side sets its own: no echo or line editing by the tty.
    termios t{};
    ::tcgetattr(m_master, &t);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    ::tcsetattr(m_master, TCSANOW, &t);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (!makeLink(error)) {
        unplug();
        return false;
    }
    return true;
}

void SimDevice::unplug() {
    if (m_master >= 0)
        ::close(m_master); // first the hang-up, then the link goes, as with a real adapter
    m_master = -1;
    removeLink();
}

// Made beside the path and renamed onto it, so that the path never names a half-made link.
// Only a symbolic link is replaced (one left by an earlier run); any other file stays.
bool SimDevice::makeLink(QString* error) {
    if (m_link.isEmpty())
        return true;
    const QByteArray link = QFile::encodeName(m_link);
    struct stat st {};
    if (::lstat(link.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        *error = QStringLiteral("cannot make the link %1: something that is not a link is there")
                     .arg(m_link);
        return false;
    }
    const QByteArray temporary = link + ".zorv-sim-" + QByteArray::number(qint64(::getpid()));
    ::unlink(temporary.constData());
    if (::symlink(QFile::encodeName(m_pty).constData(), temporary.constData()) != 0 ||
        ::rename(temporary.constData(), link.constData()) != 0) {
        *error = QStringLiteral("cannot make the link %1: %2").arg(m_link, systemError());
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

// Only while it is still ours: it points at this simulator's pseudo-terminal.
void SimDevice::removeLink() {
    if (m_link.isEmpty() || m_pty.isEmpty())
        return;
    const QByteArray link = QFile::encodeName(m_link);
    char target[4096];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n > 0 && QByteArray(target, n) == QFile::encodeName(m_pty))
        ::unlink(link.constData());
}
