#include "CommandLineJob.h"

#include "CliPrompter.h"
#include "CommPort.h"
#include "FileKind.h"
#include "JobProgress.h"
#include "JobView.h"
#include "Session.h"
#include "SpeedSearch.h"
#include "XmodemTransfer.h"
#include "ZorvCommands.h"
#include "ZorvPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
constexpr int QuietMs = 300;      // after the prompt: the instrument has said all
constexpr int BarMs = 250;        // a bar on a terminal
constexpr int PlainLineMs = 5000; // a line in a log
const QString Program = QStringLiteral("zorv-terminal");
// The instrument's word that the download is over and it is back at its console speed.
const QByteArray SwitchedBack = [] {
    for (const ZorvProtocol::PromptText& p : ZorvProtocol::Prompts)
        if (p.prompt == ZorvProtocol::Prompt::Back9600)
            return QByteArray(p.text);
    return QByteArray();
}();

QString oneLine(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
}
} // namespace

CommandLineJob::CommandLineJob(Session& session, CliPrompter& prompter, JobView& view,
                               const JobRequest& request, std::FILE* out, std::FILE* err,
                               bool errIsTerminal)
    : m_session(session), m_prompter(prompter), m_view(view), m_request(request), m_out(out),
      m_err(err), m_errIsTerminal(errIsTerminal) {
    m_silence.setSingleShot(true);
    m_silence.setInterval(JobRequest::AnswerTimeoutSeconds * 1000);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(QuietMs);
    m_progress.setInterval(errIsTerminal ? BarMs : PlainLineMs);
    connect(&m_silence, &QTimer::timeout, this, &CommandLineJob::silence);
    connect(&m_quiet, &QTimer::timeout, this, &CommandLineJob::begin);
    connect(&m_progress, &QTimer::timeout, this, &CommandLineJob::showProgress);

    m_prompter.setListener([this](const QString& text, Prompter::Icon icon) { told(text, icon); });
    m_view.onStatus = [this](const QString& status) {
        if (m_phase == Phase::Running)
            say(status); // "Sending 3 of 12: STATUS"
    };
    // The window would offer to wake it; waking means attention characters, which a job sends
    // to nobody unasked. The silence that follows ends the job and says why.
    m_view.onAsleep = [this] { m_snoozed = true; };

    TerminalEngine& t = m_session.terminal();
    // After the session's own handlers: the procedures have acted when these run.
    connect(&t, &TerminalEngine::received, this, &CommandLineJob::heard);
    connect(&t, &TerminalEngine::promptFound, this, &CommandLineJob::settle);
    connect(&t, &TerminalEngine::connectionChanged, this, &CommandLineJob::settle,
            Qt::QueuedConnection);
    connect(&t, &TerminalEngine::receiveStarted, this, &CommandLineJob::transferStarted);
    connect(&t, &TerminalEngine::receiveFinished, this, &CommandLineJob::transferFinished);
    connect(&m_session.garbleWatch(), &GarbleWatch::garbled, this, &CommandLineJob::garbled);
    connect(&m_session.textSender(), &TextFileSender::finished, this,
            [this](bool complete, const QString& outcome) {
                m_sendOutcome = outcome;
                if (!complete)
                    fail(outcome);
                end(complete && m_failure.isEmpty() ? 0 : 1);
            });
}

QString CommandLineJob::targetRefusal(const JobRequest& request) {
    if (request.kind != JobRequest::Kind::Download && request.kind != JobRequest::Kind::Dump)
        return QString();
    const QString shown = QDir::toNativeSeparators(request.file);
    if (const QString why = FileKind::refusal(FileKind::of(request.file), true); !why.isEmpty())
        return QStringLiteral("Cannot write %1: %2.").arg(shown, why);
    const QFileInfo info(request.file);
    if (info.exists() && !request.force)
        return QStringLiteral("%1 exists; give --force to replace it.").arg(shown);
    // Before the instrument is asked for anything: a file written beside it is what the job
    // will need.
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.zorv-terminal-XXXXXX"));
    if (!probe.open())
        return QStringLiteral("Cannot write into %1: %2.")
            .arg(QDir::toNativeSeparators(info.absolutePath()), probe.errorString());
    return QString();
}

