#include "CaptureControl.h"

#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "Prompter.h"
#include "SessionState.h"
#include "SessionView.h"
#include "TerminalControl.h"
#include "TerminalError.h"
#include "ZorvProtocol.h"

#include <QFile>
#include <QFileInfo>

CaptureControl::CaptureControl(TerminalControl& comm, CommandSender& sender, SessionState& state,
                               SessionView& view, Prompter& prompter)
    : m_comm(comm), m_sender(sender), m_state(state), m_view(view), m_prompter(prompter) {}

void CaptureControl::openLogFile() {
    // CapturePath changes only when a capture really starts, so that it always names the
    // file that the closing message reports.
    QString path;
    for (;;) {
        const auto chosen = m_prompter.openFile({DialogTitle, DialogFilter, DialogFileName});
        if (!chosen)
            return;
        path = *chosen;

        // Only an ordinary file counts as existing; hidden ones are not asked about.
        const QFileInfo info(path);
        if (!(info.isFile() && !info.isHidden()))
            break;
        const auto answer = m_prompter.message(
            QStringLiteral("Replace existing file - ") + path + QStringLiteral("?"),
            Prompter::Buttons::YesNoCancel, Prompter::Icon::Question);
        if (answer == Prompter::Answer::No)
            continue;
        if (answer == Prompter::Answer::Yes) {
            QFile old(path);
            if (!old.remove()) {
                m_prompter.message(old.errorString(), Prompter::Buttons::Ok,
                                   Prompter::Icon::Warning);
                return;
            }
            break;
        }
        m_state.CaptureOpen = 0;
        return;
    }
    if (startCapture(path))
        m_comm.setFocus();
}

bool CaptureControl::startCapture(const QString& path) {
    m_comm.setScreenText(QString());
    try {
        m_comm.setCaptureTo(path);
    } catch (const TerminalError& e) {
        // Never show "capturing" while nothing is written: report why and show what the
        // control is really doing (an earlier capture may still be running).
        m_prompter.message(e.text(), Prompter::Buttons::Ok, Prompter::Icon::Warning);
        if (m_comm.captureTo().isEmpty()) {
            m_view.setCaptureState(false, QString());
            m_state.CaptureOpen = 0;
        }
        return false;
    }
    m_state.CapturePath = path;
    m_view.setCaptureState(true, QFileInfo(m_state.CapturePath).fileName());
    m_state.CaptureOpen = 1;
    return true;
}

void CaptureControl::closeLogFile() {
    // Lets the last of the received text reach the file; no event runs meanwhile.
    CommandSender::busyWait(0.2);
    m_comm.setCaptureTo(QString());
    m_view.setCaptureState(false, QString());
    m_state.CaptureOpen = 0;
    m_state.TextDumpActive = 0;
    m_prompter.message(QStringLiteral("Data has been saved to file ") + m_state.CapturePath,
                       Prompter::Buttons::Ok, Prompter::Icon::None);
    m_comm.setFocus();
}

void CaptureControl::saveTextData() {
    if (ConnectionGuard::passes(m_comm, m_prompter)) {
        openLogFile();
        if (m_state.CaptureOpen == 1) {
            m_state.TextDumpActive = 1;
            m_comm.setPendingOutput(0);
            m_sender.charToZORV(ZorvProtocol::TextDump);
        }
    }
    m_comm.setFocus();
}

void CaptureControl::captureFailed(const QString& message) {
    m_state.CaptureOpen = 0;
    m_state.TextDumpActive = 0;
    m_view.setCaptureState(false, QString());
    m_prompter.message(message + QStringLiteral("\nThe capture was stopped: what arrived from "
                                                "here on is not in the file."),
                       Prompter::Buttons::Ok, Prompter::Icon::Warning);
}
