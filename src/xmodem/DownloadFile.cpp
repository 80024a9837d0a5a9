#include "DownloadFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

DownloadFile::DownloadFile(const QString& target) : m_target(target) {}

DownloadFile::~DownloadFile() {
    if (!m_temporary.isEmpty())
        keepPartial();
}

bool DownloadFile::open() {
    QByteArray name = QFile::encodeName(m_target) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        m_failure = systemError(errno);
        return false;
    }
    m_temporary = QFile::decodeName(name);
    // As the file would be if the program made it in place: the target's own permissions, or
    // those a new file gets.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(m_target).constData(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_failure = m_file.errorString();
        removeTemporary();
        return false;
    }
    return true;
}

// A write that takes only part (the disk filled up in the middle) is tried again with the
// rest, which then fails with the system's reason.
bool DownloadFile::write(QByteArrayView data) {
    while (!data.isEmpty()) {
        const qint64 n = m_file.write(data.data(), data.size());
        if (n <= 0)
            return false;
        m_written += n;
        data = data.sliced(n);
    }
    return true;
}

bool DownloadFile::commit() {
    if (m_temporary.isEmpty())
        return false;
    if (::fsync(m_file.handle()) != 0) {
        m_failure = systemError(errno);
        return false;
    }
    m_file.close();
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        m_failure = systemError(errno);
        return false;
    }
    m_temporary.clear();
    return true;
}

QString DownloadFile::keepPartial() {
    m_file.close();
    if (m_temporary.isEmpty())
        return QString();
    if (m_written == 0) {
        removeTemporary();
        return QString();
    }
    const QString partial = partialPath(m_target);
    QString kept = m_temporary;
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(partial).constData()) == 0)
        kept = partial;
    m_temporary.clear();
    return kept;
}

QString DownloadFile::fault() const {
    if (!m_failure.isEmpty())
        return m_failure;
    switch (m_file.error()) {
    case QFileDevice::ResourceError: // what the file engine makes of ENOSPC
        return QStringLiteral("the disk is full");
    case QFileDevice::NoError: // nothing recorded: its text would be "Unknown error"
        return QStringLiteral("the system gave no reason");
    default:
        return m_file.errorString();
    }
}

void DownloadFile::removeTemporary() {
    m_file.close();
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
}
