#include "ConnectionToggle.h"

#include "CommandSender.h"
#include "Prompter.h"
#include "TerminalControl.h"
#include "TerminalError.h"
#include "ZorvProtocol.h"

void ConnectionToggle::run() {
    m_terminal.setFocus();
    try {
        m_terminal.setLineOpen(!m_terminal.lineOpen());
    } catch (const TerminalError& e) {
        // The line keeps its state, and so does the display.
        m_prompter.message(e.text(), Prompter::Buttons::Ok, Prompter::Icon::Warning);
    }
    if (!m_terminal.lineOpen()) {
        m_prompter.message(QStringLiteral("ZORV Terminal Session disconnected"),
                           Prompter::Buttons::Ok, Prompter::Icon::None);
        return;
    }
    m_terminal.setTriggerDelimiter(ZorvProtocol::TriggerDelimiter);
    m_terminal.setTriggerList(ZorvProtocol::TriggerList);
    m_terminal.discardPendingOutput();
    m_sender.charToZORV(ZorvProtocol::ConnectSequence);
}
