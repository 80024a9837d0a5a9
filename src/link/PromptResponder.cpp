/*
 * Answers the instrument's watched prompts and runs the binary download through them, sharing the
 * download and text-dump flags with the rest of the session through SessionState. transferData
 * arms a download: it stores the chosen file name, sets downloadActive and sends READ.DATA. The
 * prompts then follow in turn: the size question is answered Y after its byte count is kept, the
 * baud question Y, the CR request after a switch to the download settings, the XMODEM start by the
 * terminal's receive, and the return to 9600 by normal settings and a CR, which also disarms it.
 * The download prompts get no answer while no download is armed.
 */
#include "PromptResponder.h"

#include "AnnouncedSize.h"

#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "FailureReport.h"
#include "Handshaking.h"
#include "Prompter.h"
#include "SessionState.h"
#include "TerminalControl.h"
#include "TerminalError.h"
#include "ZorvProtocol.h"

namespace {

// Transfer Data goes on past a failing step; only the dialog's cancel stops it.
template <class Step> void skippingFailure(Step step) {
    // Only TerminalError is swallowed; anything else reaches the caller's reportingFailures.
    try {
        step();
    } catch (const TerminalError&) {
    }
}

} // namespace

PromptResponder::PromptResponder(TerminalControl& terminal, CommandSender& sender,
                                 SessionState& state, Prompter& prompter, Hooks hooks)
    : m_terminal(terminal), m_sender(sender), m_state(state), m_prompter(prompter),
      m_hooks(std::move(hooks)) {}

void PromptResponder::respond(int index) {
    using namespace ZorvProtocol;
    switch (index) {
    case PromptOk:
        if (m_state.textDumpActive) {
            m_state.textDumpActive = false;
            m_hooks.closeCapture();
        }
        break;
    case PromptSnoozing:
        m_hooks.showWakeWindow();
        break;
    case PromptBytes:
        if (m_state.downloadActive) {
            // Kept for the XMODEM receive; nothing when the question carries no plain number.
            m_announcedBytes = AnnouncedSize::read(m_terminal.triggerLine());
            sendX(Yes);
        }
        break;
    case PromptBaud:
        if (m_state.downloadActive)
            sendX(Yes);
        break;
    case PromptEnterCr:
        if (m_state.downloadActive) {
            // The line changes speed before the CR goes, so the CR goes out at the download
            // setting.
            toDownloadSettings();
            sendX(Enter);
        }
        break;
    case PromptStartXmodem:
        if (m_state.downloadActive)
            m_terminal.setReceiveFile(m_state.binaryFileName, m_announcedBytes.value_or(-1));
        break;
    case PromptBack9600:
        if (m_state.downloadActive) {
            m_state.downloadActive = false;
            m_terminal.setSettings(NormalSettings);
            showLineSettings();
            sendX(Enter);
        }
        break;
    default:
        break;
    }
}

// The instrument gives a download up when the line goes, and is back at its console speed when
// it comes again: the next Connect must speak at that speed.
void PromptResponder::lineLost() {
    if (!m_state.downloadActive)
        return;
    m_state.downloadActive = false;
    m_terminal.setSettings(ZorvProtocol::NormalSettings);
}

void PromptResponder::transferData() {
    reportingFailures(m_prompter, [this] {
        if (!ConnectionGuard::passes(m_terminal, m_prompter))
            return;
        const auto chosen = m_prompter.openFile({DialogTitle, DialogFilter, DialogFileName});
        // A cancelled dialog arms nothing; focus goes back to the terminal, and a failure there is
        // ignored.
        if (!chosen) {
            skippingFailure([&] { m_terminal.setFocus(); });
            return;
        }
        m_state.binaryFileName = *chosen;
        m_state.downloadActive = true;
        // Cleared so the size from an earlier download cannot reach this one.
        m_announcedBytes.reset(); // until the instrument says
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
    // Queued output is dropped first, so the answer is not held behind it.
    m_terminal.discardPendingOutput();
    m_sender.charToZORV(text);
}

void PromptResponder::showLineSettings() {
    m_hooks.showLineSettings(m_terminal.settings());
}
