/*
 * Builds the user's sentence for a failed open from the failure's kind and the field that kind
 * fills: group for Permission, holders for Busy, server for NoAnswer, reason for Other. The advice
 * chooses the closing instruction: for a missing device, the menus or --port; for a busy one,
 * whether to connect again, run the job again, or wait for the line to open by itself.
 */
#include "OpenFailure.h"

namespace {
// A holder whose program name could not be read is shown as "a program", still with its process
// id.
QString named(const DeviceHolder& h) {
    return QStringLiteral("%1 (process %2)")
        .arg(h.program.isEmpty() ? QStringLiteral("a program") : h.program, QString::number(h.pid));
}

// "a (process 1), b (process 2) and c (process 3)"
QString listed(const QList<DeviceHolder>& holders) {
    QStringList names;
    for (const DeviceHolder& h : holders)
        names.append(named(h));
    // Only reached with two or more holders, so there is always a last name to take; with exactly
    // two the join yields the first alone, as in "a (process 1) and b (process 2)".
    const QString last = names.takeLast();
    return QStringLiteral("%1 and %2").arg(names.join(QStringLiteral(", ")), last);
}
} // namespace

QString OpenFailure::message(const QString& port, const QString& device, Advice advice) const {
    // Waiting counts as the window here, so a missing device still points to Properties rather
    // than --port.
    const bool window = advice != Advice::CommandLine;
    // After "Close that program, or its connection to the device"; one or several programs.
    const auto then = [advice](bool several) {
        switch (advice) {
        case Advice::CommandLine:
            return QStringLiteral(", then run the job again.");
        case Advice::Waiting:
            return several ? QStringLiteral(": the line opens by itself once they let go.")
                           : QStringLiteral(": the line opens by itself once it lets go.");
        case Advice::Window:
            break;
        }
        return QStringLiteral(", then connect again.");
    };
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
        // One holder {pid 12, program "term"} gives "… is open in term (process 12). Close term,
        // or its connection to the device", followed by the advice's ending.
        if (holders.size() == 1)
            return QStringLiteral("%1 (%2) is open in %3. Close %4, or its connection to the "
                                  "device")
                       .arg(device, port, named(holders.first()),
                            holders.first().program.isEmpty() ? QStringLiteral("that program")
                                                              : holders.first().program) +
                   then(false);
        if (!holders.isEmpty())
            return QStringLiteral("%1 (%2) is open in %3. Close these programs, or their "
                                  "connections to the device")
                       .arg(device, port, listed(holders)) +
                   then(true);
        // No holders were seen, e.g. because they belong to other users whose descriptors cannot
        // be read.
        return QStringLiteral("%1 (%2) is in use by another program. Close that program, or its "
                              "connection to the device")
                   .arg(device, port) +
               then(false);
    case Kind::NoAnswer:
        return QStringLiteral("No answer from %1 (%2): check the server's address and that its "
                              "port is in RFC 2217 mode")
            .arg(server, port);
    case Kind::Other:
        break;
    }
    return QStringLiteral("Cannot open %1 (%2): %3").arg(device, port, reason);
}
