/*
 * Supplies the fixed item lists of the port properties dialog and translates between them and line
 * settings. positionsFrom and portIndex turn settings into list positions, settingsString builds a
 * comma-joined string back from the chosen item texts, and lineNow describes the line in the
 * dialog's own option words. Each list is built afresh on every call, and a position means
 * something only against the list the matching function returns.
 */
#include "PropertyChoices.h"

#include "PortName.h"

QStringList PropertyChoices::ports() {
    QStringList list;
    // Port i + 1 sits at item i, which portIndex relies on when it subtracts one.
    for (int i = 1; i <= 16; ++i)
        list << QStringLiteral("Com%1").arg(i);
    return list;
}

QStringList PropertyChoices::speeds() {
    return {"110",   "300",   "600",   "1200",  "2400",  "4800",   "9600",   "14400",
            "19200", "28800", "38400", "56000", "57600", "115200", "128000", "256000"};
}

QStringList PropertyChoices::dataBits() {
    return {"4", "5", "6", "7", "8"};
}

QStringList PropertyChoices::parities() {
    return {"Even", "Odd", "None", "Mark", "Space"};
}

QStringList PropertyChoices::stopBits() {
    return {"1", "1.5", "2"};
}

QStringList PropertyChoices::flowControls() {
    return {"None", "Xon/Xoff", "RTS", "Xon/RTS"};
}

QString PropertyChoices::lineNow(const LineSettings& settings, FlowControl flow, bool open) {
    LineSettings shown = settings;
    shown.parity = shown.parity.toUpper(); // as the dialog writes it
    // In the words of the dialog's own options, so that the user finds the one to choose.
    const QString how = flow == FlowControl::None
                            ? QStringLiteral("no flow control")
                            : flowControls().value(int(flow)) + QStringLiteral(" flow control");
    return (open ? QStringLiteral("The line now: %1, %2")
                 : QStringLiteral("The line is closed: it opens at %1, %2"))
        .arg(shown.toString(), how);
}

PropertyChoices::Positions PropertyChoices::positionsFrom(const LineSettings& settings) {
    Positions p;
    // A speed that is not in the list, such as 1000, gives -1 from indexOf.
    p.speed = speeds().indexOf(QString::number(settings.speed));
    const QChar parity = settings.parity.toUpper();
    const QStringList names = parities();
    // Matches on the first letter only, so 'N' finds "None" at 2; the five first letters all
    // differ, so at most one item matches.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].front() == parity)
            p.parity = i;
    p.dataBits = dataBits().indexOf(QString::number(settings.dataBits));
    // The stop bits are looked up by their text as it stands, so it must equal an item exactly,
    // for example "1.5".
    p.stopBits = stopBits().indexOf(settings.stopBits);
    return p;
}

int PropertyChoices::portIndex(const QString& commPort) {
    const int n = PortName::number(commPort);
    // A port number n from 1 to 16 gives position n - 1, so 3 gives 2; any other number gives -1.
    return n >= 1 && n <= ports().size() ? n - 1 : -1;
}

QString PropertyChoices::settingsString(const QString& speed, const QString& parity,
                                        const QString& dataBits, const QString& stopBits) {
    // Each part is trimmed and the parity cut to its first letter, so " 9600", "None", "8", "1"
    // give "9600,N,8,1"; an empty parity leaves its field empty.
    const QString p = parity.trimmed();
    return QStringLiteral("%1,%2,%3,%4")
        .arg(speed.trimmed(), p.left(1), dataBits.trimmed(), stopBits.trimmed());
}
