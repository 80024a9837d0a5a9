#pragma once

#include "ReturnWatch.h"

#include <QObject>
#include <QString>
#include <memory>

// Waits for one lost device at a time, with the watch its kind of line makes (LineKinds): a
// local device's folder watched, a device server tried on a timer.
class DeviceReturnWatch : public QObject {
    Q_OBJECT
public:
    explicit DeviceReturnWatch(QObject* parent = nullptr);
    ~DeviceReturnWatch() override;

    void start(const QString& device);
    void stop();
    bool active() const { return !m_device.isEmpty(); }
    QString device() const { return m_device; }

signals:
    // The device may be back: try to open it.
    void mayBeBack();

private:
    QString m_device;
    std::unique_ptr<ReturnWatch> m_watch;
};
