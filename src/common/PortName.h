#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Port names are "COM" and a number ("Com1" is written by one tool, so case is ignored).
class PortName {
public:
    static constexpr int Count = 16;  // COM1 to COM16
    static constexpr int RunPort = 1; // COM1, the port the session opens
    // The devices that the settings store maps port numbers to (COMn -> device).
    using PortMap = QMap<int, QString>;

    // "COMn": the name of port n, as the program writes it.
    static QString name(int number);
    // The whole number at the end of the name, or 0 when there is none.
    static int number(const QString& name);
    // The device to open: the map's when present, else COMn on Windows and /dev/ttyUSB<n-1>
    // elsewhere. A name without a number is used as a path.
    static QString device(const QString& name, const PortMap& ports);
    // The device each of COM1 to COM16 opens, COM1 first.
    static QStringList devices(const PortMap& ports);
    // The numbers n of COM1 to COM16 that open this device, in order (none when no name
    // stands for it).
    static QList<int> numbersFor(const QString& device, const PortMap& ports);
    // The map of a run whose COM1 is this device (--port), whatever the stored map says; an
    // empty device leaves the map as it is.
    static PortMap withRunDevice(PortMap ports, const QString& device);
};
