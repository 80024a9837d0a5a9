/*
 * Opens the terminal's line on the device a port name maps to, using the saved port map.
 */
#include "CommPort.h"

#include "AppSettings.h"
#include "PortName.h"
#include "TerminalEngine.h"

void CommPort::open() {
    m_terminal.open(m_name, deviceFor(m_name));
}

QString CommPort::deviceFor(const QString& name) {
    return PortName::device(name, AppSettings::loadPorts());
}
