#pragma once

#include "AnswerWait.h"
#include "JobOutput.h"
#include "JobRequest.h"
#include "LfLineEnds.h"
#include "ProcedureOutcome.h"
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
// waits until the instrument has answered the connect sequence, whatever it says, then runs
// the window's own procedure (Transfer Data, Transmit Text File, Save Text Data) and takes its
// outcome. A download ends once the instrument, back at its console speed, has answered our
// carriage return, also after a failure, so that it is left where the next session expects it.
class CommandLineJob : public QObject {
    Q_OBJECT
public:
    // How often the progress shows: a bar redrawn on a terminal, a line in a log.
    static constexpr int BarMs = 250;
    static constexpr int PlainLineMs = 5000;

    // Nothing may have been told to the prompter or the view yet: the job listens to both.
    CommandLineJob(Session& session, CliPrompter& prompter, JobView& view,
                   const JobRequest& request, std::FILE* out, std::FILE* err, bool errIsTerminal);

    // Runs the job to its end and closes the line; the process's exit status (0 or 1).
    int run();
    // The user wants the job stopped (Ctrl+C): a download cancels the sender and still waits
    // for the instrument to go back to 9600 baud; a command list stops after its command.
    void stop();

private:
    enum class Phase {
        Starting,
        Searching, // --line auto: for the speed the instrument speaks
        Connecting,
        Waiting, // for the instrument to answer the connect sequence
        Running, // the procedure
        Closing, // the download is over: for the instrument's answer at its console speed
        Done
    };

    bool findSpeed();
    void garbled(const QString& why);
    void heard(const QByteArray& bytes);
    void told(const QString& text, Prompter::Buttons buttons, Prompter::Icon icon);
    void asleep();
    void startAnswerWait();
    void answerWaitOver();
    void begin();
    void transferStarted(XmodemTransfer* transfer);
    void transferFinished(bool ok, const QString& message);
    bool downloadAsked(); // Transfer Data has armed the download, now or before
    void downloadFinished(const ProcedureOutcome& outcome);
    void dumpFinished(const ProcedureOutcome& outcome);
    void sendFinished(const ProcedureOutcome& outcome);
    void lineChanged(bool open, const QString& lostReason);
    void silence();
    void fail(const QString& why);
    void end(int status);
    void showProgress();
    void restartSilence();
    QString where() const; // "/dev/ttyUSB0 (COM1)"
    QString summary() const;

    Session& m_session;
    CliPrompter& m_prompter;
    JobView& m_view;
    JobRequest m_request;
    std::FILE* m_out;
    JobOutput m_output;

    Phase m_phase = Phase::Starting;
    QString m_failure;     // the first reason the job failed
    QString m_openFailure; // why the line did not open, as the session told it
    QString m_sendOutcome;
    bool m_stopAsked = false;
    bool m_woken = false;         // the wake sequence went out
    bool m_downloadArmed = false; // Transfer Data asked the instrument for its data
    bool m_answerCounts = false;  // while Closing: from our carriage return on
    AnswerWait m_answer{{}};
    QElapsedTimer m_clock;
    QTimer m_answerTimer;
    LfLineEnds m_lf;
    qint64 m_dumped = 0;
    QPointer<XmodemTransfer> m_transfer;
    SpeedSearch* m_search = nullptr; // while --line auto searches
    bool m_transferEnded = false;
    QString m_transferFailure; // how a receive that kept blocks failed, and where they are
    qint64 m_transferMs = 0;
    qint64 m_blocks = 0;
    QTimer m_silence;
    QTimer m_progress;
    QElapsedTimer m_running; // since the procedure began
    QEventLoop m_loop;
};
