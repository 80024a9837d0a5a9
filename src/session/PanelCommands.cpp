/*
 * Maps the panel's buttons to instrument commands. Each simple command goes through simple, which
 * checks the connection, drops pending output and sends under reportingFailures. Set Date and Set
 * Time build their text from the clock's time. viewData runs three commands in turn, with pauses
 * and output discards between them.
 */
#include "PanelCommands.h"

#include "Clock.h"
#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "DateTimePattern.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "TerminalEngine.h"
#include "ZorvProtocol.h"

using namespace ZorvProtocol;

// A closed line or running download stops here, before any output is dropped.
template <typename Send> void PanelCommands::simple(Send&& send) {
    reportingFailures(m_prompter, [&] {
        if (!ConnectionGuard::passes(m_terminal, m_prompter))
            return;
        m_terminal.discardOutput();
        send();
    });
}

void PanelCommands::stopLogging() {
    simple([this] {
        m_sender.sendPaced(StopSequence);
        m_sender.sendPaced(Enter);
    });
}

void PanelCommands::showStatus() {
    simple([this] {
        m_sender.sendPaced(Status);
        // The pause gives the status reply time to arrive before control returns.
        m_terminal.pause(250);
    });
}

void PanelCommands::showDate() {
    simple([this] { m_sender.sendPaced(Date); });
}

void PanelCommands::showTime() {
    simple([this] { m_sender.sendPaced(Time); });
}

QString PanelCommands::setDateText(const QDateTime& now) {
    return SetDatePrefix + DateTimePattern::format(now.date(), QStringLiteral("mm dd yyyy")) +
           QChar(CR);
}

QString PanelCommands::setTimeText(const QDateTime& now) {
    // The PC clock to the whole second, one second ahead.
    const QDateTime whole = now.addMSecs(-now.time().msec());
    return SetTimePrefix +
           DateTimePattern::format(whole.addSecs(1).time(), QStringLiteral("hh mm ss")) + QChar(CR);
}

void PanelCommands::setDate() {
    simple([this] { m_sender.sendPaced(setDateText(m_clock.now())); });
}

void PanelCommands::setTime() {
    simple([this] { m_sender.sendPaced(setTimeText(m_clock.now())); });
}

void PanelCommands::logNow() {
    simple([this] { m_sender.sendPaced(GoLog); });
}

void PanelCommands::viewData() {
    reportingFailures(m_prompter, [this] {
        if (!ConnectionGuard::passes(m_terminal, m_prompter))
            return;
        // The caution is shown before anything is sent.
        m_prompter.message(ViewDataCaution, Prompter::Buttons::Ok, Prompter::Icon::None);
        m_terminal.discardOutput();
        m_sender.sendPaced(Rewind);
        // Each pause lets one reply arrive. The discard that follows drops it, so only Read5's
        // answer is left unread.
        m_terminal.pause(250);
        m_terminal.discardOutput();
        m_sender.sendPaced(Status);
        m_terminal.pause(500);
        m_terminal.discardOutput();
        m_sender.sendPaced(Read5);
    });
}

void PanelCommands::panelBackground() {
    // An open line does nothing. On a closed line the guard's message is shown, and its result is
    // not used.
    if (!m_terminal.isOpen())
        ConnectionGuard::passes(m_terminal, m_prompter);
}
