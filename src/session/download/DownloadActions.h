#pragma once

#include "ProcedureOutcome.h"

#include <QObject>
#include <QString>
#include <optional>

class CommPort;
class CommandSender;
class Prompter;
class SessionView;
class TerminalEngine;

// The binary download on the user's side: Transfer Data names the file, arms the download and
// asks the instrument for its data; the two XMODEM toolbar tools work the line by hand. The
// prompt responder, on the instrument's side, reads whether the download is armed and where it
// goes, and switches the line with the verbs here.
class DownloadActions : public QObject {
    Q_OBJECT
public:
    DownloadActions(TerminalEngine& terminal, CommPort& port, CommandSender& sender,
                    Prompter& prompter, SessionView& view);

    static inline const QString DialogTitle = QStringLiteral("Save Sensor Data to File");
    static inline const QString DialogFilter =
        QStringLiteral("Log Files (*.DATX)|*.datX|All Files (*.*)|*.*");
    static inline const QString DialogFileName = QStringLiteral("data.DATX");
    // The XModemDataTransfer tool's own save dialog.
    static inline const QString ReceiveTitle = QStringLiteral("Receive a File by XMODEM-1K");
    static inline const QString ReceiveFilter =
        QStringLiteral("Data files (*.DATX)|*.DATX|All files (*)|*");

    // A download is armed or running: the responder answers the instrument's questions.
    bool armed() const { return m_armed; }
    // The file chosen for the download.
    QString file() const { return m_file; }
    // The instrument went back to its console speed: the download is over.
    void disarm() {
        m_armed = false;
        m_begun = false;
    }
    // The instrument has begun the armed download: the line went to the download's speed for
    // it. Until then the download only waits for the instrument.
    bool begun() const { return m_armed && m_begun; }
    // The user gave up a download that the instrument has not begun: its questions are no
    // longer answered, and the line stays at the console speed.
    void giveUp();
    // The size the instrument announced for the download, when it said one.
    std::optional<qint64> announcedBytes() const { return m_announcedBytes; }
    void setAnnouncedBytes(std::optional<qint64> bytes) { m_announcedBytes = bytes; }
    // The line went away by itself (unplugged, hung up) for this reason: the instrument gives
    // an armed download up and is back at its console speed when the line comes again, so the
    // next Connect must speak at that speed.
    void lineLost(const QString& reason = QString());
    // A step of the responder's failed (the receive could not start): the download's outcome.
    void stepFailed(ProcedureOutcome::Kind kind, const QString& why);
    // The instrument is back at its console speed and has had our carriage return: the
    // download is over, and finished() says how.
    void backAtConsole();
    // The line to the download's settings (115200 baud, no flow control), shown.
    void toDownloadSettings();
    // The line back to the instrument's console speed, shown.
    void toConsoleSettings();

public slots:
    // User actions; a failure each leaves unhandled is shown once and the program goes on.
    // Transfer Data: names the file, arms the download and asks the instrument for its data.
    void transferData();
    // The SettingsForXModem tool: the line to the download setting, by hand.
    void downloadSettingsByHand();
    // The XModemDataTransfer tool: the line to the download setting on Com1, shown in a
    // message; then a receive into the file the user names (the dialog's cancel does nothing).
    void receiveFileByHand();

signals:
    // Transfer Data ended: refused or cancelled before the instrument was asked, the line
    // lost while armed, or the instrument back at its console speed after the transfer.
    void finished(const ProcedureOutcome& outcome);

private:
    void showLineSettings();
    void refuse(ProcedureOutcome::Kind kind, const QString& why);
    void received(bool ok, const QString& message);

    TerminalEngine& m_terminal;
    CommPort& m_port;
    CommandSender& m_sender;
    Prompter& m_prompter;
    SessionView& m_view;
    bool m_armed = false;
    bool m_begun = false; // the line went to the download's speed for the armed download
    QString m_file;
    std::optional<qint64> m_announcedBytes; // by the instrument's question, for the receive
    // How the receive of the armed download ended; nothing while none ended.
    std::optional<ProcedureOutcome> m_received;
};
