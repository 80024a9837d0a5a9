#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class CommandSender;
class Prompter;
class TerminalControl;
struct SessionState;

// The automatic half of the dialogue: answers the instrument's prompts by the session's
// flags, ends a text dump, brings up the wake window, and drives the binary download
// (Transfer Data and the two XMODEM toolbar tools).
class PromptResponder : public QObject {
    Q_OBJECT
public:
    // What the responder has done elsewhere in the session.
    struct Hooks {
        std::function<void()> closeCapture;                   // at the end of a text dump
        std::function<void()> showWakeWindow;                 // "SNOOZING"
        std::function<void(const QString&)> showLineSettings; // after a change of settings
    };

    PromptResponder(TerminalControl& terminal, CommandSender& sender, SessionState& state,
                    Prompter& prompter, Hooks hooks);

    static inline const QString DialogTitle = QStringLiteral("Save Sensor Data to File");
    static inline const QString DialogFilter =
        QStringLiteral("Log Files (*.DATX)|*.datX|All Files (*.*)|*.*");
    static inline const QString DialogFileName = QStringLiteral("data.DATX");

    // The reaction to the prompt with this index in the trigger list; indices outside the
    // list do nothing. It handles no failure of the terminal: the caller does.
    void respond(int index);
    // The line went away by itself (unplugged, hung up): a download armed is over.
    void lineLost();

public slots:
    // User actions; a failure each leaves unhandled is shown once and the program goes on.
    // Transfer Data: names the file, arms the download and asks the instrument for its data.
    void transferData();
    // The SettingsForXModem tool: the line to the download setting, by hand.
    void settingsForXModem();
    // The XModemDataTransfer tool: shows the line state, then the terminal's own transfer.
    void xmodemDataTransfer();

private:
    void sendX(const QString& text);
    void showLineSettings();
    void toDownloadSettings();

    TerminalControl& m_terminal;
    CommandSender& m_sender;
    SessionState& m_state;
    Prompter& m_prompter;
    Hooks m_hooks;
    std::optional<qint64> m_announcedBytes; // by the instrument's question, for the receive
};
