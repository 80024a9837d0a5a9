#pragma once

class Clock;
class Prompter;
class TerminalEngine;

// Lets pending output drain before the program ends: waits, handling events, and asks
// "Data cannot be sent" each time the deadline passes (or, asking nothing, gives up then).
class ShutDown {
public:
    ShutDown(TerminalEngine& terminal, Prompter& prompter, const Clock& clock)
        : m_terminal(terminal), m_prompter(prompter), m_clock(clock) {}

    // Ten seconds in the program; tests shorten it.
    void setDeadlineSeconds(int seconds) { m_deadlineSeconds = seconds; }

    // True when the program may end (the line is closed by then); false when the user chose
    // Abort, and the program goes on with the line open and the output still pending. Without
    // `ask` (a stop signal) the first deadline ends the wait.
    bool run(bool ask = true);

private:
    // Milliseconds to a deadline that lies the given seconds ahead, rounded to a whole second
    // of the time of day; counted on a monotonic clock, so midnight does not matter.
    int msToDeadline() const;

    TerminalEngine& m_terminal;
    Prompter& m_prompter;
    const Clock& m_clock;
    int m_deadlineSeconds = 10;
};
