#pragma once

class CommandSender;
class Prompter;
class TerminalControl;

// Opens a closed line or closes an open one. On opening it installs the instrument's prompts
// and sends the connect sequence; on closing it says so. What the window shows follows the
// terminal's own announcement of the change.
class ConnectionToggle {
public:
    ConnectionToggle(TerminalControl& terminal, Prompter& prompter, CommandSender& sender)
        : m_terminal(terminal), m_prompter(prompter), m_sender(sender) {}

    void run();

private:
    TerminalControl& m_terminal;
    Prompter& m_prompter;
    CommandSender& m_sender;
};
