#pragma once

#include <QString>

// The lock file of the name a device resolves to, when it is opened through another name (a
// symbolic link such as /dev/serial/by-id/…): QSerialPort locks only the name it is given,
// and a program that honours lock files (minicom) looks for the device's own name.
class DeviceLock {
public:
    DeviceLock() = default;
    ~DeviceLock() { release(); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // Takes the lock of the resolved name when it differs from `device`; false, with *owner
    // the process that holds it, when a live process does. Where no lock folder takes the
    // file, there is nothing to take and it is true.
    bool take(const QString& device, qint64* owner);
    void release();
    // The lock file taken, empty when none.
    QString path() const { return m_path; }

private:
    QString m_path;
};
