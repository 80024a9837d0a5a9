/*
 * Routes each instrument prompt: Ok ends a text dump, Snoozing shows the wake window, the five
 * download prompts go with their line to the download, and SensorSerial is ignored.
 */
#include "PromptResponder.h"

#include "CaptureControl.h"
#include "Download.h"
#include "SessionView.h"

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
    case Prompt::GoFast:
    case Prompt::EnterCr:
    case Prompt::StartXmodem:
    case Prompt::Back9600:
        m_download.prompt(prompt, line);
        break;
    case Prompt::SensorSerial:
        break;
    }
}
