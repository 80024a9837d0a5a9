#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Port names are "COM" and a number ("Com1" is written by one tool, so case is ignored).
class PortName {
public:
    static constexpr int Count = 16; // COM1 to COM16
    // The devices that the settings store maps port numbers to (COMn -> device).
    using PortMap = QMap<int, QString>;

    // "COMn": the name of port n, as the program writes it.
    static QString name(int number);
    // The whole number at the end of the name, or 0 when there is none.
    static int number(const QString& name);
    // The device to open: the run's override when there is one, else the stored map's when
    // present, else COMn on Windows and /dev/ttyUSB<n-1> elsewhere. A name without a number
    // is used as a path.
    static QString device(const QString& name, const PortMap& ports);
    // The device each of COM1 to COM16 opens, COM1 first.
    static QStringList devices(const PortMap& ports);
    // The numbers n of COM1 to COM16 that open this device, in order (none when no name
    // stands for it).
    static QList<int> numbersFor(const QString& device, const PortMap& ports);

    // For this run only, the name stands for this device, whatever the store says; an empty
    // device ends the override. The store is not changed.
    static void setOverride(const QString& name, const QString& device);
};
