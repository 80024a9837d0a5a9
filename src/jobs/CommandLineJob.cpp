#include "CommandLineJob.h"

#include "CliPrompter.h"
#include "FailureReport.h"
#include "JobMessages.h"
#include "JobProgress.h"
#include "JobSetUp.h"
#include "JobView.h"
#include "Session.h"
#include "SpeedSearch.h"
#include "ZorvCommands.h"

using JobMessages::oneLine;
using JobMessages::sentence;

CommandLineJob::CommandLineJob(Session& session, CliPrompter& prompter, JobView& view,
                               const JobRequest& request, std::FILE* out, std::FILE* err,
                               bool errIsTerminal)
    : m_session(session), m_prompter(prompter), m_view(view), m_request(request),
      m_output(out, err, errIsTerminal, request.quiet) {
    m_clock.start();
    m_silence.setSingleShot(true);
    m_silence.setInterval(JobRequest::AnswerTimeoutSeconds * 1000);
    m_answerTimer.setSingleShot(true);
    m_progress.setInterval(errIsTerminal ? BarMs : PlainLineMs);
    connect(&m_silence, &QTimer::timeout, this, &CommandLineJob::silence);
    connect(&m_answerTimer, &QTimer::timeout, this, &CommandLineJob::answerWaitOver);
    connect(&m_progress, &QTimer::timeout, this, &CommandLineJob::showProgress);

    m_prompter.setListener([this](const QString& text, Prompter::Buttons buttons,
                                  Prompter::Icon icon) { told(text, buttons, icon); });
    m_view.onStatus = [this](const QString& status) {
        if (m_phase == Phase::Running)
            m_output.say(status); // "Sending 3 of 12: STATUS"
    };
    m_view.onAsleep = [this] { asleep(); };

    TerminalEngine& t = m_session.terminal();
    t.setOpenAdvice(OpenFailure::Advice::CommandLine);
    // After the session's own handlers: the procedures have acted when these run.
    connect(&t, &TerminalEngine::received, this, &CommandLineJob::heard);
    connect(&t, &TerminalEngine::connectionChanged, this, &CommandLineJob::lineChanged);
    connect(&t, &TerminalEngine::receiveStarted, this, &CommandLineJob::transferStarted);
    connect(&t, &TerminalEngine::receiveFinished, this, &CommandLineJob::transferFinished);
    connect(&m_session.download(), &Download::finished, this, &CommandLineJob::downloadFinished);
    connect(&m_session.capture(), &CaptureControl::finished, this,
            [this](const ProcedureOutcome& o) { textJobFinished(JobRequest::Kind::Dump, o); });
    connect(&m_session.garbleWatch(), &GarbleWatch::garbled, this, &CommandLineJob::garbled);
    connect(&m_session.textSender(), &TextFileSender::finished, this,
            [this](const ProcedureOutcome& o) { textJobFinished(JobRequest::Kind::Send, o); });
}

int CommandLineJob::run() {
    if (const QString why = JobSetUp::targetRefusal(m_request); !why.isEmpty()) {
        fail(why);
        end(1);
        return 1;
    }
    m_session.startUp();
    JobSetUp::line(
        m_session.terminal(), m_prompter, m_request,
        [this](const QString& note) { m_output.say(note); }, where());
    m_phase = Phase::Connecting;
    if (m_request.findSpeed) {
        if (!findSpeed()) {
            end(1);
            closeSession();
            return 1;
        }
    } else {
        // What answers the connect sequence counts from its first carriage return.
        startAnswerRule();
        m_session.toggleConnection();
    }
    if (!m_session.terminal().isOpen()) {
        failToOpen();
        end(1);
        return 1;
    }
    if (m_phase == Phase::Connecting) { // nothing ended it while connecting
        m_phase = Phase::Waiting;
        answerWaitOver(); // or the time it has still to wait
        const int status = m_phase == Phase::Done ? (m_failure.isEmpty() ? 0 : 1) : m_loop.exec();
        closeSession();
        return status;
    }
    closeSession();
    return m_failure.isEmpty() ? 0 : 1;
}

