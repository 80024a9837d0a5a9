// Capture of the session text: Open Log File, Close Log File, Save Text Data.
#include "frmTerminal.h"

void frmTerminal::mnuOpenLog_Click() {
    // Opens a capture file (to come).
}

void frmTerminal::mnuCloseLog_Click() {
    // Closes the capture file (to come).
}

void frmTerminal::cmdSaveTextData_Click() {
    guarded([this] {
        if (connectionGuard()) {
            // Opens a capture file and asks for the text dump (to come).
        }
        SaxComm1->setFocus();
    });
}
