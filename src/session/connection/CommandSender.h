#pragma once

#include <QString>
#include <functional>

class TerminalEngine;

// The ways text leaves the program for the instrument. Each character goes out by its own
// write, with the pauses the instrument needs between them; none of these reads anything
// back, and none catches a failure of the terminal.
class CommandSender {
public:
    explicit CommandSender(TerminalEngine& terminal) : m_terminal(terminal) {}

    // The paced command sender: discard, then 30 ms before every character but the last
    // and 250 ms before the last, discard again, focus to the terminal, show the end. With
    // `goOn`, asked before each character, the rest stays unsent once it says no.
    void sendPaced(const QString& command, const std::function<bool()>& goOn = {});
    // A key typed into the terminal: upper-cased, then 10 ms; dropped when the line is closed.
    void sendKey(int key);
    // The deployment lines: 10 ms after every character, then focus to the terminal.
    void sendDeploymentLine(const QString& text);
    // ETX, 10 ms, ETX.
    void sendWakeSequence();
    // Blocks without handling any event (nothing is received, repainted or clicked
    // meanwhile); measured on a monotonic clock, so midnight does not matter.
    static void waitWithoutEvents(double seconds);

private:
    TerminalEngine& m_terminal;
};
