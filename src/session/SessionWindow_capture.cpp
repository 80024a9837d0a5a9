// Capture of the session text: Open Log File, Close Log File, Save Text Data.
#include "SessionWindow.h"

CaptureControl& SessionWindow::capture() {
    if (!m_capture)
        m_capture =
            std::make_unique<CaptureControl>(*SaxComm1, m_sender, m_state, *this, *m_prompter);
    return *m_capture;
}

void SessionWindow::mnuOpenLog_Click() {
    guarded([this] { capture().openLogFile(); });
}

void SessionWindow::mnuCloseLog_Click() {
    guarded([this] { capture().closeLogFile(); });
}

void SessionWindow::cmdSaveTextData_Click() {
    guarded([this] { capture().saveTextData(); });
}

void SessionWindow::SaxComm1_CaptureFailed(const QString& message) {
    guarded([&] { capture().captureFailed(message); });
}
