#include "CommandLineJob.h"

#include "CliPrompter.h"
#include "CommPort.h"
#include "FailureReport.h"
#include "JobProgress.h"
#include "JobSetUp.h"
#include "JobView.h"
#include "Session.h"
#include "SpeedSearch.h"
#include "XmodemTransfer.h"
#include "ZorvCommands.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString oneLine(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
}

// A cause as the line tells it ("The connection to … was lost: …") as a line of its own.
QString sentence(const QString& text) {
    const QString line = oneLine(text);
    return line.endsWith(QLatin1Char('.')) ? line : line + QLatin1Char('.');
}
} // namespace

CommandLineJob::CommandLineJob(Session& session, CliPrompter& prompter, JobView& view,
                               const JobRequest& request, std::FILE* out, std::FILE* err,
                               bool errIsTerminal)
    : m_session(session), m_prompter(prompter), m_view(view), m_request(request), m_out(out),
      m_output(err, errIsTerminal, request.quiet) {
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
    connect(&m_session.download(), &DownloadActions::finished, this,
            &CommandLineJob::downloadFinished);
    connect(&m_session.capture(), &CaptureControl::finished, this, &CommandLineJob::dumpFinished);
    connect(&m_session.garbleWatch(), &GarbleWatch::garbled, this, &CommandLineJob::garbled);
    connect(&m_session.textSender(), &TextFileSender::finished, this,
            &CommandLineJob::sendFinished);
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
            m_session.exit();
            return 1;
        }
    } else {
        // What answers the connect sequence counts from its first carriage return.
        startAnswerWait();
        m_session.toggleConnection();
    }
    if (!m_session.terminal().isOpen()) {
        fail(m_openFailure.isEmpty() ? QStringLiteral("Cannot open %1.").arg(where())
                                     : m_openFailure);
        end(1);
        return 1;
    }
    if (m_phase == Phase::Connecting) { // nothing ended it while connecting
        m_phase = Phase::Waiting;
        answerWaitOver(); // or the time it has still to wait
        const int status = m_phase == Phase::Done ? (m_failure.isEmpty() ? 0 : 1) : m_loop.exec();
        m_session.exit(); // what is still to go leaves, then the line closes
        return status;
    }
    m_session.exit();
    return m_failure.isEmpty() ? 0 : 1;
}

void CommandLineJob::stop() {
    if (m_phase == Phase::Done)
        return;
    fail(QStringLiteral("Stopped by the user."));
    m_stopAsked = true;
    if (m_search)
        m_search->cancel();
    TerminalEngine& t = m_session.terminal();
    if (m_phase == Phase::Running && t.receiving()) {
        t.cancelReceive();
    } else if (m_phase == Phase::Running && m_session.textSender().running()) {
        m_session.textSender().stop();
    } else if ((m_phase == Phase::Running && downloadAsked()) || m_phase == Phase::Closing) {
        // The instrument is in its download dialogue: its receive is cancelled once it begins,
        // and the job ends when the instrument is back at its console speed.
    } else {
        end(1);
    }
}

// --line auto: the line opens without a word, the search finds its speed, and the instrument is
// greeted there as Connect greets it.
bool CommandLineJob::findSpeed() {
    m_phase = Phase::Searching;
    m_session.openLine();
    if (!m_session.terminal().isOpen()) {
        fail(m_openFailure.isEmpty() ? QStringLiteral("Cannot open %1.").arg(where())
                                     : m_openFailure);
        return false;
    }
    SpeedSearch search(m_session.terminal());
    m_search = &search;
    const SpeedSearch::Outcome outcome =
        search.run(*LineSettings::parse(ZorvProtocol::NormalSettings));
    m_search = nullptr;
    if (outcome != SpeedSearch::Outcome::Found) {
        fail(search.failure(outcome, where()));
        return false;
    }
    m_output.say(QStringLiteral("The instrument on %1 answers at %2.")
                     .arg(where(), search.found()->toString()));
    m_phase = Phase::Connecting;
    startAnswerWait();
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
        const QByteArray text = m_lf.feed(bytes);
        std::fwrite(text.constData(), 1, size_t(text.size()), m_out);
        std::fflush(m_out);
    } else if (m_request.kind == JobRequest::Kind::Dump) {
        m_dumped += bytes.size();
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
        fail(QStringLiteral("The instrument on %1 is asleep (SNOOZING): run the job again with "
                            "--wake to wake it.")
                 .arg(where()));
        end(1);
        return;
    }
    m_woken = true;
    m_output.say(QStringLiteral("The instrument was asleep (SNOOZING): waking it."));
    if (const auto failure = failureOf([&] { m_session.wake(); }))
        return fail(*failure), end(1);
    if (m_phase == Phase::Waiting || m_phase == Phase::Connecting)
        startAnswerWait();
}

