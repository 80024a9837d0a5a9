/*
 * Turns each line event into a text for the Status panel. A status change is only shown; an error
 * is also beeped and asked about with OK and Cancel, and Cancel closes the line. Timer2 is
 * restarted on every event, so the panel is emptied StatusClearMs after the last one.
 */
#include "LineEventHandler.h"

#include "Prompter.h"
#include "SessionView.h"
#include "TerminalEngine.h"

LineEventHandler::LineEventHandler(TerminalEngine& terminal, Prompter& prompter, SessionView& view)
    : m_terminal(terminal), m_prompter(prompter), m_view(view) {
    m_statusClearTimer.setObjectName(QStringLiteral("Timer2"));
    m_statusClearTimer.setInterval(StatusClearMs);
    // clearStatus stops the timer, so each start clears the panel once, not on every interval.
    QObject::connect(&m_statusClearTimer, &QTimer::timeout, [this] { clearStatus(); });
}

LineEventHandler::Reaction LineEventHandler::reactionTo(LineEvent event) {
    auto status = [](const char* text) {
        return Reaction{Kind::Status, QString::fromLatin1(text)};
    };
    auto error = [](const char* text) { return Reaction{Kind::Error, QString::fromLatin1(text)}; };
    switch (event) {
    case LineEvent::CtsChange:
        return status("Change in CTS Detected");
    case LineEvent::DsrChange:
        return status("Change in DSR Detected");
    case LineEvent::CdChange:
        return status("Change in CD Detected");
    case LineEvent::Ring:
        return status("The Phone is Ringing");
    case LineEvent::Break:
        return error("Break Received");
    case LineEvent::FramingError:
        return error("Framing Error");
    case LineEvent::OverrunError:
        return error("Overrun Error");
    case LineEvent::ReceiveOverflow:
        return error("Receive Buffer Overflow");
    case LineEvent::ParityError:
        return error("Parity Error");
    }
    // A value outside the listed events falls through to this error.
    return error("Unknown error or event");
}

void LineEventHandler::handle(LineEvent event) {
    const Reaction reaction = reactionTo(event);
    if (reaction.kind == Kind::Status) {
        m_view.showStatus(reaction.message);
        m_statusClearTimer.start();
        return;
    }
    // Shown before the box, so the panel holds the error while the modal box waits.
    m_view.showStatus(reaction.message);
    m_prompter.beep();
    const auto answer = m_prompter.message(reaction.message, Prompter::Buttons::OkCancel,
                                           Prompter::Icon::None, AlertTitle);
    if (answer == Prompter::Answer::Cancel) {
        m_terminal.close(); // the terminal tells the session it closed
        // Showing the closed line empties the Status panel; the error stays until the tick.
        m_view.showStatus(reaction.message);
    }
    // Started after the box returns, so the clearing counts from the user's answer, not from the
    // event.
    m_statusClearTimer.start();
}

void LineEventHandler::clearStatus() {
    m_view.showStatus(QString());
    // Stopped here because the timer repeats otherwise.
    m_statusClearTimer.stop();
}
