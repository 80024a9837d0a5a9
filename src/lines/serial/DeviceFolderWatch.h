#pragma once

#include "ReturnWatch.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

// The return of a local device: watched through the nearest folder of its path that exists
// (udev makes /dev/ttyUSB0 and the /dev/serial/by-id links again, and by-id itself goes with
// the last adapter), and announced once its path exists again. A slow timer also announces a
// device that is there but was refused (held by another program, no permission yet), since no
// folder change tells that it is free.
class DeviceFolderWatch : public ReturnWatch {
    Q_OBJECT
public:
    // udev makes a device node, then sets its group and mode: a short wait after a change lets
    // it finish, and gathers the changes of one plug-in into one announcement.
    static constexpr int SettleMs = 100;
    // How often a device that is there is announced again while the watch runs.
    static constexpr int RetryMs = 3000;

    explicit DeviceFolderWatch(const QString& device, QObject* parent = nullptr);

    // The folder watched for a device path: its own folder, or the nearest above it that exists.
    static QString folderToWatch(const QString& device);

private:
    void folderChanged();
    void watchNearestFolder();
    bool isThere() const;
    void retry();

    QString m_device;
    QFileSystemWatcher m_folders;
    QTimer m_settle;
    QTimer m_retry;
};
