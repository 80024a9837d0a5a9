#pragma once

class CommandSender;
class CommPort;
class Prompter;
class Reconnection;
class TerminalEngine;

// Opens a closed line or closes an open one. On opening it installs the instrument's prompts
// and sends the connect sequence; on closing it says so. While the session waits for a lost
// device to come back, it ends the waiting instead and the line stays closed. What the window
// shows follows the terminal's own announcement of the change.
class ConnectionToggle {
public:
    ConnectionToggle(TerminalEngine& terminal, CommPort& port, Prompter& prompter,
                     CommandSender& sender, Reconnection& reconnection)
        : m_terminal(terminal), m_port(port), m_prompter(prompter), m_sender(sender),
          m_reconnection(reconnection) {}

    void run();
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
    Reconnection& m_reconnection;
};
