#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

// Reading and writing whole files in tests.
namespace test_files {

// The file's bytes, or "<missing>" when it cannot be read (never equal to real content).
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// True when the whole of `data` was written.
inline bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Makes a FIFO (named pipe) at path; true when it was made.
inline bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Binds a Unix socket at path (the socket stays until the test ends); true when it was made.
inline bool makeSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// Makes what a kind name names inside dir and returns its path: "fifo", "socket",
// "folder" (dir itself), "device" (/dev/null) or "missing" (nothing there).
inline QString makeSpecial(const QString& dir, const QString& kind) {
    const QString path = dir + QStringLiteral("/") + kind;
    if (kind == u"fifo")
        return makeFifo(path) ? path : QString();
    if (kind == u"socket")
        return makeSocket(path) ? path : QString();
    if (kind == u"folder")
        return dir;
    if (kind == u"device")
        return QStringLiteral("/dev/null");
    return path;
}

} // namespace test_files
