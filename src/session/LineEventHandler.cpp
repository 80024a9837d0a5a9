/*
 * Turns the control's event codes into one of four reactions through reactionTo. handle ignores
 * the event, runs the prompt responder, shows a status message, or shows an error. An error also
 * beeps and offers an OK/Cancel alert, and Cancel closes the line. Status and error messages both
 * start timer2. Its first tick resets the panel to a bare "Status: " and stops the timer, so each
 * message is cleared once.
 */
#include "LineEventHandler.h"

#include "PromptResponder.h"
#include "Prompter.h"
#include "SessionView.h"
#include "TerminalControl.h"

#include <QTimer>

LineEventHandler::LineEventHandler(TerminalControl& comm, SessionView& view, Prompter& prompter,
                                   PromptResponder& responder, QTimer& timer2,
                                   std::function<void()> showLineState)
    : m_comm(comm), m_view(view), m_prompter(prompter), m_responder(responder), m_timer2(timer2),
      m_showLineState(std::move(showLineState)) {}

LineEventHandler::Reaction LineEventHandler::reactionTo(int code) {
    switch (code) {
    // Codes 1 and 2 need no reaction.
    case 1:
    case 2:
        return {Kind::None, {}};
    case 3:
        return {Kind::Status, QStringLiteral("Change in CTS Detected")};
    case 4:
        return {Kind::Status, QStringLiteral("Change in DSR Detected")};
    case 5:
        return {Kind::Status, QStringLiteral("Change in CD Detected")};
    case 6:
        return {Kind::Status, QStringLiteral("The Phone is Ringing")};
    case 7:
        return {Kind::Status, QStringLiteral("End of File Detected")};
    case 8:
        // Code 8 is a watched prompt matching. It goes to the responder, and no status is shown.
        return {Kind::Prompt, {}};
    case 1001:
        return {Kind::Error, QStringLiteral("Break Received")};
    case 1002:
        return {Kind::Error, QStringLiteral("CTS Timeout")};
    case 1003:
        return {Kind::Error, QStringLiteral("DSR Timeout")};
    case 1004:
        return {Kind::Error, QStringLiteral("Framing Error")};
    case 1006:
        return {Kind::Error, QStringLiteral("Overrun Error")};
    case 1007:
        return {Kind::Error, QStringLiteral("Carrier Detect Timeout")};
    case 1008:
        return {Kind::Error, QStringLiteral("Receive Buffer Overflow")};
    case 1009:
        return {Kind::Error, QStringLiteral("Parity Error")};
    case 1010:
        return {Kind::Error, QStringLiteral("Transmit Buffer Full")};
    case 1011:
        return {Kind::Error, QStringLiteral("Error retrieving DCB")};
    // Any code not listed, 1005 included, is treated as an error.
    default:
        return {Kind::Error, QStringLiteral("Unknown error or event")};
    }
}

void LineEventHandler::onLineEvent() {
    handle(m_comm.eventCode());
}

void LineEventHandler::handle(int code) {
    const Reaction reaction = reactionTo(code);
    switch (reaction.kind) {
    case Kind::None:
        return;
    case Kind::Prompt:
        m_responder.onTriggerMatched();
        return;
    case Kind::Status:
        m_view.setStatusPanel(QStringLiteral("Status: ") + reaction.message);
        // start restarts a running timer. A newer message gets the full interval again, instead of
        // being cleared early by the older one's tick.
        m_timer2.start();
        return;
    case Kind::Error:
        break;
    }
    // The error text goes to the status panel as well as the alert.
    m_view.setStatusPanel(QStringLiteral("Status: ") + reaction.message);
    m_prompter.beep();
    const auto answer = m_prompter.message(reaction.message, Prompter::Buttons::OkCancel,
                                           Prompter::Icon::None, AlertTitle);
    // Only Cancel closes the line. OK leaves it open.
    if (answer == Prompter::Answer::Cancel) {
        m_comm.setLineOpen(false);
        // The window must not go on showing a connection that is gone.
        if (m_showLineState)
            m_showLineState();
    }
    // The timer starts once the alert has returned, so the interval counts from the user's answer.
    m_timer2.start();
}

void LineEventHandler::timer2Tick() {
    m_view.setStatusPanel(QStringLiteral("Status: "));
    // Stopping on the first tick makes the timer fire once for each start.
    m_timer2.stop();
}
