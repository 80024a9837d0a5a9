#pragma once

#include "PortName.h"

#include <QString>

// The per-user settings store (Qt's native format, user scope), and the one home of its keys
// and of the program's defaults. Section Properties holds the line settings saved by the
// properties dialog; section Ports maps port names to devices.
class AppSettings {
public:
    static inline const QString Name = QStringLiteral("ZORV Terminal Session");
    // The terminal's line settings at design time, and what the properties dialog always
    // starts from.
    static inline const QString LinePreset = QStringLiteral("57600,n,8,1");

    // Section Properties as texts, as the store holds them. A value written by hand without
    // quotes, such as Settings=9600,n,8,1, reads the same as a quoted one.
    struct Properties {
        QString settings;    // line settings string
        QString commPort;    // port name
        QString flowControl; // key Handshaking: the flow control mode in decimal
        QString echo;        // "True" or "False"
    };
    static Properties loadProperties();
    // Writes the four keys in the order Settings, CommPort, Handshaking, Echo.
    static void saveProperties(const QString& settings, const QString& commPort, int flowControl,
                               bool echo);

    // Section Properties, key Reconnect: whether a lost line is opened again when its device
    // comes back ("True" or "False"; on when the key is missing or holds anything else).
    static bool loadReconnect();
    static void saveReconnect(bool reconnect);

    // Section Ports: COMn -> device.
    static PortName::PortMap loadPorts();
    static void setPortDevice(int number, const QString& device);

    // Where the store lives, to tell a person who wants to edit it.
    static QString fileName();
};
