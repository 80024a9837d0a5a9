#pragma once

#include "ProcedureOutcome.h"

#include <QObject>
#include <QString>

class CommandSender;
class Download;
class Prompter;
class SessionView;
class TerminalEngine;

// Capture of the session text into a file: Open Log File, Close Log File, Save Text Data and
// the text dump it starts. Writing the file is the terminal's; this decides when,
// into which file, and what the window shows meanwhile.
class CaptureControl : public QObject {
    Q_OBJECT
public:
    CaptureControl(TerminalEngine& terminal, CommandSender& sender, const Download& download,
                   Prompter& prompter, SessionView& view);

    static inline const QString DialogTitle = QStringLiteral("Save Sensor Data to File");
    static inline const QString DialogFilter =
        QStringLiteral("Log Files (*.DAT)|*.dat|All Files (*.*)|*.*");
    static inline const QString DialogFileName = QStringLiteral("data.DAT");

    // Whether a capture is shown as running (false after a refused start, a cancelled
    // replace question, a close or a write failure).
    bool capturing() const { return m_capturing; }
    // The current capture file, or the last one after a close.
    QString path() const { return m_path; }
    // A text dump is being captured.
    bool textDumpActive() const { return m_textDumpActive; }

public slots:
    // User actions; a failure each leaves unhandled is shown once and the program goes on.
    // Asks for the file, settles an existing one, starts the capture.
    void openLogFile();
    // Stops the capture and tells the user where the data went. Ends a text dump too, so a
    // later "OK" from the instrument cannot close a capture the user opened afterwards.
    void closeLogFile();
    // Opens a capture and asks the instrument for its text dump.
    void saveTextData();

public:
    // The instrument said "OK": a text dump that runs is over, and its capture is closed.
    void endTextDump();
    // The line was lost: a text dump cannot go on, and its file is the instrument's data, so
    // nothing of the program's own (the notes of the loss and the return) may go into it. A
    // dump ends here, and the user is told how much the file holds; a log opened by hand goes
    // on, also one that a dump was written into (its dialog cancelled).
    void lineLost(const QString& reason);
    // The terminal could not write the file (e.g. the disk is full) and stopped the capture:
    // the window must not go on showing a capture, and the user must know the file is short.
    void captureFailed(const QString& message);

signals:
    // A capture ended (closed, or stopped by a write failure), or a text dump could not start:
    // how, with the text the user is shown.
    void finished(const ProcedureOutcome& outcome);

private:
    void chooseAndStart();
    void refuse(const QString& why);
    void stop();
    void startTextDump();
    bool startCapture(const QString& path);

    TerminalEngine& m_terminal;
    CommandSender& m_sender;
    const Download& m_download;
    Prompter& m_prompter;
    SessionView& m_view;
    QString m_path;
    bool m_capturing = false;
    bool m_textDumpActive = false;
    QString m_refusal;          // why the last start was refused, as told
    int m_starts = 0;           // captures started, to tell a dump's own file from the user's log
    bool m_dumpIntoLog = false; // the running dump goes into a log the user opened by hand
};
