#pragma once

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
    QString group;    // the device's group, for Permission
    QString reason;   // the system's text, for Other
    QString server{}; // HOST:PORT, for NoAnswer

    // The message for the user, naming the port and its device and what to do.
    QString message(const QString& port, const QString& device) const;
};
