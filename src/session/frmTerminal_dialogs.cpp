// The dialogs: port properties, deployment configuration, wake window.
#include "frmTerminal.h"

#include "ConfigureAction.h"
#include "frmProperties.h"
#include "WakeZORV.h"

void frmTerminal::mnuProperties_Click() {
    const bool wasOpen = SaxComm1->lineOpen();
    guarded([this] {
        frmProperties dialog(*SaxComm1, *this, *m_prompter, this);
        dialog.exec();
    });
    // A port that could not be opened again leaves the line closed: show that fully, the
    // connect clock included.
    if (wasOpen && !SaxComm1->lineOpen())
        showLineState();
}

void frmTerminal::cmdConfigZORV_Click() {
    guarded([this] { ConfigureAction(*SaxComm1, m_sender, m_state, *m_prompter, this).run(); });
}

void frmTerminal::showWakeWindow() {
    if (!m_wake)
        m_wake = new WakeZORV(*SaxComm1, this); // made once, afterwards only shown and hidden
    m_wake->show();
}
