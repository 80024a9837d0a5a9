// Binary download and the prompt responder.
#include "SessionWindow.h"

// Made on first use and built on capture(), which is created first if needed; the four handlers
// below all share this one responder.
PromptResponder& SessionWindow::responder() {
    if (!m_responder)
        m_responder = std::make_unique<PromptResponder>(*SaxComm1, m_sender, m_state, *this,
                                                        *m_prompter, capture());
    return *m_responder;
}

void SessionWindow::cmdXmodemDataDump_Click() {
    guarded([this] { responder().transferData(); });
}

// Runs inside guarded like the button handlers, though a line event triggers it rather than the
// user.
void SessionWindow::SaxComm1_TriggerMatched() {
    guarded([this] { responder().onTriggerMatched(); });
}

void SessionWindow::tbrSettingsForXModem_Click() {
    guarded([this] { responder().settingsForXModem(); });
}

void SessionWindow::tbrXModemDataTransfer_Click() {
    guarded([this] { responder().xmodemDataTransfer(); });
}
