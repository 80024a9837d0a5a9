#pragma once

#include <QString>

class CommandSender;
class CommPort;
class Prompter;
class TerminalEngine;

// Opens a closed line or closes an open one. On opening it installs the instrument's prompts
// and sends the connect sequence; on closing it says so. What the window shows follows the
// terminal's own announcement of the change. (What must happen before a close, a download to
// leave or a lost device no longer to await, is the session's.)
class ConnectionToggle {
public:
    static inline const QString Disconnected = QStringLiteral("ZORV Terminal Session disconnected");

    ConnectionToggle(TerminalEngine& terminal, CommPort& port, Prompter& prompter,
                     CommandSender& sender)
        : m_terminal(terminal), m_port(port), m_prompter(prompter), m_sender(sender) {}

    void run();
    // Closes the open line and tells the user, with a note of what was done first (empty for
    // none).
    void closeAndTell(const QString& note = QString());
    // Connect's two steps, for whoever opens the line again as Connect does: open the port's
    // device (fails as the terminal does), then install the prompts and send the connect
    // sequence.
    void openLine();
    void greet();

private:
    TerminalEngine& m_terminal;
    CommPort& m_port;
    Prompter& m_prompter;
    CommandSender& m_sender;
};
