#include "LineEventHandler.h"

#include "PromptResponder.h"
#include "Prompter.h"
#include "SaxComm.h"
#include "SessionView.h"

LineEventHandler::LineEventHandler(SaxComm& comm, SessionView& view, Prompter& prompter,
                                   PromptResponder& responder, QObject* parent)
    : QObject(parent), m_comm(comm), m_view(view), m_prompter(prompter), m_responder(responder) {
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    m_timer2.setInterval(Timer2Interval);
    connect(&m_timer2, &QTimer::timeout, this, &LineEventHandler::Timer2_Timer);
}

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
        m_timer2.start();
        return;
    case Kind::Error:
        break;
    }
    m_view.setStatusPanel(QStringLiteral("Status: ") + reaction.message);
    m_prompter.beep();
    const auto answer = m_prompter.message(reaction.message, Prompter::Buttons::OkCancel,
                                           Prompter::Icon::None, AlertTitle);
    if (answer == Prompter::Answer::Cancel) {
        m_comm.setLineOpen(false);
        // The window follows the line: closed indicator, menus and panels. The error text
        // stays in the Status panel until Timer2 clears it.
        m_view.setConnectMenus(false);
        m_view.setIndicator(false);
        m_view.setSettingsPanel(QStringLiteral("Settings: "));
        m_view.setConnectTimePanel(QString());
        emit lineClosed();
    }
    m_timer2.start();
}

void LineEventHandler::Timer2_Timer() {
    m_view.setStatusPanel(QStringLiteral("Status: "));
    m_timer2.stop();
}
