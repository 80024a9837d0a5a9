#include "ConnectionToggle.h"

#include "CommandSender.h"
#include "ConnectClock.h"
#include "Prompter.h"
#include "SessionView.h"
#include "TerminalControl.h"
#include "TerminalError.h"
#include "ZorvProtocol.h"

void ConnectionToggle::run() {
    m_comm.setFocus();
    try {
        m_comm.setLineOpen(!m_comm.lineOpen());
    } catch (const TerminalError& e) {
        m_prompter.message(e.text(), Prompter::Buttons::Ok, Prompter::Icon::Warning);
    }
    const bool open = m_comm.lineOpen();
    m_view.setConnectMenus(open);
    if (!open) {
        showClosed();
        m_prompter.message(QStringLiteral("ZORV Terminal Session disconnected"),
                           Prompter::Buttons::Ok, Prompter::Icon::None);
        return;
    }
    m_view.setIndicator(true);
    m_view.setSettingsPanel(QStringLiteral("Settings: ") + m_comm.settings());
    m_view.setStatusPanel(QStringLiteral("Status: ") + m_comm.commPort());
    m_clock.start();
    m_comm.setTriggerDelimiter(ZorvProtocol::TriggerDelimiter);
    m_comm.setTriggerList(ZorvProtocol::TriggerList);
    m_comm.setPendingOutput(0);
    m_sender.charToZORV(ZorvProtocol::ConnectSequence);
}

void ConnectionToggle::showClosed() {
    m_view.setConnectMenus(false);
    m_view.setIndicator(false);
    m_view.setSettingsPanel(QStringLiteral("Settings: "));
    m_view.setStatusPanel(QStringLiteral("Status: "));
    m_clock.stop();
}
