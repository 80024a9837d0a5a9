#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

// The file a receive writes: a temporary file beside the target, which takes the target's
// place once the transfer has completed. When it fails after data came, what came is kept
// beside the target as TARGET.partial (the instrument's log may be the only copy), and the
// target stays as it was.
class DownloadFile {
public:
    explicit DownloadFile(const QString& target);
    ~DownloadFile(); // one neither committed nor kept: what it holds is kept
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    static QString partialPath(const QString& target) {
        return target + QStringLiteral(".partial");
    }

    // Makes the temporary file, with the target's permissions when it is there; false with
    // errorString() when the folder takes no new file.
    bool open();
    QString errorString() const { return m_failure; }
    // Every byte at once, unbuffered: a write that fails says so, and why (fault()).
    bool write(QByteArrayView data);
    qint64 written() const { return m_written; }
    // The temporary file, flushed to the disk, takes the target's place; false with fault().
    bool commit();
    // What was written goes to TARGET.partial, replacing an older one; returns where it is
    // (the temporary file's own name if it could not be renamed), or "" when nothing was
    // written, and then the temporary file goes.
    QString keepPartial();
    // Why the file could not be written or saved, in words the user can act on.
    QString fault() const;

private:
    void removeTemporary();

    QString m_target;
    QString m_temporary; // "" once it was committed, kept or removed
    QFile m_file;
    qint64 m_written = 0;
    QString m_failure; // the system's reason of a failure outside QFile
};
