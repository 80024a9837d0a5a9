#include "PortName.h"

#include <QSettings>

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

QString PortName::device(const QString& name, QSettings& store) {
    const int n = number(name);
    if (n <= 0)
        return name;
    const QString key = QStringLiteral("Ports/COM%1").arg(n);
    const QString mapped = store.value(key).toString();
    if (!mapped.isEmpty())
        return mapped;
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(n);
#else
    return QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
#endif
}
