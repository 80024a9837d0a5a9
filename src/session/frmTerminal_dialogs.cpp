// The dialogs: port properties, deployment configuration, wake window.
#include "frmTerminal.h"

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
    // Shows the wake window (to come).
}
