#pragma once

#include <QString>
#include <optional>

// One serial device as the system reports it.
struct SerialDevice {
    QString path; // e.g. /dev/ttyUSB0
    QString description;
    QString manufacturer;
    QString serialNumber;
    std::optional<quint16> vendorId;  // USB only
    std::optional<quint16> productId; // USB only
};
