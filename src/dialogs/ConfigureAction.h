#pragma once

#include <QString>
#include <functional>

class CommandSender;
class DeploymentDialog;
class Prompter;
class QWidget;
class TerminalControl;
struct SessionState;

// The Configure ZORV button: asks the instrument for its nephelometer serial number, reads
// it from the reply, then shows the deployment dialog.
class ConfigureAction {
public:
    ConfigureAction(TerminalControl& comm, CommandSender& sender, SessionState& state,
                    Prompter& prompter, QWidget* dialogParent = nullptr);

    // Returns when the dialog has been closed (or at once when the action may not run).
    void run();

    // How the dialog is shown; modal by default. Tests drive it without a nested loop.
    std::function<void(DeploymentDialog&)> showDialog;

    // Sends "NEPH.SN", waits 150 ms and returns what the terminal received meanwhile.
    QString querySerialNumber();

private:
    TerminalControl& m_comm;
    CommandSender& m_sender;
    SessionState& m_state;
    Prompter& m_prompter;
    QWidget* m_dialogParent;
};
