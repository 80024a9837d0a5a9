/*
 * Turns each numeric line event or error code into one reaction and carries it out: nothing, a
 * message in the Status panel, an answer to a watched prompt, or an alert. Status and error
 * messages stay until the repeating timer fires clearStatus, which empties the panel and stops the
 * timer; each new message restarts it. A prompt event hands the terminal's trigger index to the
 * PromptResponder, and an alert the user cancels closes the line.
 */
#include "LineEventHandler.h"

#include "PromptResponder.h"
#include "Prompter.h"
#include "TerminalControl.h"

LineEventHandler::LineEventHandler(TerminalControl& terminal, Prompter& prompter,
                                   PromptResponder& responder,
                                   std::function<void(const QString&)> showStatus)
    : m_terminal(terminal), m_prompter(prompter), m_responder(responder),
      m_showStatus(std::move(showStatus)) {
    m_statusClearTimer.setObjectName(QStringLiteral("Timer2"));
    m_statusClearTimer.setInterval(StatusClearMs);
    // The timer is a member, so this connection ends with the handler.
    QObject::connect(&m_statusClearTimer, &QTimer::timeout, [this] { clearStatus(); });
}

// Codes 1 and 2 are ignored; any code not listed, such as 1005 or 0, becomes the unknown-error
// alert.
LineEventHandler::Reaction LineEventHandler::reactionTo(int code) {
    switch (code) {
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
    default:
        return {Kind::Error, QStringLiteral("Unknown error or event")};
    }
}

void LineEventHandler::handle(int code) {
    const Reaction reaction = reactionTo(code);
    switch (reaction.kind) {
    case Kind::None:
        return;
    case Kind::Prompt:
        m_responder.respond(m_terminal.triggerIndex());
        return;
    case Kind::Status:
        m_showStatus(reaction.message);
        // Restarting the timer gives the newest message the full StatusClearMs.
        m_statusClearTimer.start();
        return;
    case Kind::Error:
        break;
    }
    // The error shows in the panel before the alert, which offers OK or Cancel.
    m_showStatus(reaction.message);
    m_prompter.beep();
    const auto answer = m_prompter.message(reaction.message, Prompter::Buttons::OkCancel,
                                           Prompter::Icon::None, AlertTitle);
    if (answer == Prompter::Answer::Cancel) {
        m_terminal.setLineOpen(false); // the terminal tells the session it closed
        // Showing the closed line empties the Status panel; the error stays until the tick.
        m_showStatus(reaction.message);
    }
    // Whether the answer is OK or Cancel, the message clears StatusClearMs after the alert is
    // answered.
    m_statusClearTimer.start();
}

void LineEventHandler::clearStatus() {
    m_showStatus(QString());
    // Stopping makes the repeating timer fire once per start.
    m_statusClearTimer.stop();
}
