#pragma once

#include "OpenFailure.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <optional>

// Asks the system what stands in the way of a device that QSerialPort could not open, or what
// happened to one that failed: Qt's own error says little a person can act on ("Permission
// error while locking the device" is as well another program holding the device as a lock
// file that cannot be made).
class DeviceProbe {
public:
    static OpenFailure whyNotOpened(const QString& device, QSerialPort::SerialPortError error,
                                    const QString& errorText);
    // Why a device that exists is no serial device (a character device of another kind, such as
    // /dev/null), asked before anyone holding it is looked for; nothing when it may be one, or
    // when the system does not list its terminals.
    static std::optional<OpenFailure> whyNotSerial(const QString& device);

    // What happened to an open device that failed; QSerialPort's own text (errorText) reads
    // errno long after the failure and names whatever call failed last.
    static QString whyLost(int fd, const QString& errorText);

    // Takes the exclusive lock that tio and other programs take on an open device, and test
    // before they use it; false when another holds it. Where the system has no such lock,
    // there is nothing to take and it is true.
    static bool lockExclusively(int fd);

    // The lock file QSerialPort takes for a device (LCK.. and the path below /dev, each '/' a
    // '_', in the first lock folder that takes it); empty when none does.
    static QString qtLockFile(const QString& device);
    // The process named in a lock file: its first word, in Qt's form ("4242\nprogram\nhost")
    // as in the UUCP form of other programs ("      4242\n").
    static std::optional<qint64> lockOwner(const QByteArray& lockFileText);

private:
    static OpenFailure whyNotLocked(const QString& device, const QString& errorText);
};