void CommandLineJob::closeSession() {
    if (!m_stopNow)
        m_session.exit();
    if (m_session.ended())
        return;
    QEventLoop closing; // a download being left, within its bounds; a second stop ends it
    connect(&m_session, &Session::programEnded, &closing, &QEventLoop::quit);
    closing.exec();
}

void CommandLineJob::stop() {
    if (m_phase == Phase::Done)
        return;
    m_stopAsked = true;
    if (m_search)
        m_search->cancel();
    Download& download = m_session.download();
    if (m_tally.transferWhole()) {
        // The data is whole and in its file: only the instrument's way back was awaited.
        fail(JobMessages::stoppedAfterDownload(m_request.file));
        if (m_phase == Phase::Running && download.needsWindingDown())
            download.windDown({}); // the job ends with the download's outcome
        else
            end(1);
        return;
    }
    fail(JobMessages::stopped());
    if (m_phase == Phase::Running && m_session.textSender().running())
        m_session.textSender().stop();
    else if (m_phase == Phase::Running && download.needsWindingDown())
        download.windDown({}); // the job ends with the download's outcome
    else
        end(1);
}

void CommandLineJob::stopNow() {
    m_stopNow = true;
    if (m_phase != Phase::Done) {
        fail(JobMessages::stopped());
        m_session.download().abandon(); // what came is kept, and the last line names it
        end(1);
    }
    m_session.endNow();
}

// --line auto: the line opens without a word, the search finds its speed, and the instrument is
// greeted there as Connect greets it.
bool CommandLineJob::findSpeed() {
    m_phase = Phase::Searching;
    m_session.openLine();
    if (!m_session.terminal().isOpen()) {
        failToOpen();
        return false;
    }
    SpeedSearch search(m_session.terminal());
    m_search = &search;
    const SpeedSearch::Outcome outcome =
        search.run(*LineSettings::parse(ZorvProtocol::ConsoleSettings));
    m_search = nullptr;
    if (outcome != SpeedSearch::Outcome::Found) {
        fail(search.failure(outcome, where()));
        return false;
    }
    m_output.say(JobMessages::speedFound(where(), search.found()->toString()));
    m_phase = Phase::Connecting;
    startAnswerRule();
    m_session.greet();
    return true;
}

// The instrument answers, in garbage: waiting for it is no use, and the reason is the line's
// speed rather than silence.
void CommandLineJob::garbled(const QString& why) {
    if (m_phase == Phase::Searching) // the search judges each speed's answer itself
        return;
    fail(why);
    if (m_phase == Phase::Connecting || m_phase == Phase::Waiting)
        end(1);
}

void CommandLineJob::heard(const QByteArray& bytes) {
    switch (m_phase) {
    case Phase::Connecting:
    case Phase::Waiting:
        // Only the time counts: nothing that was said is kept.
        m_answer.heard(m_clock.elapsed());
        if (m_phase == Phase::Waiting)
            m_answerTimer.start(int(m_answer.nextChangeMs(m_clock.elapsed())));
        return;
    case Phase::Closing:
        if (m_answerCounts) {
            m_answer.heard(m_clock.elapsed());
            m_answerTimer.start(int(m_answer.nextChangeMs(m_clock.elapsed())));
        }
        return;
    case Phase::Running:
        break;
    case Phase::Starting:
    case Phase::Searching:
    case Phase::Done:
        return;
    }
    restartSilence();
    if (m_request.kind == JobRequest::Kind::Download) {
        downloadAsked();
    } else if (m_request.kind == JobRequest::Kind::Send) {
        m_output.answers(bytes);
    } else if (m_request.kind == JobRequest::Kind::Dump) {
        m_tally.dumped(bytes.size());
    }
}

void CommandLineJob::told(const QString& text, Prompter::Buttons buttons, Prompter::Icon icon) {
    const bool warning = icon == Prompter::Icon::Warning;
    if (m_phase == Phase::Starting && warning) // a stored setting refused: the job goes on
        m_output.say(QStringLiteral("warning: ") + oneLine(text));
    else if ((m_phase == Phase::Connecting || m_phase == Phase::Searching) && warning)
        m_openFailure = oneLine(text); // the reason, should the line not open
    else if (m_phase == Phase::Running && buttons == Prompter::Buttons::OkCancel)
        m_output.say(QStringLiteral("note: ") + oneLine(text)); // a line error: the job goes on
}

