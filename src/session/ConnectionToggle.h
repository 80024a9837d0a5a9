#pragma once

class CommandSender;
class CommPort;
class Prompter;
class TerminalEngine;

// Opens a closed line or closes an open one. On opening it installs the instrument's prompts
// and sends the connect sequence; on closing it says so. What the window shows follows the
// terminal's own announcement of the change.
class ConnectionToggle {
public:
    ConnectionToggle(TerminalEngine& terminal, CommPort& port, Prompter& prompter,
                     CommandSender& sender)
        : m_terminal(terminal), m_port(port), m_prompter(prompter), m_sender(sender) {}

    void run();

private:
    TerminalEngine& m_terminal;
    CommPort& m_port;
    Prompter& m_prompter;
    CommandSender& m_sender;
};
