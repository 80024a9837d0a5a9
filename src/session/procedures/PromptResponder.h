#pragma once

#include "ZorvPrompts.h"

#include <QString>

class CaptureControl;
class Download;
class SessionView;

// The automatic half of the dialogue: reacts to the instrument's prompts. It ends a text dump
// and brings up the wake window; the download's prompts go to the download, which answers them.
class PromptResponder {
public:
    PromptResponder(Download& download, CaptureControl& capture, SessionView& view)
        : m_download(download), m_capture(capture), m_view(view) {}

    // The reaction to a prompt found, with the received line that it ends. It handles no
    // failure of the terminal: the caller does.
    void respond(ZorvProtocol::Prompt prompt, const QString& line);

private:
    Download& m_download;
    CaptureControl& m_capture;
    SessionView& m_view;
};
