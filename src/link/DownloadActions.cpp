/*
 * Menu actions around a download: Transfer Data stores a chosen file and sends the read command,
 * two helpers switch the terminal between download and console settings, and xmodemDataTransfer
 * starts a receive. Each public action runs inside reportingFailures, so a failure ends up with
 * the prompter instead of escaping the action.
 */
#include "DownloadActions.h"

#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "FailureReport.h"
#include "Handshaking.h"
#include "Prompter.h"
#include "SessionView.h"
#include "TerminalControl.h"
#include "ZorvProtocol.h"

DownloadActions::DownloadActions(TerminalControl& terminal, CommandSender& sender,
                                 Prompter& prompter, SessionView& view)
    : m_terminal(terminal), m_sender(sender), m_prompter(prompter), m_view(view) {}

void DownloadActions::transferData() {
    reportingFailures(m_prompter, [this] {
        if (!ConnectionGuard::passes(m_terminal, m_prompter))
            return;
        // An empty result is the dialog's cancel; a chosen file comes back with title, filter and
        // default name applied.
        const auto chosen = m_prompter.openFile({DialogTitle, DialogFilter, DialogFileName});
        // Transfer Data goes on past a failing step; only the dialog's cancel stops it.
        if (!chosen) {
            skippingFailure([&] { m_terminal.setFocus(); });
            return;
        }
        // The file and the armed flag are stored before the read command goes out, and stay set
        // even if sending it fails.
        m_file = *chosen;
        m_armed = true;
        skippingFailure([&] { m_sender.charToZORV(ZorvProtocol::ReadData); });
    });
}

void DownloadActions::settingsForXModem() {
    reportingFailures(m_prompter, [this] { toDownloadSettings(); });
}

void DownloadActions::xmodemDataTransfer() {
    reportingFailures(m_prompter, [this] {
        // Port, download settings and no handshaking are applied before the status message, so it
        // shows them as "Status of SaxComm1 = settings ; handshaking number ; True or False" for
        // the line being open; the receive starts after the message call returns.
        m_terminal.setCommPort(QStringLiteral("Com1"));
        m_terminal.setSettings(ZorvProtocol::DownloadSettings);
        m_terminal.setHandshaking(int(Handshaking::None));
        m_prompter.message(
            QStringLiteral("Status of SaxComm1 = ") + m_terminal.settings() +
                QStringLiteral(" ; ") + QString::number(m_terminal.handshaking()) +
                QStringLiteral(" ; ") +
                (m_terminal.lineOpen() ? QStringLiteral("True") : QStringLiteral("False")),
            Prompter::Buttons::Ok, Prompter::Icon::None);
        m_terminal.receiveAskingForFile();
    });
}

void DownloadActions::toDownloadSettings() {
    m_terminal.setSettings(ZorvProtocol::DownloadSettings);
    m_terminal.setHandshaking(int(Handshaking::None));
    showLineSettings();
}

void DownloadActions::toConsoleSettings() {
    m_terminal.setSettings(ZorvProtocol::NormalSettings);
    showLineSettings();
}

void DownloadActions::showLineSettings() {
    m_view.showLineSettings(m_terminal.settings());
}