void CommandLineJob::startAnswerWait() {
    m_answer = AnswerWait({AnswerWait::QuietMs, JobRequest::AnswerTimeoutSeconds * 1000,
                           JobRequest::ReadyTimeoutSeconds * 1000});
    m_answer.start(m_clock.elapsed());
    if (m_phase == Phase::Waiting || (m_phase == Phase::Closing && m_answerCounts))
        m_answerTimer.start(int(m_answer.nextChangeMs(m_clock.elapsed())));
}

void CommandLineJob::answerWaitOver() {
    if (m_phase != Phase::Waiting && m_phase != Phase::Closing)
        return;
    const qint64 now = m_clock.elapsed();
    const QString s = QString::number(JobRequest::AnswerTimeoutSeconds);
    const QString settings = m_session.terminal().lineSettings().toString();
    switch (m_answer.state(now)) {
    case AnswerWait::State::Waiting:
        m_answerTimer.start(int(m_answer.nextChangeMs(now)));
        return;
    case AnswerWait::State::Answered:
        if (m_phase == Phase::Waiting)
            return begin();
        return end(m_failure.isEmpty() ? 0 : 1); // back in step at the console speed
    case AnswerWait::State::Silent:
        if (m_phase == Phase::Waiting && m_request.wake && !m_woken)
            return asleep(); // asleep since before we came: only the wake sequence reaches it
        if (m_phase == Phase::Closing)
            fail(QStringLiteral("The instrument did not answer at %1 after the download "
                                "within %2 seconds; the data is in %3.")
                     .arg(settings, s, QDir::toNativeSeparators(m_request.file)));
        else
            fail(QStringLiteral("No answer from the instrument on %1 at %2 within %3 seconds.%4")
                     .arg(where(), settings, s,
                          m_request.wake ? QString()
                                         : QStringLiteral(" If it is asleep, --wake wakes it.")));
        return end(1);
    case AnswerWait::State::Endless:
        fail(QStringLiteral("The instrument on %1 did not become ready within %2 seconds: it "
                            "kept sending without a pause.")
                 .arg(where())
                 .arg(JobRequest::ReadyTimeoutSeconds));
        return end(1);
    }
}

void CommandLineJob::begin() {
    if (m_phase != Phase::Waiting)
        return;
    m_phase = Phase::Running;
    m_answerTimer.stop();
    m_running.start();
    restartSilence();
    if (!m_request.quiet && m_request.kind != JobRequest::Kind::Send)
        m_progress.start();
    switch (m_request.kind) {
    case JobRequest::Kind::Download:
        m_session.download().transferData(); // a refusal ends the job through its outcome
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
    m_transfer = transfer;
    m_silence.stop(); // the receive has time-outs of its own, and ends by itself
    if (m_stopAsked)  // stopped before it began: the instrument's sender is cancelled at once
        m_session.terminal().cancelReceive();
}

void CommandLineJob::transferFinished(bool ok, const QString& message) {
    m_transferEnded = true;
    if (m_transfer) {
        m_transferMs = m_transfer->elapsedMs();
        m_blocks = m_transfer->progress().blocks;
    }
    if (!ok && m_blocks > 0) // the blocks that came are kept: the message says where
        m_transferFailure = sentence(message);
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
    if (!m_downloadArmed || outcome.kind == ProcedureOutcome::Kind::LostLine) {
        // Refused before the instrument was asked, or the line is gone: nothing to wait for.
        end(1);
        return;
    }
    const QString settings = m_session.terminal().lineSettings().toString();
    if (settings != ZorvProtocol::NormalSettings) {
        fail(QStringLiteral("The line stayed at %1.").arg(settings));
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
            startAnswerWait();
        },
        Qt::QueuedConnection);
}

