/*
 * Writes a download into a uniquely named temporary file beside the target. On commit the file is
 * renamed over the target; on failure it is moved to TARGET.partial. m_temporary tells whether the
 * temporary file still exists: commit, keepPartial and removeTemporary clear it, and the
 * destructor keeps whatever is left. Write and commit need a successful open first.
 */
#include "DownloadFile.h"

#include "FileWriting.h"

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
    // mkostemp replaces the six X's in place and creates the file exclusively, so the buffer then
    // holds the real path; O_CLOEXEC keeps the descriptor out of child processes.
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
        // The umask can only be read by setting it, so it is set to zero and put straight back;
        // with umask 022 a new file gets 0644.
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

bool DownloadFile::write(QByteArrayView data) {
    const bool whole = FileWriting::writeAll(m_file, data);
    m_written = m_file.pos(); // what went in, also of a write that failed part way
    return whole;
}

bool DownloadFile::commit() {
    if (m_temporary.isEmpty())
        return false;
    // Flushed before the rename, so the target's name only ever points to data that is already on
    // the disk.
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
    // A missing partial file only leaves removedPartial false; the commit still succeeds.
    m_removedPartial = ::unlink(QFile::encodeName(partialPath(m_target)).constData()) == 0;
    return true;
}

DownloadFile::Kept DownloadFile::keepPartial() {
    m_file.close();
    if (m_temporary.isEmpty())
        return {};
    if (m_written == 0) {
        removeTemporary();
        return {};
    }
    const QString partial = partialPath(m_target);
    const QByteArray partialName = QFile::encodeName(partial);
    struct stat earlier {};
    const bool hadEarlier =
        ::stat(partialName.constData(), &earlier) == 0 && S_ISREG(earlier.st_mode);
    // For example, with an earlier 4096-byte partial and 1024 bytes this time, the earlier file
    // stays and this one is removed.
    if (hadEarlier && earlier.st_size >= m_written) {
        // The instrument's log from its start each time: the longer file holds all of this one.
        removeTemporary();
        return {partial, qint64(earlier.st_size), true};
    }
    // If the rename fails, the kept path stays the temporary name and nothing counts as replaced.
    Kept kept{m_temporary, m_written, false, hadEarlier ? qint64(earlier.st_size) : -1};
    if (::rename(QFile::encodeName(m_temporary).constData(), partialName.constData()) == 0)
        kept.path = partial;
    else
        kept.replacedBytes = -1;
    m_temporary.clear();
    return kept;
}

QString DownloadFile::fault() const {
    return m_failure.isEmpty() ? FileWriting::fault(m_file) : m_failure;
}

void DownloadFile::removeTemporary() {
    m_file.close();
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
}
