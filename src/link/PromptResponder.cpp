#include "PromptResponder.h"

#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "FailureReport.h"
#include "Handshaking.h"
#include "Prompter.h"
#include "SessionState.h"
#include "TerminalControl.h"
#include "ZorvProtocol.h"

PromptResponder::PromptResponder(TerminalControl& terminal, CommandSender& sender,
                                 SessionState& state, Prompter& prompter, Hooks hooks)
    : m_terminal(terminal), m_sender(sender), m_state(state), m_prompter(prompter),
      m_hooks(std::move(hooks)) {}

void PromptResponder::respondToLast() {
    if (m_last)
        respond(*m_last);
}

void PromptResponder::respond(ZorvProtocol::Prompt prompt) {
    using ZorvProtocol::Prompt;
    m_last = prompt;
    switch (prompt) {
    case Prompt::Ok:
        if (m_state.textDumpActive) {
            m_state.textDumpActive = false;
            m_hooks.closeCapture();
        }
        break;
    case Prompt::Snoozing:
        m_hooks.showWakeWindow();
        break;
    case Prompt::SendBytes:
    case Prompt::GoFast:
        if (m_state.downloadActive)
            sendX(ZorvProtocol::Yes);
        break;
    case Prompt::EnterCr:
        if (m_state.downloadActive) {
            toDownloadSettings();
            sendX(ZorvProtocol::Enter);
        }
        break;
    case Prompt::StartXmodem:
        if (m_state.downloadActive)
            m_terminal.setReceiveFile(m_state.binaryFileName);
        break;
    case Prompt::Back9600:
        if (m_state.downloadActive) {
            m_state.downloadActive = false;
            m_terminal.setSettings(ZorvProtocol::NormalSettings);
            showLineSettings();
            sendX(ZorvProtocol::Enter);
        }
        break;
    case Prompt::SensorSerial:
        break;
    }
}

void PromptResponder::transferData() {
    reportingFailures(m_prompter, [this] {
        if (!ConnectionGuard::passes(m_terminal, m_prompter))
            return;
        const auto chosen = m_prompter.openFile({DialogTitle, DialogFilter, DialogFileName});
        // Transfer Data goes on past a failing step; only the dialog's cancel stops it.
        if (!chosen) {
            skippingFailure([&] { m_terminal.setFocus(); });
            return;
        }
        m_state.binaryFileName = *chosen;
        m_state.downloadActive = true;
        skippingFailure([&] { m_sender.charToZORV(ZorvProtocol::ReadData); });
    });
}

void PromptResponder::settingsForXModem() {
    reportingFailures(m_prompter, [this] { toDownloadSettings(); });
}

void PromptResponder::xmodemDataTransfer() {
    reportingFailures(m_prompter, [this] {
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

void PromptResponder::toDownloadSettings() {
    m_terminal.setSettings(ZorvProtocol::DownloadSettings);
    m_terminal.setHandshaking(int(Handshaking::None));
    showLineSettings();
}

void PromptResponder::sendX(const QString& text) {
    m_terminal.discardPendingOutput();
    m_sender.charToZORV(text);
}

void PromptResponder::showLineSettings() {
    m_hooks.showLineSettings(m_terminal.settings());
}
