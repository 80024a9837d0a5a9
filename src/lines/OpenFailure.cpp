#include "OpenFailure.h"

namespace {
QString named(const DeviceHolder& h) {
    return QStringLiteral("%1 (process %2)")
        .arg(h.program.isEmpty() ? QStringLiteral("a program") : h.program, QString::number(h.pid));
}

// "a (process 1), b (process 2) and c (process 3)"
QString listed(const QList<DeviceHolder>& holders) {
    QStringList names;
    for (const DeviceHolder& h : holders)
        names.append(named(h));
    const QString last = names.takeLast();
    return QStringLiteral("%1 and %2").arg(names.join(QStringLiteral(", ")), last);
}
} // namespace

QString OpenFailure::message(const QString& port, const QString& device, Advice advice) const {
    const bool window = advice == Advice::Window;
    const QString again =
        window ? QStringLiteral("connect again") : QStringLiteral("run the job again");
    switch (kind) {
    case Kind::Missing:
        if (!window)
            return QStringLiteral("No device at %1 (%2). Plug in the instrument's cable, or give "
                                  "its device with --port.")
                .arg(device, port);
        return QStringLiteral("No device at %1 (%2). Plug in the instrument's cable, or choose its "
                              "device in ZORV \u203A Properties.")
            .arg(device, port);
    case Kind::Permission:
        if (group.isEmpty())
            return QStringLiteral("You may not open %1 (%2). Ask the administrator to give you "
                                  "read and write access to it.")
                .arg(device, port);
        return QStringLiteral("You may not open %1 (%2): it belongs to the group \"%3\". Join "
                              "that group with\n    sudo usermod -aG %3 $USER\nthen log out and "
                              "in again.")
            .arg(device, port, group);
    case Kind::Busy:
        if (holders.size() == 1)
            return QStringLiteral("%1 (%2) is open in %3. Close %4, or its connection to the "
                                  "device, then %5.")
                .arg(device, port, named(holders.first()),
                     holders.first().program.isEmpty() ? QStringLiteral("that program")
                                                       : holders.first().program,
                     again);
        if (!holders.isEmpty())
            return QStringLiteral("%1 (%2) is open in %3. Close these programs, or their "
                                  "connections to the device, then %4.")
                .arg(device, port, listed(holders), again);
        return QStringLiteral("%1 (%2) is in use by another program. Close that program, or its "
                              "connection to the device, then %3.")
            .arg(device, port, again);
    case Kind::NoAnswer:
        return QStringLiteral("No answer from %1 (%2): check the server's address and that its "
                              "port is in RFC 2217 mode")
            .arg(server, port);
    case Kind::Other:
        break;
    }
    return QStringLiteral("Cannot open %1 (%2): %3").arg(device, port, reason);
}
