#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

// Tells when a device that went away may be back, without polling fast. A local device is
// watched through the nearest folder of its path that exists (udev makes /dev/ttyUSB0 and the
// /dev/serial/by-id links again, and by-id itself goes with the last adapter), and the device
// is announced once its path exists again. A device server has no file to watch: a connection
// to it is tried on a timer, without waiting for it (a silent network must not hold the
// window), and the server is announced once it accepts one. A slow timer also announces a local
// device that is there but was refused (held by another program, no permission yet), since no
// folder change tells that it is free.
class DeviceReturnWatch : public QObject {
    Q_OBJECT
public:
    // udev makes a device node, then sets its group and mode: a short wait after a change lets
    // it finish, and gathers the changes of one plug-in into one announcement.
    static constexpr int SettleMs = 100;
    // How often a device that is there is announced again while the watch runs.
    static constexpr int RetryMs = 3000;
    // How often a device server is tried.
    static constexpr int NetworkRetryMs = 1500;

    explicit DeviceReturnWatch(QObject* parent = nullptr);

    void start(const QString& device);
    void stop();
    bool active() const { return !m_device.isEmpty(); }
    QString device() const { return m_device; }

    // The folder watched for a device path: its own folder, or the nearest above it that exists.
    static QString folderToWatch(const QString& device);

signals:
    // The device may be back: try to open it.
    void mayBeBack();

private:
    void folderChanged();
    void watchNearestFolder();
    bool isThere() const;
    void retry();

    QString m_device;
    bool m_network = false;
    QFileSystemWatcher m_folders;
    void probeServer();

    QTimer m_settle;
    QTimer m_retry;
    QTcpSocket m_probe; // the device server's connection, tried
};
