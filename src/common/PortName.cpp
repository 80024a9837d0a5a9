/*
 * Converts between port names, their numbers and the devices they open. device looks in the stored
 * map first and then falls back to a platform default. devices and numbersFor both go through
 * device for COM1 to Count, so they follow the same rule.
 */
#include "PortName.h"

QString PortName::name(int number) {
    return QStringLiteral("COM%1").arg(number);
}

int PortName::number(const QString& name) {
    int start = name.size();
    // Steps back over trailing digits: "COM12" gives 12, and "COM" or "COMx" gives 0.
    while (start > 0 && name[start - 1].isDigit())
        --start;
    if (start == name.size())
        return 0;
    bool ok = false;
    const int n = name.mid(start).toInt(&ok);
    // toInt fails on a digit run too long for an int, which then gives 0.
    return ok ? n : 0;
}

QString PortName::device(const QString& port, const PortMap& ports) {
    const int n = number(port);
    // A number of 0, as in "ttyS0" or a name with no digits, is used as the device path as it
    // stands.
    if (n <= 0)
        return port;
    const QString mapped = ports.value(n);
    if (!mapped.isEmpty())
        return mapped;
#ifdef Q_OS_WIN
    return PortName::name(n);
#else
    // For example, COM1 opens /dev/ttyUSB0.
    return QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
#endif
}

QStringList PortName::devices(const PortMap& ports) {
    QStringList all;
    for (int n = 1; n <= Count; ++n)
        all << device(name(n), ports);
    return all;
}

QList<int> PortName::numbersFor(const QString& device, const PortMap& ports) {
    QList<int> numbers;
    if (device.isEmpty())
        return numbers;
    for (int n = 1; n <= Count; ++n) {
        // Several ports can map to the same device, so more than one number may be returned.
        if (PortName::device(name(n), ports) == device)
            numbers.append(n);
    }
    return numbers;
}

PortName::PortMap PortName::withRunDevice(PortMap ports, const QString& device) {
    if (!device.isEmpty())
        ports.insert(RunPort, device);
    return ports;
}
