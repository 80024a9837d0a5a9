#include "DeviceFolderWatch.h"

#include <QDir>
#include <QFileInfo>

DeviceFolderWatch::DeviceFolderWatch(const QString& device, QObject* parent)
    : ReturnWatch(parent), m_device(device) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (isThere())
            emit mayBeBack();
    });
    connect(&m_retry, &QTimer::timeout, this, &DeviceFolderWatch::retry);
    connect(&m_folders, &QFileSystemWatcher::directoryChanged, this,
            &DeviceFolderWatch::folderChanged);
    m_retry.start(RetryMs);
    // Not tried at once: a device node may outlive the loss by a moment, and opening it then
    // fails for a reason that is not worth telling. One that never went is tried by the timer.
    watchNearestFolder();
}

QString DeviceFolderWatch::folderToWatch(const QString& device) {
    QDir folder = QFileInfo(device).absoluteDir();
    while (!folder.exists() && !folder.isRoot())
        folder.setPath(QFileInfo(folder.absolutePath()).absolutePath());
    return folder.absolutePath();
}

// A folder on the way may have come (by-id made again) or gone: the watch moves to the
// nearest one that exists now.
void DeviceFolderWatch::folderChanged() {
    watchNearestFolder();
    if (isThere())
        m_settle.start();
}

void DeviceFolderWatch::watchNearestFolder() {
    const QString folder = folderToWatch(m_device);
    const QStringList watched = m_folders.directories();
    if (watched == QStringList{folder})
        return;
    if (!watched.isEmpty())
        m_folders.removePaths(watched);
    m_folders.addPath(folder);
}

bool DeviceFolderWatch::isThere() const {
    return QFileInfo::exists(m_device); // a link counts when what it names is there
}

void DeviceFolderWatch::retry() {
    watchNearestFolder(); // in case a change slipped between two watches
    if (isThere())
        emit mayBeBack();
}
