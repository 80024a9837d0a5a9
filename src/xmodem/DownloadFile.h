#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

// The file a receive writes: a temporary file beside the target, which takes the target's
// place once the transfer has completed, and then removes what an earlier attempt left as
// TARGET.partial. When it fails after data came, what came is kept beside the target as
// TARGET.partial (the instrument's log may be the only copy), unless an earlier attempt kept
// more there; the target stays as it was.
class DownloadFile {
public:
    explicit DownloadFile(const QString& target);
    ~DownloadFile(); // one neither committed nor kept: what it holds is kept
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    static QString partialPath(const QString& target) {
        return target + QStringLiteral(".partial");
    }

    // What keepPartial() kept.
    struct Kept {
        QString path;              // where the blocks are; "" when none came
        qint64 bytes = 0;          // how many that file holds
        bool earlier = false;      // an earlier attempt had kept more: its file stays, this goes
        qint64 replacedBytes = -1; // the shorter file of an earlier attempt replaced; -1: none
    };

    // Makes the temporary file, with the target's permissions when it is there; false with
    // errorString() when the folder takes no new file.
    bool open();
    QString errorString() const { return m_failure; }
    // Every byte at once, unbuffered: a write that fails says so, and why (fault()).
    bool write(QByteArrayView data);
    qint64 written() const { return m_written; }
    // The temporary file, flushed to the disk, takes the target's place; false with fault().
    // A TARGET.partial of an earlier attempt is stale then, and goes (removedPartial()).
    bool commit();
    bool removedPartial() const { return m_removedPartial; }
    // What was written goes to TARGET.partial, replacing a shorter one of an earlier attempt;
    // a longer one is kept instead, and what came this time goes. The path is the temporary
    // file's own name if it could not be renamed; nothing is kept when nothing was written,
    // and then the temporary file goes.
    Kept keepPartial();
    // Why the file could not be written or saved, in words the user can act on.
    QString fault() const;

private:
    void removeTemporary();

    QString m_target;
    QString m_temporary; // "" once it was committed, kept or removed
    QFile m_file;
    qint64 m_written = 0;
    QString m_failure; // the system's reason of a failure outside QFile
    bool m_removedPartial = false;
};
