/*
 * Builds the text printed for --list-ports: one block per device with its COM ports and USB
 * details, then, when some device has no COM port, a hint naming the settings file and the first
 * such device.
 */
#include "PortListing.h"

#include "PortName.h"

#include <QStringList>

namespace {

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString hex4(std::optional<quint16> id) {
    return id ? QStringLiteral("%1").arg(*id, 4, 16, QLatin1Char('0')) : QStringLiteral("????");
}

QString usbId(const SerialDevice& d) {
    if (!d.vendorId && !d.productId)
        return QStringLiteral("-");
    return hex4(d.vendorId) + u':' + hex4(d.productId);
}

QString portsText(const QList<int>& numbers) {
    if (numbers.isEmpty())
        return QStringLiteral("no COM port");
    QStringList names;
    for (int n : numbers)
        names << PortName::name(n);
    return names.join(QStringLiteral(", "));
}

} // namespace

QString PortListing::text(const QList<SerialDevice>& devices, const PortName::PortMap& ports,
                          const QString& settingsFile) {
    if (devices.isEmpty())
        return QStringLiteral("No serial devices found: plug in the instrument's cable and try "
                              "again.\n");
    QString out;
    QString unmapped; // the first device that no COM port opens, for the hint below
    for (const SerialDevice& d : devices) {
        const QList<int> numbers = PortName::numbersFor(d.path, ports);
        // Only the first unmapped device is kept, so the hint names one example path.
        if (numbers.isEmpty() && unmapped.isEmpty())
            unmapped = d.path;
        out += QStringLiteral("%1 (%2)\n").arg(d.path, portsText(numbers));
        out += QStringLiteral("    Description:    %1\n").arg(orDash(d.description));
        out += QStringLiteral("    Manufacturer:   %1\n").arg(orDash(d.manufacturer));
        out += QStringLiteral("    Serial number:  %1\n").arg(orDash(d.serialNumber));
        out += QStringLiteral("    USB ID:         %1\n").arg(usbId(d));
    }
    if (!unmapped.isEmpty()) {
        out +=
            QStringLiteral("\nTo open a device that has no COM port, map one in section Ports of "
                           "the settings file\n%1\n(for example COM1=%2), or for one run: "
                           "zorv-terminal --port %2\n")
                .arg(settingsFile, unmapped);
    }
    return out;
}
