/*
 * Runs Connect/Disconnect. When a download on an open line must be wound down, run hands the close
 * to the download's windDown callback and returns. m_windingDown marks that state. Otherwise a
 * single attempt stops the reconnection wait, closes the line or opens it. The message or greeting
 * then follows the line's real state afterwards.
 */
#include "ConnectionToggle.h"

#include "CommPort.h"
#include "CommandSender.h"
#include "Download.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "Reconnection.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"
#include "ZorvPrompts.h"

void ConnectionToggle::run() {
    m_terminal.requestFocus();
    // A second run while winding down skips this branch, because m_windingDown is set. It falls
    // through and closes at once.
    if (m_terminal.isOpen() && !m_reconnection.waiting() && !m_windingDown &&
        m_download.needsWindingDown()) {
        // The instrument is in its download: it is left at its console before the line closes.
        m_windingDown = true;
        // The note is chosen now, from the download's state before winding down starts.
        const QString note =
            m_download.waitingForInstrument() || m_download.state() == Download::State::Declining
                ? QStringLiteral("The download waiting for the instrument was given up.")
                : QStringLiteral("The download was ended on the instrument first.");
        m_download.windDown([this, note] {
            // A second Disconnect cleared the flag, so this late callback does nothing.
            if (!m_windingDown)
                return; // closed meanwhile by a second Disconnect
            m_windingDown = false;
            // The callback's own close is reported through the prompter. run has already returned.
            reportingFailures(m_prompter, [&] { closeAndTell(note); });
        });
        return;
    }
    m_windingDown = false;
    // A refusal is told; the line keeps its state, and so does the display.
    attempt(m_prompter, [&] {
        if (m_reconnection.waiting())
            m_reconnection.stop();
        else if (m_terminal.isOpen())
            m_terminal.close();
        else
            openLine();
    });
    // The state is read back after the attempt. A failed open or a close both end here, and greet
    // runs only on an open line.
    if (!m_terminal.isOpen()) {
        m_prompter.message(Disconnected, Prompter::Buttons::Ok, Prompter::Icon::None);
        return;
    }
    greet();
}

void ConnectionToggle::closeAndTell(const QString& note) {
    m_terminal.close();
    m_prompter.message(Disconnected + QLatin1Char('\n') + note, Prompter::Buttons::Ok,
                       Prompter::Icon::None);
}

void ConnectionToggle::openLine() {
    m_port.open();
}

void ConnectionToggle::greet() {
    // Prompts are watched before old output is dropped and the connect sequence goes out.
    m_terminal.watchPrompts(ZorvProtocol::promptTexts());
    m_terminal.discardOutput();
    m_sender.sendPaced(ZorvProtocol::ConnectSequence);
}
