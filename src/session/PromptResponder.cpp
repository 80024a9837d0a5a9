#include "PromptResponder.h"

#include "CaptureControl.h"
#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "Handshaking.h"
#include "Prompter.h"
#include "SessionState.h"
#include "SessionView.h"
#include "TerminalControl.h"
#include "TerminalError.h"
#include "ZorvProtocol.h"

namespace {

// Transfer Data goes on past a failing step; only the dialog's cancel stops it.
template <class Step> void skippingFailure(Step step) {
    try {
        step();
    } catch (const TerminalError&) {
    }
}

} // namespace

PromptResponder::PromptResponder(TerminalControl& comm, CommandSender& sender, SessionState& state,
                                 SessionView& view, Prompter& prompter, CaptureControl& capture)
    : m_comm(comm), m_sender(sender), m_state(state), m_view(view), m_prompter(prompter),
      m_capture(capture) {}

void PromptResponder::onTriggerMatched() {
    respond(m_comm.triggerIndex());
}

void PromptResponder::respond(int index) {
    using namespace ZorvProtocol;
    switch (index) {
    case PromptOk:
        if (m_state.TextDumpActive == 1) {
            m_state.TextDumpActive = 0;
            m_capture.closeLogFile();
        }
        break;
    case PromptSnoozing:
        m_view.showWakeWindow();
        break;
    case PromptBytes:
    case PromptBaud:
        if (m_state.DownloadActive == 1)
            sendX(Yes);
        break;
    case PromptEnterCr:
        if (m_state.DownloadActive == 1) {
            m_comm.setSettings(DownloadSettings);
            m_comm.setHandshaking(int(Handshaking::None));
            showLineSettings();
            sendX(Enter);
        }
        break;
    case PromptStartXmodem:
        if (m_state.DownloadActive == 1)
            m_comm.setReceiveFile(m_state.BinaryFileName);
        break;
    case PromptBack9600:
        if (m_state.DownloadActive == 1) {
            m_state.DownloadActive = 0;
            m_comm.setSettings(NormalSettings);
            showLineSettings();
            sendX(Enter);
        }
        break;
    default:
        break;
    }
}

void PromptResponder::transferData() {
    if (!ConnectionGuard::passes(m_comm, m_prompter))
        return;
    const auto chosen = m_prompter.openFile({DialogTitle, DialogFilter, DialogFileName});
    if (!chosen) {
        skippingFailure([&] { m_comm.setFocus(); });
        return;
    }
    m_state.BinaryFileName = *chosen;
    m_state.DownloadActive = 1;
    skippingFailure([&] { m_sender.charToZORV(ZorvProtocol::ReadData); });
}

void PromptResponder::settingsForXModem() {
    m_comm.setSettings(ZorvProtocol::DownloadSettings);
    m_comm.setHandshaking(int(Handshaking::None));
    showLineSettings();
}

void PromptResponder::xmodemDataTransfer() {
    m_comm.setCommPort(QStringLiteral("Com1"));
    m_comm.setSettings(ZorvProtocol::DownloadSettings);
    m_comm.setHandshaking(int(Handshaking::None));
    m_prompter.message(QStringLiteral("Status of SaxComm1 = ") + m_comm.settings() +
                           QStringLiteral(" ; ") + QString::number(m_comm.handshaking()) +
                           QStringLiteral(" ; ") +
                           (m_comm.lineOpen() ? QStringLiteral("True") : QStringLiteral("False")),
                       Prompter::Buttons::Ok, Prompter::Icon::None);
    m_comm.transfer(10);
}

void PromptResponder::sendX(const QString& text) {
    m_comm.setPendingOutput(0);
    m_sender.charToZORV(text);
}

void PromptResponder::showLineSettings() {
    m_view.setSettingsPanel(QStringLiteral("Settings: ") + m_comm.settings());
}
