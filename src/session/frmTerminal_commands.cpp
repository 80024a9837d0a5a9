// The command panel's handlers.
#include "frmTerminal.h"

#include "ConnectionGuard.h"

// A click on the frame only runs connectionGuard(), wrapped in guarded like each handler in this
// file.
void frmTerminal::Frame2_Click() {
    guarded([this] { connectionGuard(); });
}

// Each button below forwards to the method of m_commands with the same name; any line check is the
// callee's.
void frmTerminal::cmdSendInterrupt_Click() {
    guarded([this] { m_commands.sendInterrupt(); });
}

void frmTerminal::cmdShowStatus_Click() {
    guarded([this] { m_commands.showStatus(); });
}

void frmTerminal::cmdShowDate_Click() {
    guarded([this] { m_commands.showDate(); });
}

void frmTerminal::cmdShowTime_Click() {
    guarded([this] { m_commands.showTime(); });
}

void frmTerminal::cmdSetDate_Click() {
    guarded([this] { m_commands.setDate(); });
}

void frmTerminal::cmdSetTime_Click() {
    guarded([this] { m_commands.setTime(); });
}

void frmTerminal::cmdLogNow_Click() {
    guarded([this] { m_commands.logNow(); });
}

void frmTerminal::cmdViewData_Click() {
    guarded([this] { m_commands.viewData(); });
}
