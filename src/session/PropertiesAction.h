#pragma once

#include <functional>

class Prompter;
class SessionView;
class TerminalControl;
struct SessionState;

// Properties...: shows the port properties dialog and applies what the user chose: another
// port (closing and reopening an open line on it), the line settings, the flow control and
// the echo choice, and saves them for the next start.
class PropertiesAction {
public:
    // showConnection brings the connection display in step with the line after a reopen.
    PropertiesAction(TerminalControl& terminal, SessionState& state, Prompter& prompter,
                     std::function<void()> showConnection)
        : m_terminal(terminal), m_state(state), m_prompter(prompter),
          m_showConnection(std::move(showConnection)) {}

    void setView(SessionView* view) { m_view = view; }

    // A user action; a failure it leaves unhandled is shown once and the program goes on.
    void run();

private:
    void changePort(int chosen);
    bool attempt(const std::function<void()>& step);

    TerminalControl& m_terminal;
    SessionState& m_state;
    Prompter& m_prompter;
    std::function<void()> m_showConnection;
    SessionView* m_view = nullptr;
};
