#pragma once

#include "PortName.h"

#include "SerialDevice.h"

#include <QList>
#include <QString>

// What --list-ports prints: the serial devices found and the COM port that opens each.
class PortListing {
public:
    // Each device with its details and its COM ports; a plain sentence when there is none.
    static QString text(const QList<SerialDevice>& devices, const PortName::PortMap& ports,
                        const QString& settingsFile);
};
