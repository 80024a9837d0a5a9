#include "FileWriting.h"

bool FileWriting::writeAll(QFileDevice& file, QByteArrayView data) {
    while (!data.isEmpty()) {
        const qint64 n = file.write(data.data(), data.size());
        if (n <= 0)
            return false;
        data = data.sliced(n);
    }
    return true;
}

QString FileWriting::fault(const QFileDevice& file) {
    switch (file.error()) {
    case QFileDevice::ResourceError: // what the file engine makes of ENOSPC
        return QStringLiteral("the disk is full");
    case QFileDevice::NoError: // nothing recorded: its text would be "Unknown error"
        return QStringLiteral("the system gave no reason");
    default:
        return file.errorString();
    }
}
