#pragma once

#include "AnswerWait.h"
#include "ProcedureOutcome.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class CommandSender;
class Download;
class Prompter;
class SessionView;
class TerminalEngine;

// Transmit Text File: sends a prepared list of commands to the instrument, one at a time
// through the paced sender. The next command goes when the instrument has answered and the
// line has then been quiet for a moment (AnswerWait), or after that moment when nothing comes
// back, and at the latest after a few seconds; progress shows in the Status panel and the
// outcome as a line on the screen.
class TextFileSender : public QObject {
    Q_OBJECT
public:
    static constexpr int QuietMs = int(AnswerWait::QuietMs);
    static constexpr int LongestWaitMs = 10000;
    static inline const QString DialogTitle = QStringLiteral("Transmit Text File");
    static inline const QString DialogFilter =
        QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    static inline const QString WhileArmed =
        QStringLiteral("A download is waiting for the instrument: a command list cannot be sent "
                       "until it has ended.");

    // Progress shows in the view's Status panel.
    TextFileSender(TerminalEngine& terminal, CommandSender& sender, const Download& download,
                   Prompter& prompter, SessionView& view);

    bool running() const { return m_running; }
    // Shorter waits, for tests.
    void setWaits(int quietMs, int longestMs) {
        m_quietMs = quietMs;
        m_longestMs = longestMs;
    }

public slots:
    // The menu item: asks for a file and sends it; while sending, it stops after the current
    // command instead. A user action: a failure is shown once and the program goes on.
    void transmit();
    // Stops after the command being sent (Escape).
    void stop();
    // Sends the commands of this file, after the checks that transmit() makes. Refused while a
    // download is armed or running: the commands would answer the instrument's questions.
    void send(const QString& path);

signals:
    // The list is over, or was refused: done with the line on the screen, or failed with
    // where it stopped and why; a refused list with what was told.
    void finished(const ProcedureOutcome& outcome);

private:
    void sendNext();
    bool downloadUnderWay() const;
    bool refusedWhileArmed();
    void finish(ProcedureOutcome::Kind kind, const QString& why);

    TerminalEngine& m_terminal;
    CommandSender& m_sender;
    const Download& m_download;
    Prompter& m_prompter;
    SessionView& m_view;

    bool m_running = false;
    bool m_stopAsked = false;
    QString m_fileName;
    QStringList m_commands;
    int m_sent = 0;
    AnswerWait m_answer; // to the last command
    QTimer m_pausing;    // another command is on its way: ours waits for it
    int m_quietMs = QuietMs;
    int m_longestMs = LongestWaitMs;
};
