#pragma once

class CommandSender;
class ConnectClock;
class Prompter;
class TerminalControl;
class SessionView;

// Opens a closed line or closes an open one, and keeps menus, indicator, panels and the
// connect-time clock in step with the state the line is really in.
class ConnectionToggle {
public:
    ConnectionToggle(TerminalControl& comm, SessionView& view, Prompter& prompter,
                     CommandSender& sender, ConnectClock& connectClock)
        : m_comm(comm), m_view(view), m_prompter(prompter), m_sender(sender),
          m_clock(connectClock) {}

    void run();
    // Shows the closed state without a word to the user (the line went away by itself).
    void showClosed();

private:
    TerminalControl& m_comm;
    SessionView& m_view;
    Prompter& m_prompter;
    CommandSender& m_sender;
    ConnectClock& m_clock;
};
