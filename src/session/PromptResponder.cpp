/*
 * Turns each prompt the terminal found into one reaction. Ok ends a text dump and Snoozing brings
 * up the wake window. The download prompts are answered only while a download is armed: the
 * answers read the announced size, switch the line's settings and start the receive. Back9600 with
 * no armed download goes to the interrupted download instead. Each answer drops queued output and
 * then goes to the paced sender.
 */
#include "PromptResponder.h"

#include "AnnouncedSize.h"
#include "CaptureControl.h"
#include "CommandSender.h"
#include "DownloadActions.h"
#include "FailureReport.h"
#include "InterruptedDownload.h"
#include "SessionView.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"

#include <QScopeGuard>

PromptResponder::PromptResponder(TerminalEngine& terminal, CommandSender& sender,
                                 DownloadActions& download, InterruptedDownload& interrupted,
                                 CaptureControl& capture, SessionView& view)
    : m_terminal(terminal), m_sender(sender), m_download(download), m_interrupted(interrupted),
      m_capture(capture), m_view(view) {}

void PromptResponder::respond(ZorvProtocol::Prompt prompt, const QString& line) {
    using ZorvProtocol::Prompt;
    switch (prompt) {
    case Prompt::Ok:
        m_capture.endTextDump();
        break;
    case Prompt::Snoozing:
        m_view.showWakeWindow();
        break;
    case Prompt::SendBytes:
        if (m_download.armed()) {
            // The size is read from the prompt's own line and stored before Yes goes out.
            m_download.setAnnouncedBytes(AnnouncedSize::read(line));
            sendAnswer(ZorvProtocol::Yes);
        }
        break;
    case Prompt::GoFast:
        if (m_download.armed())
            sendAnswer(ZorvProtocol::Yes);
        break;
    case Prompt::EnterCr:
        if (m_download.armed()) {
            m_download.toDownloadSettings();
            sendAnswer(ZorvProtocol::Enter);
        }
        break;
    case Prompt::StartXmodem:
        if (m_download.armed()) {
            try {
                // When no size was announced, -1 is passed as the expected byte count.
                m_terminal.receiveInto(m_download.file(), m_download.announcedBytes().value_or(-1));
            } catch (const std::exception& e) {
                // The download records the failure as a write error before it reaches the caller.
                m_download.stepFailed(ProcedureOutcome::Kind::WriteError, failureText(e));
                throw; // shown as every failure of the responder is
            }
        }
        break;
    case Prompt::Back9600:
        if (m_download.armed()) {
            // Disarmed first; the guard calls backAtConsole when this block ends, even when the
            // settings switch or the answer throws.
            m_download.disarm();
            // The download is over however the switch and the answer go.
            const auto over = qScopeGuard([this] { m_download.backAtConsole(); });
            m_download.toConsoleSettings();
            sendAnswer(ZorvProtocol::Enter);
        } else {
            m_interrupted.instrumentBack(); // greets it at the console speed
        }
        break;
    case Prompt::SensorSerial:
        break;
    }
}

void PromptResponder::sendAnswer(const QString& text) {
    // Output still queued is dropped first, so the answer does not go out behind earlier text.
    m_terminal.discardOutput();
    m_sender.sendPaced(text);
}
