#pragma once

#include "DeviceHolders.h"

#include <QList>
#include <QString>

// Why a line could not be opened, and what to tell the person who tried.
struct OpenFailure {
    enum class Kind {
        Missing,    // nothing at that path: unplugged, or the wrong device
        Permission, // the user may not open it
        Busy,       // another program holds it
        NoAnswer,   // a device server that does not answer or refuses the connection
        Other,      // the system's own reason
    };
    Kind kind = Kind::Other;
    QString group;               // the device's group, for Permission
    QString reason;              // the system's text, for Other
    QList<DeviceHolder> holders; // for Busy: the programs that hold it, where they can be seen
    QString server;              // HOST:PORT, for NoAnswer

    static OpenFailure missing() { return {Kind::Missing, {}, {}, {}, {}}; }
    static OpenFailure permission(const QString& group) {
        return {Kind::Permission, group, {}, {}, {}};
    }
    static OpenFailure busy(const QList<DeviceHolder>& holders = {}) {
        return {Kind::Busy, {}, {}, holders, {}};
    }
    static OpenFailure noAnswer(const QString& server) {
        return {Kind::NoAnswer, {}, {}, {}, server};
    }
    static OpenFailure other(const QString& reason) { return {Kind::Other, {}, reason, {}, {}}; }

    // Where the person who tried is told what to do: in the window (its menus), or on the
    // command line (its options); or, while the window waits for the device to come back,
    // that the line opens by itself once another program lets it go.
    enum class Advice { Window, CommandLine, Waiting };
    // The message for the user, naming the port and its device and what to do.
    QString message(const QString& port, const QString& device,
                    Advice advice = Advice::Window) const;
};
