#pragma once

#include "JobRequest.h"
#include "Prompter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdio>

class CliPrompter;
class JobView;
class Session;
class SpeedSearch;
class XmodemTransfer;

// Runs one job of the command line on a session without a window: connects as Connect does,
// waits for the instrument's prompt, then runs the window's own procedure (Transfer Data,
// Transmit Text File, Save Text Data) and watches it to its end. A download ends once the
// instrument is back at its console speed, also after a failure, so that the instrument is
// left where the next session expects it.
class CommandLineJob : public QObject {
    Q_OBJECT
public:
    // Nothing may have been told to the prompter or the view yet: the job listens to both.
    CommandLineJob(Session& session, CliPrompter& prompter, JobView& view,
                   const JobRequest& request, std::FILE* out, std::FILE* err, bool errIsTerminal);

    // Runs the job to its end and closes the line; the process's exit status (0 or 1).
    int run();
    // The user wants the job stopped (Ctrl+C): a download cancels the sender and still waits
    // for the instrument to go back to 9600 baud; a command list stops after its command.
    void stop();

    // Why the job's FILE cannot be written, or exists without --force; empty when it can.
    static QString targetRefusal(const JobRequest& request);

private:
    enum class Phase { Starting, Searching, Connecting, Waiting, Running, Done };

    bool findSpeed();
    void garbled(const QString& why);
    void heard(const QByteArray& bytes);
    void told(const QString& text, Prompter::Icon icon);
    void begin();
    void transferStarted(XmodemTransfer* transfer);
    void transferFinished(bool ok, const QString& message);
    void silence();
    void settle();
    bool promptAfterSwitch() const;
    void fail(const QString& why);
    void end(int status);
    void showProgress();
    void say(const QString& line);
    void restartSilence();
    QString where() const; // "/dev/ttyUSB0 (COM1)"
    QString summary() const;

    Session& m_session;
    CliPrompter& m_prompter;
    JobView& m_view;
    JobRequest m_request;
    std::FILE* m_out;
    std::FILE* m_err;
    bool m_errIsTerminal;

    Phase m_phase = Phase::Starting;
    QString m_failure; // the first reason the job failed
    QString m_sendOutcome;
    QByteArray m_heard; // while waiting for the first prompt
    // What the instrument said since it announced 9600 baud; its prompt there ends a download.
    QByteArray m_afterSwitch;
    bool m_awaitingPrompt = false;
    bool m_snoozed = false; // the instrument said it went to sleep
    qint64 m_dumped = 0;
    QPointer<XmodemTransfer> m_transfer;
    SpeedSearch* m_search = nullptr; // while --line auto searches
    bool m_transferEnded = false;
    qint64 m_transferMs = 0;
    qint64 m_blocks = 0;
    bool m_barShown = false;
    QTimer m_silence;
    QTimer m_quiet; // the instrument has finished answering the connect sequence
    QTimer m_progress;
    QElapsedTimer m_running; // since the procedure began
    QEventLoop m_loop;
};
