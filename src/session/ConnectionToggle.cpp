#include "ConnectionToggle.h"

#include "CommandSender.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "TerminalControl.h"
#include "ZorvProtocol.h"

void ConnectionToggle::run() {
    m_terminal.setFocus();
    // A refusal is told; the line keeps its state, and so does the display.
    attempt(m_prompter, [&] { m_terminal.setLineOpen(!m_terminal.lineOpen()); });
    if (!m_terminal.lineOpen()) {
        m_prompter.message(QStringLiteral("ZORV Terminal Session disconnected"),
                           Prompter::Buttons::Ok, Prompter::Icon::None);
        return;
    }
    m_terminal.watchPrompts(ZorvProtocol::promptTexts());
    m_terminal.discardPendingOutput();
    m_sender.charToZORV(ZorvProtocol::ConnectSequence);
}
