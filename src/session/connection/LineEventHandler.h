#pragma once

#include "LineEvent.h"

#include <QString>
#include <QTimer>

class Prompter;
class SessionView;
class TerminalEngine;

// Turns the terminal's line events into a status message for two seconds or an error alert
// that offers to close the line. Its status-clear timer (Timer2) clears the message again.
class LineEventHandler {
public:
    enum class Kind { Status, Error };
    struct Reaction {
        Kind kind;
        QString message;
    };
    static constexpr int StatusClearMs = 2000;
    static inline const QString AlertTitle = QStringLiteral("Click Cancel to quit, OK to ignore.");

    LineEventHandler(TerminalEngine& terminal, Prompter& prompter, SessionView& view);

    // What a line event means to the program; a code that is no event is an unknown error.
    static Reaction reactionTo(LineEvent event);

    // It handles no failure of the terminal: the caller does.
    void handle(LineEvent event);
    // The status-clear timer's tick.
    void clearStatus();
    QTimer& statusClearTimer() { return m_statusClearTimer; }

private:
    TerminalEngine& m_terminal;
    Prompter& m_prompter;
    SessionView& m_view;
    QTimer m_statusClearTimer;
};