int CommandLineJob::run() {
    if (const QString why = targetRefusal(m_request); !why.isEmpty()) {
        fail(why);
        end(1);
        return 1;
    }
    m_session.startUp();
    m_phase = Phase::Connecting;
    if (!m_request.findSpeed)
        m_session.toggleConnection();
    else if (!findSpeed()) {
        end(1);
        m_session.exit();
        return 1;
    }
    if (!m_session.terminal().isOpen()) {
        if (m_failure.isEmpty())
            fail(QStringLiteral("Cannot open %1.").arg(where()));
        end(1);
        return 1;
    }
    if (m_phase == Phase::Connecting) { // nothing ended it while connecting
        m_phase = Phase::Waiting;
        restartSilence();
        if (m_heard.contains(ZorvProtocol::ConsolePrompt))
            m_quiet.start();
        const int status = m_loop.exec();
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
    if (m_search)
        m_search->cancel();
    TerminalEngine& t = m_session.terminal();
    if (m_phase == Phase::Running && t.receiving()) {
        t.cancelReceive();
    } else if (m_phase == Phase::Running && m_session.textSender().running()) {
        m_session.textSender().stop();
    } else if (m_phase == Phase::Running && m_session.download().armed() && t.isOpen()) {
        restartSilence(); // the instrument's questions go unanswered no more: wait for 9600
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
        fail(QStringLiteral("Cannot open %1.").arg(where()));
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
    say(QStringLiteral("The instrument on %1 answers at %2.")
            .arg(where(), search.found()->toString()));
    m_phase = Phase::Connecting;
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
    if (m_phase == Phase::Done || m_phase == Phase::Searching)
        return;
    restartSilence();
    if (m_phase == Phase::Connecting || m_phase == Phase::Waiting) {
        m_heard += bytes;
        if (m_phase == Phase::Waiting && m_heard.contains(ZorvProtocol::ConsolePrompt))
            m_quiet.start(); // again at every byte: begins once the instrument is quiet
        return;
    }
    if (m_request.kind == JobRequest::Kind::Download) {
        m_afterSwitch += bytes;
        if (const qsizetype at = m_afterSwitch.lastIndexOf(SwitchedBack); at >= 0)
            m_afterSwitch.remove(0, at);
        else if (m_afterSwitch.size() > 4096)
            m_afterSwitch = m_afterSwitch.right(SwitchedBack.size());
        if (m_awaitingPrompt && promptAfterSwitch())
            end(0);
    } else if (m_request.kind == JobRequest::Kind::Send) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
        std::fflush(m_out);
    } else if (m_request.kind == JobRequest::Kind::Dump) {
        m_dumped += bytes.size();
    }
}

void CommandLineJob::told(const QString& text, Prompter::Icon icon) {
    if (m_phase == Phase::Done)
        return;
    if (icon == Prompter::Icon::Warning) {
        if (m_phase == Phase::Starting) // a stored setting that does not parse: the job goes on
            say(QStringLiteral("warning: ") + oneLine(text));
        else
            fail(oneLine(text));
        // Whatever failed, the session ends it its own way (the line closed, the capture
        // stopped); the job looks once the handler has returned.
        if (m_phase == Phase::Running)
            QMetaObject::invokeMethod(this, &CommandLineJob::settle, Qt::QueuedConnection);
        return;
    }
    if (icon == Prompter::Icon::None && m_phase == Phase::Running &&
        !text.startsWith(QStringLiteral("Data has been saved")) &&
        !text.contains(QStringLiteral("disconnected")))
        say(QStringLiteral("note: ") + oneLine(text)); // a line error: the job goes on
    if (icon == Prompter::Icon::Information && m_request.kind == JobRequest::Kind::Send)
        m_sendOutcome = oneLine(text); // a list that holds no commands
}

void CommandLineJob::begin() {
    if (m_phase != Phase::Waiting)
        return;
    m_phase = Phase::Running;
    m_running.start();
    restartSilence();
    if (!m_request.quiet && m_request.kind != JobRequest::Kind::Send)
        m_progress.start();
    switch (m_request.kind) {
    case JobRequest::Kind::Download:
        m_session.download().transferData();
        if (!m_session.download().armed())
            end(1);
        break;
    case JobRequest::Kind::Dump:
        m_session.capture().saveTextData();
        if (!m_session.capture().textDumpActive())
            end(1);
        break;
    case JobRequest::Kind::Send:
        m_session.textSender().send(m_request.file);
        if (!m_session.textSender().running() && m_phase != Phase::Done)
            end(m_failure.isEmpty() ? 0 : 1);
        break;
    case JobRequest::Kind::None:
        end(1);
        break;
    }
}

void CommandLineJob::transferStarted(XmodemTransfer* transfer) {
    m_transfer = transfer;
    m_silence.stop(); // the receive has time-outs of its own, and ends by itself
}

void CommandLineJob::transferFinished(bool ok, const QString& message) {
    m_transferEnded = true;
    if (m_transfer) {
        m_transferMs = m_transfer->elapsedMs();
        m_blocks = m_transfer->progress().blocks;
    }
    showProgress();
    if (!ok)
        fail(oneLine(message));
    restartSilence(); // now the instrument must say that it goes back to 9600
    settle();
}

void CommandLineJob::silence() {
    if (m_phase != Phase::Waiting && m_phase != Phase::Running)
        return;
    const QString s = QString::number(JobRequest::AnswerTimeoutSeconds);
    if (m_awaitingPrompt)
        fail(QStringLiteral("The instrument did not answer at 9600 baud after the download; the "
                            "data is in %1.")
                 .arg(QDir::toNativeSeparators(m_request.file)));
    else if (m_request.kind == JobRequest::Kind::Download && m_transferEnded)
        fail(QStringLiteral("The data is in %1, but the instrument did not say that it went "
                            "back to 9600 baud within %2 seconds.")
                 .arg(QDir::toNativeSeparators(m_request.file), s));
    else if (m_snoozed)
        fail(QStringLiteral("The instrument on %1 went to sleep (SNOOZING): wake it, then run the "
                            "job again.")
                 .arg(where()));
    else
        fail(QStringLiteral("No answer from the instrument on %1 at %2 within %3 seconds.")
                 .arg(where(), m_session.terminal().lineSettings().toString(), s));
    end(1);
}

void CommandLineJob::settle() {
    if (m_phase != Phase::Waiting && m_phase != Phase::Running)
        return;
    TerminalEngine& t = m_session.terminal();
    if (!t.isOpen()) {
        if (m_failure.isEmpty())
            fail(QStringLiteral("The line to %1 was closed.").arg(where()));
        end(1);
        return;
    }
    if (m_phase != Phase::Running)
        return;
    switch (m_request.kind) {
    case JobRequest::Kind::Download:
        if (!m_session.download().armed()) {
            if (m_failure.isEmpty() && !m_transferEnded)
                fail(QStringLiteral("The instrument went back to 9600 baud without sending data."));
            if (m_failure.isEmpty() && t.lineSettings().toString() != ZorvProtocol::NormalSettings)
                fail(QStringLiteral("The line stayed at %1.").arg(t.lineSettings().toString()));
            if (!m_failure.isEmpty()) {
                end(1);
            } else if (promptAfterSwitch()) {
                end(0);
            } else if (!m_awaitingPrompt) {
                // Its prompt at 9600 shows that both ends are back in step, and that our
                // carriage return has reached it before the line closes.
                m_awaitingPrompt = true;
                restartSilence();
            }
        }
        break;
    case JobRequest::Kind::Dump:
        if (!m_session.capture().capturing())
            end(m_failure.isEmpty() ? 0 : 1);
        break;
    case JobRequest::Kind::Send:
    case JobRequest::Kind::None:
        break;
    }
}

bool CommandLineJob::promptAfterSwitch() const {
    return m_afterSwitch.startsWith(SwitchedBack) &&
           m_afterSwitch.contains(ZorvProtocol::ConsolePrompt);
}

void CommandLineJob::fail(const QString& why) {
    if (m_failure.isEmpty() && !why.isEmpty())
        m_failure = why;
}

void CommandLineJob::end(int status) {
    if (m_phase == Phase::Done)
        return;
    const bool wasRunning = m_phase == Phase::Running;
    m_phase = Phase::Done;
    m_silence.stop();
    m_quiet.stop();
    m_progress.stop();
    if (m_session.terminal().receiving())
        m_session.terminal().cancelReceive();
    m_session.textSender().stop();
    if (status != 0) {
        const bool quiet = m_request.quiet;
        m_request.quiet = false; // the failure is always told
        say(m_failure.isEmpty() ? QStringLiteral("The job failed.") : m_failure);
        m_request.quiet = quiet;
    } else if (wasRunning) {
        say(summary());
    }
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
    if (m_request.quiet)
        return;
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
    if (m_errIsTerminal) {
        std::fputs(("\r" + JobProgress::bar(f) + "\x1b[K").toLocal8Bit().constData(), m_err);
        std::fflush(m_err);
        m_barShown = true;
    } else {
        say(JobProgress::line(f));
    }
}

void CommandLineJob::say(const QString& line) {
    if (m_request.quiet || line.isEmpty())
        return;
    if (m_barShown) { // the bar's line stays as it was last drawn
        std::fputc('\n', m_err);
        m_barShown = false;
    }
    std::fputs(
        (Program + QStringLiteral(": ") + line + QLatin1Char('\n')).toLocal8Bit().constData(),
        m_err);
    std::fflush(m_err);
}

void CommandLineJob::restartSilence() {
    if (!m_session.terminal().receiving())
        m_silence.start();
}

QString CommandLineJob::where() const {
    const CommPort& port = m_session.port();
    return QStringLiteral("%1 (%2)").arg(port.device(), port.name());
}