// The instrument said "SNOOZING": with --wake it is woken as the wake window does, and the job
// waits for it to answer again.
void CommandLineJob::asleep() {
    if (m_phase == Phase::Done)
        return;
    if (!m_request.wake || m_woken) {
        fail(JobMessages::asleep(where()));
        end(1);
        return;
    }
    m_woken = true;
    m_output.say(JobMessages::waking());
    if (const auto failure = failureOf([&] { m_session.wake(); }))
        return fail(*failure), end(1);
    if (m_phase == Phase::Waiting || m_phase == Phase::Connecting)
        startAnswerRule();
}

void CommandLineJob::startAnswerRule() {
    m_answer = AnswerRule({AnswerRule::QuietMs, JobRequest::AnswerTimeoutSeconds * 1000,
                           JobRequest::ReadyTimeoutSeconds * 1000});
    m_answer.start(m_clock.elapsed());
    if (m_phase == Phase::Waiting || (m_phase == Phase::Closing && m_answerCounts))
        m_answerTimer.start(int(m_answer.nextChangeMs(m_clock.elapsed())));
}

void CommandLineJob::answerWaitOver() {
    if (m_phase != Phase::Waiting && m_phase != Phase::Closing)
        return;
    const qint64 now = m_clock.elapsed();
    const QString settings = m_session.terminal().lineSettings().toString();
    switch (m_answer.state(now)) {
    case AnswerRule::State::Waiting:
        m_answerTimer.start(int(m_answer.nextChangeMs(now)));
        return;
    case AnswerRule::State::Answered:
        if (m_phase == Phase::Waiting)
            return begin();
        return end(m_failure.isEmpty() ? 0 : 1); // back in step at the console speed
    case AnswerRule::State::Silent:
        if (m_phase == Phase::Waiting && m_request.wake && !m_woken)
            return asleep(); // asleep since before we came: only the wake sequence reaches it
        if (m_phase == Phase::Closing)
            fail(JobMessages::noAnswerAfterDownload(settings, m_request.file));
        else
            fail(JobMessages::noAnswer(where(), settings, !m_request.wake));
        return end(1);
    case AnswerRule::State::Endless:
        fail(JobMessages::neverQuiet(where()));
        return end(1);
    }
}

void CommandLineJob::begin() {
    if (m_phase != Phase::Waiting)
        return;
    m_phase = Phase::Running;
    m_answerTimer.stop();
    m_tally.procedureStarted();
    restartSilence();
    if (!m_request.quiet && m_request.kind != JobRequest::Kind::Send)
        m_progress.start();
    switch (m_request.kind) {
    case JobRequest::Kind::Download:
        m_session.downloadActions().transferData(); // a refusal ends the job through its outcome
        downloadAsked();
        break;
    case JobRequest::Kind::Dump:
        m_session.capture().saveTextData();
        break;
    case JobRequest::Kind::Send:
        m_session.textSender().send(m_request.file);
        break;
    case JobRequest::Kind::None:
        end(1);
        break;
    }
}

void CommandLineJob::transferStarted(XmodemTransfer* transfer) {
    m_tally.transferStarted(transfer);
    m_silence.stop(); // the receive has time-outs of its own, and ends by itself
    if (m_stopAsked)  // stopped before it began: the instrument's sender is cancelled at once
        m_session.terminal().cancelReceive();
}

void CommandLineJob::transferFinished(bool ok, const QString& message) {
    m_tally.transferFinished(ok, sentence(message));
    showProgress();
    restartSilence(); // now the instrument must say that it goes back to 9600
}

bool CommandLineJob::downloadAsked() {
    if (m_session.download().armed())
        m_downloadArmed = true;
    return m_downloadArmed;
}

