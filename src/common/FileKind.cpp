/*
 * Classifies a path with stat, without opening it, turns the kind into a refusal text, and for a
 * write target adds a test of the folder. of gives the kind, refusal turns it into words, and
 * writeRefusal combines both with a probe file created in the target's folder.
 */
#include "FileKind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <sys/stat.h>

FileKind::Kind FileKind::of(const QString& path) {
    struct stat st {};
    // stat follows symbolic links. ENOENT or ENOTDIR means the path is missing; any other failure,
    // such as EACCES, gives Unknown.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Missing : Unknown;
    if (S_ISREG(st.st_mode))
        return Regular;
    if (S_ISDIR(st.st_mode))
        return Folder;
    if (S_ISFIFO(st.st_mode))
        return Fifo;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return Device;
    if (S_ISSOCK(st.st_mode))
        return Socket;
    return Other;
}

QString FileKind::refusal(Kind kind, bool mayCreate) {
    switch (kind) {
    case Regular:
    case Unknown:
        return QString();
    case Missing:
        // A missing path is refused only when the caller cannot create it.
        return mayCreate ? QString() : QStringLiteral("there is no such file");
    case Folder:
        return QStringLiteral("it is a folder");
    case Fifo:
        return QStringLiteral("it is a FIFO (named pipe), not a file");
    case Device:
        return QStringLiteral("it is a device, not a file");
    case Socket:
        return QStringLiteral("it is a socket, not a file");
    case Other:
        // Other falls out of the switch to the generic text below.
        break;
    }
    return QStringLiteral("it is not a plain file");
}

QString FileKind::writeRefusal(const QString& path) {
    // mayCreate is true because writing creates a missing file.
    if (const QString why = refusal(of(path), true); !why.isEmpty())
        return QStringLiteral("Cannot write %1: %2.").arg(QDir::toNativeSeparators(path), why);
    // The file is written beside its target first and then takes its place: the folder must
    // take a new file.
    const QString folder = QFileInfo(path).absolutePath();
    // QTemporaryFile replaces the XXXXXX with unique characters and removes the probe when it goes
    // out of scope, so the test leaves nothing behind.
    QTemporaryFile probe(folder + QStringLiteral("/.zorv-terminal-XXXXXX"));
    // A folder that takes no new file, such as a read-only one, gives the system's reason in the
    // message.
    if (!probe.open())
        return QStringLiteral("Cannot write into %1: %2.")
            .arg(QDir::toNativeSeparators(folder), probe.errorString());
    return QString();
}
