#include "DeviceReturnWatch.h"

#include "Rfc2217Address.h"

#include <QDir>
#include <QFileInfo>

DeviceReturnWatch::DeviceReturnWatch(QObject* parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (active() && isThere())
            emit mayBeBack();
    });
    connect(&m_retry, &QTimer::timeout, this, &DeviceReturnWatch::retry);
    connect(&m_folders, &QFileSystemWatcher::directoryChanged, this,
            &DeviceReturnWatch::folderChanged);
    connect(&m_probe, &QTcpSocket::connected, this, [this] {
        m_probe.abort(); // the line makes its own connection
        if (active())
            emit mayBeBack();
    });
    connect(&m_probe, &QTcpSocket::errorOccurred, this, [this] { m_probe.abort(); });
}

void DeviceReturnWatch::start(const QString& device) {
    stop();
    m_device = device;
    m_network = Rfc2217Address::isNetworkDevice(device);
    m_retry.start(m_network ? NetworkRetryMs : RetryMs);
    if (m_network)
        return;
    // Not tried at once: a device node may outlive the loss by a moment, and opening it then
    // fails for a reason that is not worth telling. One that never went is tried by the timer.
    watchNearestFolder();
}

void DeviceReturnWatch::stop() {
    m_device.clear();
    m_settle.stop();
    m_retry.stop();
    m_probe.abort();
    if (const QStringList folders = m_folders.directories(); !folders.isEmpty())
        m_folders.removePaths(folders);
}

QString DeviceReturnWatch::folderToWatch(const QString& device) {
    QDir folder = QFileInfo(device).absoluteDir();
    while (!folder.exists() && !folder.isRoot())
        folder.setPath(QFileInfo(folder.absolutePath()).absolutePath());
    return folder.absolutePath();
}

// A folder on the way may have come (by-id made again) or gone: the watch moves to the
// nearest one that exists now.
void DeviceReturnWatch::folderChanged() {
    if (!active())
        return;
    watchNearestFolder();
    if (isThere())
        m_settle.start();
}

void DeviceReturnWatch::watchNearestFolder() {
    const QString folder = folderToWatch(m_device);
    const QStringList watched = m_folders.directories();
    if (watched == QStringList{folder})
        return;
    if (!watched.isEmpty())
        m_folders.removePaths(watched);
    m_folders.addPath(folder);
}

bool DeviceReturnWatch::isThere() const {
    return QFileInfo::exists(m_device); // a link counts when what it names is there
}

void DeviceReturnWatch::retry() {
    if (!active())
        return;
    if (m_network) {
        probeServer();
        return;
    }
    watchNearestFolder(); // in case a change slipped between two watches
    if (isThere())
        emit mayBeBack();
}

// One try at a time; one still unanswered at the next tick is given up and tried afresh.
void DeviceReturnWatch::probeServer() {
    m_probe.abort();
    const std::optional<Rfc2217Address> address = Rfc2217Address::parse(m_device);
    if (address)
        m_probe.connectToHost(address->host, address->port);
}
