#pragma once

#include <QString>

class TerminalControl;

// The ways text leaves the program for the instrument. Each character goes out by its own
// write, with the pauses the instrument needs between them; none of these reads anything
// back, and none catches a failure of the control.
class CommandSender {
public:
    explicit CommandSender(TerminalControl& terminal) : m_terminal(terminal) {}

    // The paced command sender: discard, then 30 ms before every character but the last
    // and 250 ms before the last, discard again, focus to the terminal, show the end.
    void charToZORV(const QString& cmdString);
    // A key typed into the terminal: upper-cased, then 10 ms; dropped when the line is closed.
    void forwardKey(int keyAscii);
    // The deployment lines: 10 ms after every character, then focus to the terminal.
    void configSend(const QString& text);
    // ETX, 10 ms, ETX.
    void wakeSequence();
    // Blocks without handling any event; measured on a monotonic clock, so midnight does
    // not matter.
    static void busyWait(double seconds);

private:
    TerminalControl& m_terminal;
};
