/*
 * Turns each port QSerialPortInfo lists into a SerialDevice, in Qt's order.
 */
#include "SerialDevices.h"

#include <QSerialPortInfo>

QList<SerialDevice> SerialDevices::found() {
    QList<SerialDevice> devices;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& p : ports) {
        // The two ids stay empty unless Qt reports them, so a port without USB ids carries none.
        SerialDevice d{
            p.systemLocation(), p.description(), p.manufacturer(), p.serialNumber(), {}, {}};
        if (p.hasVendorIdentifier())
            d.vendorId = p.vendorIdentifier();
        if (p.hasProductIdentifier())
            d.productId = p.productIdentifier();
        devices.append(d);
    }
    return devices;
}
