// The dialogs: port properties, deployment configuration, wake window.
#include "SessionWindow.h"

#include "ConfigureAction.h"
#include "PropertiesDialog.h"
#include "WakeWindow.h"

void SessionWindow::mnuProperties_Click() {
    const bool wasOpen = SaxComm1->lineOpen();
    guarded([this] {
        PropertiesDialog dialog(*SaxComm1, *this, *m_prompter, this);
        dialog.exec();
    });
    // A port that could not be opened again leaves the line closed: show that fully, the
    // connect clock included.
    if (wasOpen && !SaxComm1->lineOpen())
        showLineState();
}

void SessionWindow::cmdConfigZORV_Click() {
    guarded([this] { ConfigureAction(*SaxComm1, m_sender, m_state, *m_prompter, this).run(); });
}

void SessionWindow::showWakeWindow() {
    if (!m_wake)
        m_wake = new WakeWindow(*SaxComm1, this); // made once, afterwards only shown and hidden
    m_wake->show();
}
