#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

// Writing to a file that may refuse part way (a full disk, a file-size limit), the one wording
// of why for every file the program writes.
class FileWriting {
public:
    // A write that takes only part (the disk filled up in the middle) is tried again with the
    // rest, which then fails with the system's reason; false when not all was written.
    static bool writeAll(QFileDevice& file, QByteArrayView data);
    // Why the last write failed, in words the user can act on ("the disk is full").
    static QString fault(const QFileDevice& file);
};
