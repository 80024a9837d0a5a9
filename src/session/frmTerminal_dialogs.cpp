// The dialogs: port properties, deployment configuration, wake window.
#include "frmTerminal.h"

#include "WakeZORV.h"

void frmTerminal::mnuProperties_Click() {
    // Shows the port properties dialog (to come).
}

void frmTerminal::cmdConfigZORV_Click() {
    guarded([this] {
        if (!connectionGuard())
            return;
        // Asks for the sensor's serial number and shows the configuration dialog (to come).
    });
}

void frmTerminal::showWakeWindow() {
    if (!m_wake)
        m_wake = new WakeZORV(*SaxComm1, this); // made once, afterwards only shown and hidden
    m_wake->show();
}
