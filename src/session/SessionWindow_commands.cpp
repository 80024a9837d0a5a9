// The command panel's handlers.
#include "SessionWindow.h"

#include "ConnectionGuard.h"

// The panel's background click only runs the connection guard; its true or false result is
// dropped, leaving just its message to the user when the line is closed.
void SessionWindow::Frame2_Click() {
    guarded([this] { connectionGuard(); });
}

// Every handler here runs inside guarded, which shows an unhandled control failure in a warning
// box and lets the program go on.
void SessionWindow::cmdSendInterrupt_Click() {
    guarded([this] { m_commands.sendInterrupt(); });
}

void SessionWindow::cmdShowStatus_Click() {
    guarded([this] { m_commands.showStatus(); });
}

void SessionWindow::cmdShowDate_Click() {
    guarded([this] { m_commands.showDate(); });
}

void SessionWindow::cmdShowTime_Click() {
    guarded([this] { m_commands.showTime(); });
}

void SessionWindow::cmdSetDate_Click() {
    guarded([this] { m_commands.setDate(); });
}

void SessionWindow::cmdSetTime_Click() {
    guarded([this] { m_commands.setTime(); });
}

void SessionWindow::cmdLogNow_Click() {
    guarded([this] { m_commands.logNow(); });
}

void SessionWindow::cmdViewData_Click() {
    guarded([this] { m_commands.viewData(); });
}
