// Capture of the session text: Open Log File, Close Log File, Save Text Data.
#include "frmTerminal.h"

CaptureControl& frmTerminal::capture() {
    if (!m_capture)
        m_capture =
            std::make_unique<CaptureControl>(*SaxComm1, m_sender, m_state, *this, *m_prompter);
    return *m_capture;
}

void frmTerminal::mnuOpenLog_Click() {
    guarded([this] { capture().openLogFile(); });
}

void frmTerminal::mnuCloseLog_Click() {
    guarded([this] { capture().closeLogFile(); });
}

void frmTerminal::cmdSaveTextData_Click() {
    guarded([this] { capture().saveTextData(); });
}

void frmTerminal::SaxComm1_CaptureFailed(const QString& message) {
    guarded([&] { capture().captureFailed(message); });
}
