#pragma once

#include "SerialDevice.h"

#include <QList>

// The serial devices the system reports: USB adapters with their description, manufacturer,
// serial number and vendor:product, built-in ports. Pseudo-terminals are never among them.
class SerialDevices {
public:
    static QList<SerialDevice> found();
};
