/*
 * Manages one append-mode capture file. open checks the path, closes any earlier capture and opens
 * the new file; write appends received bytes while a file is open; close ends the capture. The
 * path is kept only while a file is open, for error messages.
 */
#include "CaptureFile.h"

#include "FileKind.h"
#include "FileWriting.h"

bool CaptureFile::open(const QString& path, QString* error) {
    // Looked at before anything is opened or closed: a refused path leaves the running
    // capture alone.
    if (const QString why = refusal(path); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    // The earlier capture is closed only once the new path has passed the check; if opening then
    // fails, no capture is left open.
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("Cannot open the capture file %1: %2")
                         .arg(path, m_file.errorString());
        return false;
    }
    m_path = path;
    return true;
}

void CaptureFile::close() {
    if (m_file.isOpen())
        m_file.close();
    m_path.clear();
}

bool CaptureFile::write(const QByteArray& bytes, QString* error) {
    // With no file open, or nothing to write, it succeeds without doing anything, so callers may
    // write unconditionally.
    if (!m_file.isOpen() || bytes.isEmpty())
        return true;
    // Unbuffered: each write goes straight to the system.
    if (!FileWriting::writeAll(m_file, bytes)) {
        if (error)
            *error = QStringLiteral("Cannot write the capture file %1: %2")
                         .arg(m_path, FileWriting::fault(m_file));
        return false;
    }
    return true;
}

QString CaptureFile::refusal(const QString& path) {
    // FileKind::of classifies the path; only a non-empty reason is wrapped with the path, so an
    // empty result still means the path is accepted.
    const QString why = FileKind::refusal(FileKind::of(path), true);
    return why.isEmpty() ? why : QStringLiteral("Cannot capture into %1: %2.").arg(path, why);
}
