#pragma once

#include <QString>
#include <functional>

class CommandSender;
class ConfigZORV;
class Prompter;
class QWidget;
class SaxComm;
struct SessionState;

// The Configure ZORV button: asks the instrument for its nephelometer serial number, reads
// it from the reply, then shows the deployment dialog.
class ConfigureAction {
public:
    ConfigureAction(SaxComm& comm, CommandSender& sender, SessionState& state, Prompter& prompter,
                    QWidget* dialogParent = nullptr);

    // Returns when the dialog has been closed (or at once when the action may not run).
    void run();

    // How the dialog is shown; modal by default. Tests drive it without a nested loop.
    std::function<void(ConfigZORV&)> showDialog;

    // Sends "NEPH.SN", waits 150 ms and returns what the terminal received meanwhile.
    QString querySerialNumber();

private:
    SaxComm& m_comm;
    CommandSender& m_sender;
    SessionState& m_state;
    Prompter& m_prompter;
    QWidget* m_dialogParent;
};
