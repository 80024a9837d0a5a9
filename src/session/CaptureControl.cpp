/*
 * Writes the terminal's received text to a file the user picks, and starts the instrument's text
 * dump into such a file. The public actions (open, close, save text) run their work inside
 * reportingFailures with the prompter. chooseAndStart asks for a path, checks it and asks about
 * replacing an existing file, then startCapture points the terminal at it and brings
 * SessionState's captureOpen and capturePath and the view into line. stop and captureFailed both
 * clear captureOpen and textDumpActive. captureFailed leaves the terminal's capture target alone.
 */
#include "CaptureControl.h"

#include "CaptureFile.h"
#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "SessionState.h"
#include "SessionView.h"
#include "TerminalControl.h"
#include "TerminalError.h"
#include "ZorvProtocol.h"

#include <QFile>
#include <QFileInfo>

CaptureControl::CaptureControl(TerminalControl& terminal, CommandSender& sender,
                               SessionState& state, Prompter& prompter)
    : m_terminal(terminal), m_sender(sender), m_state(state), m_prompter(prompter) {}

void CaptureControl::openLogFile() {
    reportingFailures(m_prompter, [this] { chooseAndStart(); });
}

void CaptureControl::chooseAndStart() {
    // CapturePath changes only when a capture really starts, so that it always names the
    // file that the closing message reports.
    QString path;
    // The loop runs only to ask again. No on "Replace" opens the dialog once more, Yes removes the
    // old file and leaves the loop, and any other answer gives up.
    for (;;) {
        const auto chosen = m_prompter.openFile({DialogTitle, DialogFilter, DialogFileName});
        if (!chosen)
            return;
        path = *chosen;
        // A non-empty refusal text means the path is not used at all. The user is warned, and no
        // capture starts.
        if (const QString why = CaptureFile::refusal(path); !why.isEmpty()) {
            m_prompter.message(why, Prompter::Buttons::Ok, Prompter::Icon::Warning);
            return;
        }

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
        // Cancel, or any answer that is neither Yes nor No, marks no capture open. startTextDump
        // then sends no dump command.
        m_state.captureOpen = false;
        return;
    }
    if (startCapture(path))
        m_terminal.setFocus();
}

bool CaptureControl::startCapture(const QString& path) {
    // The screen is emptied before the capture target is set.
    m_terminal.setScreenText(QString());
    try {
        m_terminal.setCaptureTo(path);
    } catch (const TerminalError& e) {
        // Never show "capturing" while nothing is written: report why and show what the
        // control is really doing (an earlier capture may still be running).
        m_prompter.message(e.text(), Prompter::Buttons::Ok, Prompter::Icon::Warning);
        // An empty captureTo means no capture is running at all, so the view and flag are reset.
        // If an earlier target is still set, both are left showing it.
        if (m_terminal.captureTo().isEmpty()) {
            m_view->showCapture(false, QString());
            m_state.captureOpen = false;
        }
        return false;
    }
    m_state.capturePath = path;
    m_view->showCapture(true, QFileInfo(m_state.capturePath).fileName());
    m_state.captureOpen = true;
    return true;
}

void CaptureControl::closeLogFile() {
    reportingFailures(m_prompter, [this] { stop(); });
}

void CaptureControl::stop() {
    // Lets the last of the received text reach the file; no event runs meanwhile.
    CommandSender::busyWait(0.2);
    // An empty path ends the capture. This comes after the wait, so the last text is not cut off.
    m_terminal.setCaptureTo(QString());
    m_view->showCapture(false, QString());
    m_state.captureOpen = false;
    m_state.textDumpActive = false;
    // capturePath names the last path that startCapture accepted, not the last one chosen.
    m_prompter.message(QStringLiteral("Data has been saved to file ") + m_state.capturePath,
                       Prompter::Buttons::Ok, Prompter::Icon::None);
    m_terminal.setFocus();
}

void CaptureControl::saveTextData() {
    reportingFailures(m_prompter, [this] { startTextDump(); });
}

void CaptureControl::startTextDump() {
    if (ConnectionGuard::passes(m_terminal, m_prompter)) {
        chooseAndStart();
        // The dump command is sent only when captureOpen is set once chooseAndStart returns.
        if (m_state.captureOpen) {
            m_state.textDumpActive = true;
            // Pending output is dropped before the text dump command goes out.
            m_terminal.discardPendingOutput();
            m_sender.charToZORV(ZorvProtocol::TextDump);
        }
    }
    m_terminal.setFocus();
}

// Only the flags and the view are reset here. The terminal's capture target is not touched, and
// capturePath keeps its value.
void CaptureControl::captureFailed(const QString& message) {
    m_state.captureOpen = false;
    m_state.textDumpActive = false;
    m_view->showCapture(false, QString());
    m_prompter.message(message + QStringLiteral("\nThe capture was stopped: what arrived from "
                                                "here on is not in the file."),
                       Prompter::Buttons::Ok, Prompter::Icon::Warning);
}