void CommandLineJob::downloadFinished(const ProcedureOutcome& outcome) {
    if (m_phase != Phase::Running)
        return;
    if (!outcome.ok())
        fail(sentence(outcome.reason));
    if (!m_downloadArmed || m_stopAsked || outcome.kind == ProcedureOutcome::Kind::LostLine) {
        // Refused before the instrument was asked, stopped, or the line is gone: nothing more
        // to wait for.
        end(1);
        return;
    }
    if (!m_session.download().lineAtConsole()) {
        fail(JobMessages::lineStayedAt(m_session.terminal().lineSettings().toString()));
        end(1);
        return;
    }
    // The instrument is back at 9600 and has had our carriage return: whatever it answers
    // shows that both ends are in step. The rest of what brought the news is not an answer.
    m_phase = Phase::Closing;
    m_silence.stop();
    m_answerCounts = false;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_phase != Phase::Closing)
                return;
            m_answerCounts = true;
            startAnswerRule();
        },
        Qt::QueuedConnection);
}

// A text dump or a command list has ended; what a list reports is also its summary.
void CommandLineJob::textJobFinished(JobRequest::Kind kind, const ProcedureOutcome& outcome) {
    if (m_phase != Phase::Running || m_request.kind != kind)
        return;
    m_sendOutcome = oneLine(outcome.reason);
    if (!outcome.ok())
        fail(m_sendOutcome);
    end(m_failure.isEmpty() ? 0 : 1);
}

// A job does not wait for a lost device to come back: that is the window's way.
void CommandLineJob::lineChanged(bool open, const QString& lostReason) {
    if (open || m_phase == Phase::Done || m_phase == Phase::Starting)
        return;
    if (m_phase == Phase::Connecting && lostReason.isEmpty())
        return; // a refused open: told by the open
    fail(lostReason.isEmpty() ? JobMessages::lineClosed(where()) : sentence(lostReason));
    end(1);
}

void CommandLineJob::silence() {
    if (m_phase != Phase::Running)
        return;
    if (m_request.kind == JobRequest::Kind::Download && m_tally.transferEnded())
        fail(JobMessages::noSwitchBack(m_request.file));
    else
        fail(JobMessages::noAnswer(where(), m_session.terminal().lineSettings().toString(), false));
    end(1);
}

void CommandLineJob::failToOpen() {
    fail(m_openFailure.isEmpty() ? QStringLiteral("Cannot open %1.").arg(where()) : m_openFailure);
}

void CommandLineJob::fail(const QString& why) {
    if (m_failure.isEmpty() && !why.isEmpty())
        m_failure = why;
}

void CommandLineJob::end(int status) {
    if (m_phase == Phase::Done)
        return;
    const bool wasRunning = m_phase == Phase::Running || m_phase == Phase::Closing;
    m_phase = Phase::Done;
    m_silence.stop();
    m_answerTimer.stop();
    m_progress.stop();
    TerminalEngine& t = m_session.terminal();
    if (t.receiving())
        t.cancelReceive();
    m_session.textSender().stop();
    if (!t.capturePath().isEmpty())
        t.stopCapture(); // a dump keeps what came
    if (m_request.kind == JobRequest::Kind::Send)
        m_output.answersEnd();
    // Whatever ended the job (the user, a lost line), where the data that came is is told.
    if (const QString& kept = m_tally.keptBlocksNote();
        !kept.isEmpty() && !m_failure.contains(kept))
        m_failure = m_failure.isEmpty() ? kept : m_failure + QLatin1Char(' ') + kept;
    if (status != 0)
        m_output.sayAlways(m_failure.isEmpty() ? QStringLiteral("The job failed.") : m_failure);
    else if (wasRunning)
        m_output.say(
            JobMessages::summary(m_request, m_tally.transferMs(), m_tally.blocks(), m_sendOutcome));
    m_loop.exit(status);
}

void CommandLineJob::showProgress() {
    const auto figures = m_tally.figures(m_request.kind == JobRequest::Kind::Download,
                                         m_session.download().announcedBytes().value_or(-1));
    if (figures)
        m_output.progress(*figures);
}

void CommandLineJob::restartSilence() {
    if (!m_session.terminal().receiving())
        m_silence.start();
}

QString CommandLineJob::where() const {
    return JobSetUp::where(m_session.port());
}
