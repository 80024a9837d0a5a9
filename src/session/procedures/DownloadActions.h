#pragma once

#include <QObject>
#include <QString>
#include <optional>

class CommPort;
class Download;
class Prompter;
class SessionView;
class TerminalEngine;

// The binary download on the user's side: Transfer Data names the file, settles an existing one
// and hands the download to its owner, which asks the instrument for its data; the two XMODEM
// toolbar tools work the line by hand.
class DownloadActions : public QObject {
    Q_OBJECT
public:
    DownloadActions(TerminalEngine& terminal, CommPort& port, Download& download,
                    Prompter& prompter, SessionView& view);

    static inline const QString DialogTitle = QStringLiteral("Save Sensor Data to File");
    static inline const QString DialogFilter =
        QStringLiteral("Log Files (*.DATX)|*.datX|All Files (*.*)|*.*");
    static inline const QString DialogFileName = QStringLiteral("data.DATX");
    // The XModemDataTransfer tool's own save dialog.
    static inline const QString ReceiveTitle = QStringLiteral("Receive a File by XMODEM-1K");
    static inline const QString ReceiveFilter =
        QStringLiteral("Data files (*.DATX)|*.DATX|All files (*)|*");

public slots:
    // User actions; a failure each leaves unhandled is shown once and the program goes on.
    // Transfer Data: names the file (an existing one only when the user agrees to replace it
    // once the download is complete), then the download asks the instrument for its data.
    void transferData();
    // The SettingsForXModem tool: the line to the download setting, by hand.
    void downloadSettingsByHand();
    // The XModemDataTransfer tool: the line to the download setting on Com1, shown in a
    // message; then a receive into the file the user names (the dialog's cancel does nothing).
    void receiveFileByHand();

private:
    // The file chosen, settled; nothing when the user cancelled or it is refused (then told).
    std::optional<QString> chooseTarget();
    void refuse(const QString& why);
    void toDownloadSettings();

    TerminalEngine& m_terminal;
    CommPort& m_port;
    Download& m_download;
    Prompter& m_prompter;
    SessionView& m_view;
};
