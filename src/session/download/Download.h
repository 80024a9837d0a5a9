#pragma once

#include "ProcedureOutcome.h"
#include "ZorvPrompts.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class CommandSender;
class Prompter;
class SessionView;
class TerminalEngine;

// A binary download, from READ.DATA to the instrument back at its console speed: the one owner
// of its state. The instrument's prompts drive it; everything else asks it. The line goes back
// to the console speed here and nowhere else. However a download that the instrument has begun
// is left (the user's cancel, a loss, Exit, a stop signal), it is ended on the instrument too:
// the instrument runs on its own battery and would otherwise go on sending at the download's
// speed, deaf to its console, for minutes.
class Download : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,
        Asking,    // READ.DATA is going out
        Armed,     // READ.DATA went out: the instrument's questions are answered "Y"
        AtSpeed,   // the line went to the download's speed for it; the receive has not begun
        Receiving, // the XMODEM receive runs
        Received,  // the receive ended, done or failed; the instrument is not back yet
        Declining, // given up once READ.DATA had gone out: the next question is answered "N"
        Cut,       // the line was lost after the instrument had begun: to be ended at the return
        Ending,    // being ended on the instrument: cancelled at the download's speed, followed
                   // back to its console speed
    };

    // Nothing heard for this long after the cancel: the instrument is not sending (any more).
    static constexpr int QuietMs = 2000;
    // The longest the line stays at the download's speed for the cancel, whatever comes.
    static constexpr int LongestMs = 15000;
    // How long a download given up waits for the instrument's next question, to decline it.
    static constexpr int DeclineMs = 30000;

    Download(TerminalEngine& terminal, CommandSender& sender, Prompter& prompter,
             SessionView& view);

    State state() const { return m_state; }
    // The instrument's questions are answered and its prompts followed: from Transfer Data
    // until the instrument is back at its console speed.
    bool armed() const;
    // Transfer Data asked the instrument, which has not begun yet: the download may be given
    // up without anything to end on the instrument.
    bool waitingForInstrument() const {
        return m_state == State::Asking || m_state == State::Armed;
    }
    // The line belongs to a download (or to a receive by hand): nothing else may be sent, and
    // its settings may not change.
    bool underWay() const;
    // Why other work waits while underWay(), as the user is told it.
    QString busyText() const;
    // The file chosen for the download.
    QString file() const { return m_file; }
    // The size the instrument announced, when it said one.
    std::optional<qint64> announcedBytes() const { return m_announcedBytes; }
    // The line is at the instrument's console speed (again), as far as this download goes.
    bool lineAtConsole() const;
    // Shorter waits, for tests.
    void setWaits(int quietMs, int longestMs, int declineMs = DeclineMs);

    // Transfer Data's last step, the target settled: asks the instrument for its data.
    void start(const QString& file);
    // Transfer Data ended before the instrument was asked (refused, cancelled): told as every
    // end of a download is.
    void notStarted(const ProcedureOutcome& outcome) { emit finished(outcome); }
    // The user gives up a download the instrument has not begun (Properties): READ.DATA that
    // has not gone out stays unsent; once it has, the instrument's next question is answered
    // "N". Nothing while the download runs.
    void giveUp();
    // Leaves the download (Disconnect, Exit, a stop signal): given up, or ended on the
    // instrument and followed back to its console speed, each within its bounds; then `then`
    // runs (at once when there is nothing to leave).
    void windDown(std::function<void()> then);
    // Whether windDown() would have anything to do.
    bool needsWindingDown() const;
    // A receive that must end at once (the program ends now): what came is kept.
    void abandon();
    // After windDown() or abandon() left a download the instrument had begun: how its receive
    // ended and where its blocks are, as the user is told it; empty otherwise.
    QString leftBehind() const;

    // A prompt of the download's dialogue, with the received line that it ends.
    void prompt(ZorvProtocol::Prompt prompt, const QString& line);

    // The line went away by itself for this reason.
    void lineLost(const QString& reason);
    // The line is back after a loss: a download that the loss cut off is ended first, then
    // `greet` runs; at once when none was cut off.
    void lineBack(std::function<void()> greet);
    // The line was opened or closed by other means than a return: what a loss left is
    // forgotten, and a download waiting for the instrument to come back is over.
    void lineClosedOrOpened();
    // The user set the line by hand (Properties): a receive that ended without the instrument
    // saying it went back is over, and the line is the user's.
    void lineTakenByUser();
    // The terminal's receive ended, and how; one by hand is not this download's.
    void receiveFinished(bool ok, const QString& message);
    // Bytes for the screen came: while the instrument is followed back, it is still talking.
    void heard();

signals:
    // Transfer Data ended: given up, the line lost, the instrument back at its console speed
    // after the receive (how the receive went), or a download taken over by the user.
    void finished(const ProcedureOutcome& outcome);
    void stateChanged(Download::State state);

private:
    void setState(State state);
    void answer(const QString& text);
    void toDownloadSettings();
    void toConsoleSettings();
    void showLineSettings();
    void startReceive();
    void backAtConsole();
    void decline(ZorvProtocol::Prompt prompt);
    void endOnInstrument();
    void followBack();
    void waitOver();
    void endingDone(bool instrumentSaidBack);
    void stopWaiting();
    void settled();
    void emitFinished(const ProcedureOutcome& outcome);
    ProcedureOutcome receiveOutcome() const;

    TerminalEngine& m_terminal;
    CommandSender& m_sender;
    Prompter& m_prompter;
    SessionView& m_view;

    State m_state = State::Idle;
    QString m_file;
    std::optional<qint64> m_announcedBytes;
    // How the receive of this download ended; nothing while none ended.
    std::optional<ProcedureOutcome> m_received;
    bool m_outcomeTold = true;   // finished() was emitted for this download
    bool m_declinedFast = false; // "N" went to the question of the speed: its sender may start
    bool m_lineAtConsole = true;
    bool m_left = false; // windDown() or abandon() left a download the instrument had begun

    // While ending or winding down: the quiet after the last byte, and the longest wait.
    QTimer m_quiet;
    QTimer m_longest;
    QTimer m_declineTimer;
    int m_quietMs = QuietMs;
    int m_longestMs = LongestMs;
    int m_declineMs = DeclineMs;
    std::function<void()> m_greet; // after an ending at the line's return
    std::function<void()> m_then;  // once wound down
};
