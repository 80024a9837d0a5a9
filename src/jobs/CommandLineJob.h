#pragma once

#include "AnswerRule.h"
#include "JobOutput.h"
#include "JobRequest.h"
#include "JobTally.h"
#include "ProcedureOutcome.h"
#include "Prompter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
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
    // The user wants the job stopped (Ctrl+C): a download is left at the instrument's console
    // (the sender cancelled, followed back to 9600 baud, or its question declined); a command
    // list stops after its command.
    void stop();
    // Asked again: nothing waits any more; the last line names where the blocks that came are.
    void stopNow();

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
    void startAnswerRule();
    void answerWaitOver();
    void begin();
    void transferStarted(XmodemTransfer* transfer);
    void transferFinished(bool ok, const QString& message);
    bool downloadAsked(); // Transfer Data has armed the download, now or before
    void downloadFinished(const ProcedureOutcome& outcome);
    void textJobFinished(JobRequest::Kind kind, const ProcedureOutcome& outcome);
    void lineChanged(bool open, const QString& lostReason);
    void silence();
    // The session closes: what is still to go leaves, a download is left, then the line closes.
    void closeSession();
    void failToOpen(); // the reason the session gave, or a plain one
    void fail(const QString& why);
    void end(int status);
    void showProgress();
    void restartSilence();
    QString where() const; // "/dev/ttyUSB0 (COM1)"

    Session& m_session;
    CliPrompter& m_prompter;
    JobView& m_view;
    JobRequest m_request;
    JobOutput m_output;

    Phase m_phase = Phase::Starting;
    QString m_failure;     // the first reason the job failed
    QString m_openFailure; // why the line did not open, as the session told it
    QString m_sendOutcome; // how a command list ended, as it said
    bool m_stopAsked = false;
    bool m_stopNow = false;
    bool m_woken = false;         // the wake sequence went out
    bool m_downloadArmed = false; // Transfer Data asked the instrument for its data
    bool m_answerCounts = false;  // while Closing: from our carriage return on
    AnswerRule m_answer{{}};
    QElapsedTimer m_clock;
    QTimer m_answerTimer;
    JobTally m_tally;
    SpeedSearch* m_search = nullptr; // while --line auto searches
    QTimer m_silence;
    QTimer m_progress;
    QEventLoop m_loop;
};
