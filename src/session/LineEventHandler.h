#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class Prompter;
class PromptResponder;
class SaxComm;
class SessionView;

// Turns the control's line events into a status message for two seconds, an error alert
// that offers to close the line, or a run of the prompt responder. Owns Timer2, which
// clears the status message again.
class LineEventHandler : public QObject {
    Q_OBJECT
public:
    enum class Kind { None, Status, Error, Prompt };
    struct Reaction {
        Kind kind;
        QString message;
    };
    static constexpr int Timer2Interval = 2000;
    static inline const QString AlertTitle = QStringLiteral("Click Cancel to quit, OK to ignore.");

    LineEventHandler(SaxComm& comm, SessionView& view, Prompter& prompter,
                     PromptResponder& responder, QObject* parent = nullptr);

    // What an event code means to the program.
    static Reaction reactionTo(int code);

    // LineEvent: reads the control's EventCode.
    void onLineEvent();
    void handle(int code);

    const QTimer& timer2() const { return m_timer2; }
    // Timer2's tick: clears the status message.
    void Timer2_Timer();

signals:
    // The user closed the line from the error alert; the window shows the closed state and
    // stops its connect-time clock.
    void lineClosed();

private:
    SaxComm& m_comm;
    SessionView& m_view;
    Prompter& m_prompter;
    PromptResponder& m_responder;
    QTimer m_timer2;
};
