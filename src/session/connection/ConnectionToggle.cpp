/*
 * Toggles the line; when it ends up open, the instrument is greeted, and when it ends up closed,
 * the user is told.
 */
#include "ConnectionToggle.h"

#include "CommPort.h"
#include "CommandSender.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"
#include "ZorvPrompts.h"

void ConnectionToggle::run() {
    m_terminal.requestFocus();
    // A refusal is told; the line keeps its state, and so does the display.
    attempt(m_prompter, [&] {
        if (m_terminal.isOpen())
            m_terminal.close();
        else
            openLine();
    });
    // Decided from the line's state after the attempt, not from the branch taken: a close and a
    // failed open both end here with the disconnected message.
    if (!m_terminal.isOpen()) {
        m_prompter.message(Disconnected, Prompter::Buttons::Ok, Prompter::Icon::None);
        return;
    }
    greet();
}

void ConnectionToggle::closeAndTell(const QString& note) {
    m_terminal.close();
    m_prompter.message(note.isEmpty() ? Disconnected : Disconnected + QLatin1Char('\n') + note,
                       Prompter::Buttons::Ok, Prompter::Icon::None);
}

void ConnectionToggle::openLine() {
    m_port.open();
}

void ConnectionToggle::greet() {
    // The prompts are installed before the connect sequence goes out, so its answer is already
    // watched.
    m_terminal.watchPrompts(ZorvProtocol::promptTexts());
    m_terminal.discardOutput();
    m_sender.sendPaced(ZorvProtocol::ConnectSequence);
}
