// Binary download and the prompt responder.
#include "frmTerminal.h"

// Made on first use and kept. It is built on capture(), so the capture control exists too once the
// responder does.
PromptResponder& frmTerminal::responder() {
    if (!m_responder)
        m_responder = std::make_unique<PromptResponder>(*SaxComm1, m_sender, m_state, *this,
                                                        *m_prompter, capture());
    return *m_responder;
}

void frmTerminal::cmdXmodemDataDump_Click() {
    guarded([this] { responder().transferData(); });
}

// responder() makes the responder if a trigger match arrives before any button has been used.
void frmTerminal::SaxComm1_TriggerMatched() {
    guarded([this] { responder().onTriggerMatched(); });
}

void frmTerminal::tbrSettingsForXModem_Click() {
    guarded([this] { responder().settingsForXModem(); });
}

void frmTerminal::tbrXModemDataTransfer_Click() {
    guarded([this] { responder().xmodemDataTransfer(); });
}
