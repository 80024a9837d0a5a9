#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Copies the raw received bytes into a file, appending, flushed to the system at every
// write so that a crash or a kill loses nothing already received.
class CaptureFile {
public:
    // Starts capturing into path (a running capture is closed first). On failure returns
    // false and sets *error naming the file and the system's reason; a path refused before
    // it is opened leaves the running capture on.
    bool open(const QString& path, QString* error);
    void close();
    // Why the path cannot be a capture file (a FIFO, a device, a folder …), found without
    // opening it, since opening a FIFO waits for a reader for ever; empty when it can be one.
    // A path that does not exist yet can: it is created.
    static QString refusal(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_path; }

    // False (and *error set) when the file refused the bytes; the capture stays open.
    bool write(const QByteArray& bytes, QString* error = nullptr);

private:
    QFile m_file;
    QString m_path;
};
