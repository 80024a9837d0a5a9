#include "DeviceReturnWatch.h"

#include "LineKinds.h"

DeviceReturnWatch::DeviceReturnWatch(QObject* parent) : QObject(parent) {}

DeviceReturnWatch::~DeviceReturnWatch() = default;

void DeviceReturnWatch::start(const QString& device) {
    stop();
    m_device = device;
    if (device.isEmpty())
        return;
    m_watch = LineKinds::watchReturn(device);
    connect(m_watch.get(), &ReturnWatch::mayBeBack, this, &DeviceReturnWatch::mayBeBack);
}

void DeviceReturnWatch::stop() {
    m_device.clear();
    if (!m_watch)
        return;
    // The watch may be telling of a return right now (the open it asked for ends the waiting):
    // it is silenced at once and goes once that has returned.
    m_watch->disconnect(this);
    m_watch.release()->deleteLater();
}
