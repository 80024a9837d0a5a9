#pragma once

#include <QString>
#include <functional>

class Prompter;
class PromptResponder;
class QTimer;
class TerminalControl;
class SessionView;

// Turns the control's line events into a status message for two seconds, an error alert
// that offers to close the line, or a run of the prompt responder. Timer2 (the window's)
// clears the status message again.
class LineEventHandler {
public:
    enum class Kind { None, Status, Error, Prompt };
    struct Reaction {
        Kind kind;
        QString message;
    };
    static constexpr int Timer2Interval = 2000;
    static inline const QString AlertTitle = QStringLiteral("Click Cancel to quit, OK to ignore.");

    // showLineState brings the window in step with the line after the alert closed it.
    LineEventHandler(TerminalControl& comm, SessionView& view, Prompter& prompter,
                     PromptResponder& responder, QTimer& timer2,
                     std::function<void()> showLineState);

    // What an event code means to the program.
    static Reaction reactionTo(int code);

    // LineEvent: reads the control's EventCode.
    void onLineEvent();
    void handle(int code);
    // Timer2's tick: clears the status message.
    void timer2Tick();

private:
    TerminalControl& m_comm;
    SessionView& m_view;
    Prompter& m_prompter;
    PromptResponder& m_responder;
    QTimer& m_timer2;
    std::function<void()> m_showLineState;
};
