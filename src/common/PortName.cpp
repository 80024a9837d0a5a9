#include "PortName.h"

#include <QHash>

namespace {

// Set from the command line before any port opens; read on every open.
QHash<int, QString>& overrides() {
    static QHash<int, QString> map;
    return map;
}

} // namespace

int PortName::number(const QString& name) {
    int start = name.size();
    while (start > 0 && name[start - 1].isDigit())
        --start;
    if (start == name.size())
        return 0;
    bool ok = false;
    const int n = name.mid(start).toInt(&ok);
    return ok ? n : 0;
}

QString PortName::device(const QString& name, const PortMap& ports) {
    const int n = number(name);
    if (n <= 0)
        return name;
    if (const auto it = overrides().constFind(n); it != overrides().constEnd())
        return *it;
    const QString mapped = ports.value(n);
    if (!mapped.isEmpty())
        return mapped;
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(n);
#else
    return QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
#endif
}

QStringList PortName::devices(const PortMap& ports) {
    QStringList all;
    for (int n = 1; n <= Count; ++n)
        all << device(QStringLiteral("COM%1").arg(n), ports);
    return all;
}

QList<int> PortName::numbersFor(const QString& device, const PortMap& ports) {
    QList<int> numbers;
    if (device.isEmpty())
        return numbers;
    for (int n = 1; n <= Count; ++n) {
        if (PortName::device(QStringLiteral("COM%1").arg(n), ports) == device)
            numbers.append(n);
    }
    return numbers;
}

void PortName::setOverride(const QString& name, const QString& device) {
    const int n = number(name);
    if (n <= 0)
        return;
    if (device.isEmpty())
        overrides().remove(n);
    else
        overrides().insert(n, device);
}
