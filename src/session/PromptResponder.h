#pragma once

#include "ZorvPrompts.h"

#include <QString>

class CaptureControl;
class CommandSender;
class DownloadActions;
class InterruptedDownload;
class SessionView;
class TerminalEngine;

// The automatic half of the dialogue: reacts to the instrument's prompts. It answers the
// download's questions while one is armed (reading the size the instrument announces),
// switches the line and starts the receive, ends a text dump and brings up the wake window;
// it follows an instrument back to its console speed after a download that a loss cut off.
class PromptResponder {
public:
    PromptResponder(TerminalEngine& terminal, CommandSender& sender, DownloadActions& download,
                    InterruptedDownload& interrupted, CaptureControl& capture, SessionView& view);

    // The reaction to a prompt found, with the received line that it ends. It handles no
    // failure of the terminal: the caller does.
    void respond(ZorvProtocol::Prompt prompt, const QString& line);

private:
    void sendAnswer(const QString& text);

    TerminalEngine& m_terminal;
    CommandSender& m_sender;
    DownloadActions& m_download;
    InterruptedDownload& m_interrupted;
    CaptureControl& m_capture;
    SessionView& m_view;
};
