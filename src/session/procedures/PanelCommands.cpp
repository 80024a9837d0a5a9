/*
 * Sends the command panel's instrument commands. Every slot but panelBackground runs inside
 * reportingFailures, so anything thrown by the guard, the terminal or the sender is shown through
 * the prompter and does not leave the slot. sendWhenConnected runs the guard, drops queued output
 * and then sends. viewData does the same around each of its three commands, with pauses of 250 and
 * 500 ms between them.
 */
#include "PanelCommands.h"

#include "Clock.h"
#include "ClockCommands.h"
#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "Download.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"

using namespace ZorvProtocol;

template <typename Send> void PanelCommands::sendWhenConnected(Send&& send) {
    reportingFailures(m_prompter, [&] {
        if (!ConnectionGuard::passes(m_terminal, m_download, m_prompter))
            return;
        // Output still waiting in the queue is dropped, so the command does not go out behind it.
        m_terminal.discardOutput();
        send();
    });
}

void PanelCommands::stopLogging() {
    sendWhenConnected([this] {
        m_sender.sendPaced(StopSequence);
        m_sender.sendPaced(Enter);
    });
}

void PanelCommands::showStatus() {
    sendWhenConnected([this] {
        m_sender.sendPaced(Status);
        m_terminal.pause(250);
    });
}

void PanelCommands::showDate() {
    sendWhenConnected([this] { m_sender.sendPaced(Date); });
}

void PanelCommands::showTime() {
    sendWhenConnected([this] { m_sender.sendPaced(Time); });
}

void PanelCommands::setDate() {
    // The date and time sent are read from the injected clock at the moment of the click.
    sendWhenConnected([this] { m_sender.sendPaced(ClockCommands::setDate(m_clock.now().date())); });
}

void PanelCommands::setTime() {
    sendWhenConnected([this] { m_sender.sendPaced(ClockCommands::setTime(m_clock.now())); });
}

void PanelCommands::logNow() {
    sendWhenConnected([this] { m_sender.sendPaced(GoLog); });
}

void PanelCommands::viewData() {
    reportingFailures(m_prompter, [this] {
        if (!ConnectionGuard::passes(m_terminal, m_download, m_prompter))
            return;
        m_prompter.message(ViewDataCaution, Prompter::Buttons::Ok, Prompter::Icon::None);
        m_terminal.discardOutput();
        // The caution is shown before anything is sent, so the user has answered it before Rewind
        // goes out.
        m_sender.sendPaced(Rewind);
        m_terminal.pause(250);
        m_terminal.discardOutput();
        m_sender.sendPaced(Status);
        m_terminal.pause(500);
        m_terminal.discardOutput();
        m_sender.sendPaced(Read5);
    });
}

void PanelCommands::panelBackground() {
    // The guard is run only on a closed line, for the message it gives the user; its result is
    // ignored.
    if (!m_terminal.isOpen())
        ConnectionGuard::passes(m_terminal, m_download, m_prompter);
}
