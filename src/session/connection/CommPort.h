#pragma once

#include "PortName.h"

#include <QString>
#include <QStringList>

class TerminalEngine;

// The port the session opens (CommPort): its name, COMn, and the one place that finds the
// device a name stands for and reads the settings store's port map.
class CommPort {
public:
    explicit CommPort(TerminalEngine& terminal) : m_terminal(terminal) {}

    QString name() const { return m_name; }
    // Takes effect at the next open.
    void setName(const QString& name) { m_name = name; }
    // COM1 is this device for this run (--port), whatever the store says; the store is not
    // changed. Empty: COM1 is what the store says.
    void setRunDevice(const QString& device) { m_runDevice = device; }
    // Opens the terminal's line on the device the name stands for; fails as the terminal does.
    void open();

    // The device the port opens now.
    QString device() const { return deviceFor(m_name); }
    // The device a port name opens: this run's device for COM1, else the settings store's map,
    // else the platform's default.
    QString deviceFor(const QString& name) const;
    // The device each of COM1 to COM16 opens, COM1 first.
    QStringList devices() const;
    // The user gave port n this device: stored for good, and for COM1 it ends this run's
    // device.
    void chooseDevice(int number, const QString& device);

    // The settings store's port map, with COM1 standing for this run's device when there is
    // one.
    static PortName::PortMap portMap(const QString& runDevice);

private:
    TerminalEngine& m_terminal;
    QString m_name = PortName::name(PortName::RunPort);
    QString m_runDevice;
};