void CommandLineJob::dumpFinished(const ProcedureOutcome& outcome) {
    if (m_phase != Phase::Running || m_request.kind != JobRequest::Kind::Dump)
        return;
    if (!outcome.ok())
        fail(oneLine(outcome.reason));
    end(m_failure.isEmpty() ? 0 : 1);
}

void CommandLineJob::sendFinished(const ProcedureOutcome& outcome) {
    if (m_phase != Phase::Running || m_request.kind != JobRequest::Kind::Send)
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
    fail(lostReason.isEmpty() ? QStringLiteral("The line to %1 was closed.").arg(where())
                              : sentence(lostReason));
    end(1);
}

void CommandLineJob::silence() {
    if (m_phase != Phase::Running)
        return;
    const QString s = QString::number(JobRequest::AnswerTimeoutSeconds);
    if (m_request.kind == JobRequest::Kind::Download && m_transferEnded)
        fail(QStringLiteral("The data is in %1, but the instrument did not say that it went "
                            "back to 9600 baud within %2 seconds.")
                 .arg(QDir::toNativeSeparators(m_request.file), s));
    else
        fail(QStringLiteral("No answer from the instrument on %1 at %2 within %3 seconds.")
                 .arg(where(), m_session.terminal().lineSettings().toString(), s));
    end(1);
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
    if (m_request.kind == JobRequest::Kind::Send) {
        const QByteArray rest = m_lf.finish();
        std::fwrite(rest.constData(), 1, size_t(rest.size()), m_out);
        std::fflush(m_out);
    }
    // Whatever ended the job (the user, a lost line), where the data that came is is told.
    if (!m_transferFailure.isEmpty() && !m_failure.contains(m_transferFailure))
        m_failure = m_failure.isEmpty() ? m_transferFailure
                                        : m_failure + QLatin1Char(' ') + m_transferFailure;
    if (status != 0)
        m_output.sayAlways(m_failure.isEmpty() ? QStringLiteral("The job failed.") : m_failure);
    else if (wasRunning)
        m_output.say(summary());
    m_loop.exit(status);
}

QString CommandLineJob::summary() const {
    const QString file = QDir::toNativeSeparators(m_request.file);
    switch (m_request.kind) {
    case JobRequest::Kind::Download:
        return QStringLiteral("%1 bytes into %2 in %3 s, %4 blocks; the line is back at 9600 "
                              "baud.")
            .arg(QFileInfo(m_request.file).size())
            .arg(file)
            .arg(double(m_transferMs) / 1000.0, 0, 'f', 2)
            .arg(m_blocks);
    case JobRequest::Kind::Dump:
        return QStringLiteral("%1 bytes of text into %2.")
            .arg(QFileInfo(m_request.file).size())
            .arg(file);
    case JobRequest::Kind::Send:
        return m_sendOutcome;
    case JobRequest::Kind::None:
        break;
    }
    return QString();
}

void CommandLineJob::showProgress() {
    JobProgress::Figures f;
    if (m_request.kind == JobRequest::Kind::Download) {
        if (!m_transfer)
            return;
        f.bytes = m_transfer->progress().bytes;
        f.blocks = m_transfer->progress().blocks;
        f.total = m_session.download().announcedBytes().value_or(-1);
        f.elapsedMs = m_transfer->elapsedMs();
    } else {
        f.bytes = m_dumped;
        f.elapsedMs = m_running.elapsed();
    }
    m_output.progress(f);
}

void CommandLineJob::restartSilence() {
    if (!m_session.terminal().receiving())
        m_silence.start();
}

QString CommandLineJob::where() const {
    const CommPort& port = m_session.port();
    return QStringLiteral("%1 (%2)").arg(port.device(), port.name());
}
