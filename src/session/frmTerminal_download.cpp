// Binary download and the prompt responder.
#include "frmTerminal.h"

void frmTerminal::cmdXmodemDataDump_Click() {
    guarded([this] {
        if (!connectionGuard())
            return;
        // Names the target file and arms the download (to come).
    });
}

void frmTerminal::SaxComm1_TriggerMatched() {
    // Reacts to the instrument's prompts (to come).
}

void frmTerminal::tbrSettingsForXModem_Click() {
    // Puts the line into the download setting (to come).
}

void frmTerminal::tbrXModemDataTransfer_Click() {
    // The control's own transfer (to come).
}
