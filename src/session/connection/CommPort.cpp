/*
 * Finds the device a port name stands for through the stored port map, with this run's device
 * standing for COM1, and opens the terminal on it.
 */
#include "CommPort.h"

#include "AppSettings.h"
#include "TerminalEngine.h"

void CommPort::open() {
    m_terminal.open(m_name, device());
}

QString CommPort::deviceFor(const QString& name) const {
    return PortName::device(name, portMap(m_runDevice));
}

QStringList CommPort::devices() const {
    return PortName::devices(portMap(m_runDevice));
}

void CommPort::chooseDevice(int number, const QString& device) {
    AppSettings::setPortDevice(number, device);
    // A stored choice for COM1 drops this run's device, so the choice takes effect from now on.
    if (number == PortName::RunPort)
        m_runDevice.clear();
}

PortName::PortMap CommPort::portMap(const QString& runDevice) {
    return PortName::withRunDevice(AppSettings::loadPorts(), runDevice);
}
