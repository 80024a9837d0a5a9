#pragma once

#include <QString>

class CaptureControl;
class CommandSender;
class Prompter;
class TerminalControl;
class SessionView;
struct SessionState;

// The automatic half of the dialogue: answers the instrument's prompts by the session flags,
// ends a text dump, shows the wake window, and drives the binary download (Transfer Data and
// the two XMODEM toolbar tools).
class PromptResponder {
public:
    PromptResponder(TerminalControl& comm, CommandSender& sender, SessionState& state,
                    SessionView& view, Prompter& prompter, CaptureControl& capture);

    static inline const QString DialogTitle = QStringLiteral("Save Sensor Data to File");
    static inline const QString DialogFilter =
        QStringLiteral("Log Files (*.DATX)|*.datX|All Files (*.*)|*.*");
    static inline const QString DialogFileName = QStringLiteral("data.DATX");

    // TriggerMatched (and line event 8): reacts to the control's TriggerIndex.
    void onTriggerMatched();
    // The reaction to one prompt index; indices outside the prompt list do nothing.
    void respond(int index);

    // Transfer Data: names the file, arms the download and asks the instrument for its data.
    void transferData();
    // The SettingsForXModem tool: the line to the download setting, by hand.
    void settingsForXModem();
    // The XModemDataTransfer tool: shows the line state, then the control's own transfer.
    void xmodemDataTransfer();

private:
    void sendX(const QString& text);
    void showLineSettings();

    TerminalControl& m_comm;
    CommandSender& m_sender;
    SessionState& m_state;
    SessionView& m_view;
    Prompter& m_prompter;
    CaptureControl& m_capture;
};
