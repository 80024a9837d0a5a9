#include "Download.h"

#include "AnnouncedSize.h"
#include "CommandSender.h"
#include "FailureReport.h"
#include "FlowControl.h"
#include "SessionView.h"
#include "TerminalEngine.h"
#include "ZorvCommands.h"

#include <QScopeGuard>

using ZorvProtocol::Prompt;

namespace {
const QString GivenUp = QStringLiteral("The download was given up before the instrument began it.");
} // namespace

Download::Download(TerminalEngine& terminal, CommandSender& sender, Prompter& prompter,
                   SessionView& view)
    : m_terminal(terminal), m_sender(sender), m_prompter(prompter), m_view(view) {
    m_quiet.setSingleShot(true);
    m_longest.setSingleShot(true);
    m_declineTimer.setSingleShot(true);
    // The receive's bytes never reach the screen: while it winds down after its cancel, the
    // quiet is its own to judge (it ends once the sender is quiet).
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        if (m_terminal.receiving())
            m_quiet.start(m_quietMs);
        else
            waitOver();
    });
    connect(&m_longest, &QTimer::timeout, this, [this] {
        if (m_terminal.receiving())
            m_terminal.abandonReceive(QStringLiteral("the sender did not stop"));
        waitOver();
    });
    connect(&m_declineTimer, &QTimer::timeout, this, [this] {
        if (m_state != State::Declining)
            return;
        stopWaiting();
        setState(State::Idle); // the instrument never asked: nothing is left to decline
        settled();
    });
}

bool Download::armed() const {
    switch (m_state) {
    case State::Asking:
    case State::Armed:
    case State::AtSpeed:
    case State::Receiving:
    case State::Received:
        return true;
    default:
        return false;
    }
}

bool Download::underWay() const {
    return m_state == State::AtSpeed || m_state == State::Receiving || m_state == State::Ending ||
           m_terminal.receiving();
}

QString Download::busyText() const {
    if (m_state == State::Ending && !m_terminal.receiving())
        return QStringLiteral("A download is being ended on the instrument: wait a few seconds "
                              "for it to go back to its console speed.");
    return TerminalEngine::DownloadRunning;
}

bool Download::lineAtConsole() const {
    return m_lineAtConsole;
}

void Download::setWaits(int quietMs, int longestMs, int declineMs) {
    m_quietMs = quietMs;
    m_longestMs = longestMs;
    m_declineMs = declineMs;
}

void Download::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// ---- the user's side

void Download::start(const QString& file) {
    if (!m_outcomeTold && m_received) // a receive that ended without the instrument coming back
        emitFinished(*m_received);
    stopWaiting();
    m_file = file;
    m_announcedBytes.reset(); // until the instrument says
    m_received.reset();
    m_declinedFast = false;
    m_left = false;
    m_outcomeTold = false;
    setState(State::Asking);
    // Given up while it goes out, the rest stays unsent: without its carriage return the
    // instrument has been asked nothing.
    skippingFailure([&] {
        m_sender.sendPaced(ZorvProtocol::ReadData, [this] { return m_state == State::Asking; });
    });
    if (m_state == State::Asking)
        setState(State::Armed);
}

void Download::giveUp() {
    switch (m_state) {
    case State::Asking:
        setState(State::Idle);
        skippingFailure([&] { m_terminal.discardOutput(); });
        emitFinished(ProcedureOutcome::failed(ProcedureOutcome::Kind::Cancelled, GivenUp));
        settled();
        break;
    case State::Armed:
        // The instrument has been asked: its question is to be answered, or it is left in it.
        setState(State::Declining);
        m_declineTimer.start(m_declineMs);
        emitFinished(ProcedureOutcome::failed(ProcedureOutcome::Kind::Cancelled, GivenUp));
        break;
    default:
        break;
    }
}

bool Download::needsWindingDown() const {
    if (!m_terminal.isOpen())
        return false;
    return m_state != State::Idle && m_state != State::Cut ? true : m_terminal.receiving();
}

void Download::windDown(std::function<void()> then) {
    if (!needsWindingDown()) {
        if (then)
            then();
        return;
    }
    if (then) {
        auto before = std::move(m_then);
        m_then = [before = std::move(before), then = std::move(then)] {
            if (before)
                before();
            then();
        };
    }
    switch (m_state) {
    case State::Asking:
        giveUp();
        break;
    case State::Armed:
        giveUp();
        [[fallthrough]];
    case State::Declining:
        // The instrument's question may still come: it is waited for, within the bounds.
        m_quiet.start(m_quietMs);
        m_longest.start(m_longestMs);
        break;
    case State::Received:
        // The receive is over: only the instrument's way back is followed.
        m_left = true;
        setState(State::Ending);
        followBack();
        break;
    case State::Idle: // a receive by hand
    case State::AtSpeed:
    case State::Receiving:
        m_left = m_state != State::Idle;
        reportingFailures(m_prompter, [this] { endOnInstrument(); });
        if (m_state == State::Ending && !m_quiet.isActive())
            endingDone(false); // the line refused the speed: nothing more can be done
        break;
    case State::Ending: // already on its way: `then` runs at its end
    case State::Cut:
        break;
    }
}

void Download::abandon() {
    stopWaiting();
    m_left = m_left || m_state == State::Receiving || m_state == State::Ending;
    if (m_terminal.receiving())
        m_terminal.abandonReceive(QStringLiteral("the program was ended"));
    m_greet = nullptr;
    m_then = nullptr;
    if (m_state != State::Cut)
        setState(State::Idle);
}

QString Download::leftBehind() const {
    return m_left && m_received ? m_received->reason : QString();
}

// ---- the instrument's side

void Download::prompt(Prompt prompt, const QString& line) {
    if (m_state == State::Ending) {
        if (prompt == Prompt::Back9600)
            endingDone(true);
        return;
    }
    if (m_state == State::Declining) {
        switch (prompt) {
        case Prompt::SendBytes:
        case Prompt::GoFast:
            return decline(prompt);
        case Prompt::EnterCr: // it went to the download's speed all the same
            return endOnInstrument();
        case Prompt::StartXmodem:
            if (m_declinedFast) { // it sends at its console speed: its sender is cancelled
                m_terminal.sendTransferCancel();
                stopWaiting();
                setState(State::Idle);
                settled();
            }
            return;
        case Prompt::Back9600:
            stopWaiting();
            setState(State::Idle);
            toConsoleSettings();
            answer(ZorvProtocol::Enter);
            settled();
            return;
        default:
            return;
        }
    }
    if (!armed())
        return; // the instrument's questions are the user's to answer
    switch (prompt) {
    case Prompt::SendBytes:
        m_announcedBytes = AnnouncedSize::read(line);
        answer(ZorvProtocol::Yes);
        break;
    case Prompt::GoFast:
        answer(ZorvProtocol::Yes);
        break;
    case Prompt::EnterCr:
        toDownloadSettings();
        setState(State::AtSpeed);
        answer(ZorvProtocol::Enter);
        break;
    case Prompt::StartXmodem:
        startReceive();
        break;
    case Prompt::Back9600:
        backAtConsole();
        break;
    default:
        break;
    }
}

void Download::startReceive() {
    try {
        m_terminal.receiveInto(m_file, m_announcedBytes.value_or(-1));
        setState(State::Receiving);
    } catch (const std::exception& e) {
        m_received = ProcedureOutcome::failed(ProcedureOutcome::Kind::WriteError, failureText(e));
        setState(State::Received);
        throw; // shown as every failure of the responder is
    }
}

void Download::receiveFinished(bool ok, const QString& message) {
    using Kind = ProcedureOutcome::Kind;
    if (m_state != State::Receiving && m_state != State::Ending)
        return; // a receive by hand
    m_received =
        ok ? ProcedureOutcome::done(message)
           : ProcedureOutcome::failed(
                 m_state == State::Ending ? Kind::Cancelled : Kind::ShortTransfer, message);
    if (m_state == State::Receiving)
        setState(State::Received);
}

void Download::backAtConsole() {
    stopWaiting();
    setState(State::Idle);
    // The download is over however the switch and the answer go.
    const auto over = qScopeGuard([this] {
        emitFinished(receiveOutcome());
        settled();
    });
    toConsoleSettings();
    answer(ZorvProtocol::Enter);
}

// The waits rest while the answer goes out: they would otherwise end a wind-down (and close the
// line) in the middle of it.
void Download::decline(Prompt prompt) {
    if (prompt == Prompt::GoFast) {
        // The instrument may send at its console speed instead: its sender is cancelled then.
        m_declinedFast = true;
        const bool windingDown = m_quiet.isActive();
        m_quiet.stop();
        answer(ZorvProtocol::No);
        if (windingDown && m_state == State::Declining)
            m_quiet.start(m_quietMs);
        return;
    }
    stopWaiting();
    setState(State::Idle);
    answer(ZorvProtocol::No);
    settled();
}

ProcedureOutcome Download::receiveOutcome() const {
    return m_received.value_or(ProcedureOutcome::failed(
        ProcedureOutcome::Kind::ShortTransfer,
        QStringLiteral("The instrument went back to 9600 baud without sending data.")));
}

void Download::answer(const QString& text) {
    m_terminal.discardOutput();
    m_sender.sendPaced(text);
}

// ---- the line

void Download::toDownloadSettings() {
    m_terminal.switchLineSettings(ZorvProtocol::DownloadSettings);
    m_terminal.switchFlowControl(FlowControl::None);
    m_lineAtConsole = false;
    showLineSettings();
}

void Download::toConsoleSettings() {
    m_terminal.switchLineSettings(ZorvProtocol::ConsoleSettings);
    m_lineAtConsole = true;
    showLineSettings();
}

void Download::showLineSettings() {
    m_view.showLineSettings(m_terminal.lineSettings().toString());
}

void Download::lineLost(const QString& reason) {
    const bool begun = m_state == State::AtSpeed || m_state == State::Receiving ||
                       m_state == State::Received || m_state == State::Ending ||
                       m_state == State::Cut;
    const bool inDialogue = m_state != State::Idle && m_state != State::Cut;
    stopWaiting();
    m_greet = nullptr;
    auto then = std::move(m_then);
    m_then = nullptr;
    // The instrument gives a download up when its line goes; one it had begun may still be
    // sending when the line comes back, and is ended then.
    setState(begun ? State::Cut : State::Idle);
    if (inDialogue) {
        if (!m_outcomeTold)
            emitFinished(ProcedureOutcome::failed(ProcedureOutcome::Kind::LostLine, reason));
        // The next Connect must speak at the instrument's console speed. Told before the line is
        // set again, which may fail on a line that is gone.
        skippingFailure([&] { m_terminal.switchLineSettings(ZorvProtocol::ConsoleSettings); });
        m_lineAtConsole = true;
    }
    if (then)
        then();
}

void Download::lineBack(std::function<void()> greet) {
    if (m_state != State::Cut) {
        reportingFailures(m_prompter, greet);
        return;
    }
    m_greet = std::move(greet);
    reportingFailures(m_prompter, [this] {
        m_terminal.showNote(
            QStringLiteral("A download was running when the line was lost: it is cancelled on "
                           "the instrument at %1 baud, then the line goes back to %2 baud.")
                .arg(ZorvProtocol::DownloadSettings.section(u',', 0, 0),
                     ZorvProtocol::ConsoleSettings.section(u',', 0, 0)),
            TerminalEngine::Note::Captured);
        m_terminal.watchPrompts(ZorvProtocol::promptTexts());
        endOnInstrument();
    });
    if (m_state != State::Ending || !m_quiet.isActive())
        endingDone(false); // the speed could not be changed: greeted as it is
}

void Download::lineClosedOrOpened() {
    if (m_state == State::Cut) {
        setState(State::Idle);
        return;
    }
    if ((m_state == State::Ending || m_state == State::Declining) && !m_terminal.isOpen()) {
        // Closed while winding down (Disconnect pressed again): nothing can be followed now. The
        // instrument goes back to its console speed by itself; the next Connect speaks there.
        stopWaiting();
        m_greet = nullptr;
        setState(State::Idle);
        if (!m_lineAtConsole) {
            skippingFailure([&] { m_terminal.switchLineSettings(ZorvProtocol::ConsoleSettings); });
            m_lineAtConsole = true;
        }
        if (!m_outcomeTold && m_received)
            emitFinished(*m_received);
        settled();
    }
}

void Download::lineTakenByUser() {
    if (m_state != State::Received)
        return;
    setState(State::Idle);
    emitFinished(receiveOutcome());
    settled();
}

// ---- ending on the instrument

// The instrument is cancelled at the download's speed, as our own cancel does, and followed back.
void Download::endOnInstrument() {
    setState(State::Ending);
    if (m_terminal.receiving()) {
        m_terminal.cancelReceive(); // it ends once the sender is quiet; what came is kept
    } else {
        toDownloadSettings();
        m_terminal.sendTransferCancel();
    }
    followBack();
}

void Download::followBack() {
    m_quiet.start(m_quietMs);
    m_longest.start(m_longestMs);
}

void Download::heard() {
    if (m_quiet.isActive())
        m_quiet.start(m_quietMs);
}

void Download::waitOver() {
    if (m_state == State::Ending) {
        endingDone(false);
    } else if (m_state == State::Declining) {
        stopWaiting();
        setState(State::Idle); // no question came within the wait
        settled();
    }
}

// Back at the console speed: when the instrument said so, or when waiting was no longer of use.
void Download::endingDone(bool instrumentSaidBack) {
    stopWaiting();
    setState(State::Idle);
    const std::function<void()> greet = std::move(m_greet);
    m_greet = nullptr;
    if (m_terminal.isOpen()) {
        reportingFailures(m_prompter, [&] {
            toConsoleSettings();
            if (greet)
                greet();
            else if (instrumentSaidBack)
                answer(ZorvProtocol::Enter); // as at the end of every download
        });
    }
    if (!m_outcomeTold)
        emitFinished(receiveOutcome());
    settled();
}

void Download::stopWaiting() {
    m_quiet.stop();
    m_longest.stop();
    m_declineTimer.stop();
}

// A wind-down that waited for the download to be over goes on.
void Download::settled() {
    if (m_state != State::Idle && m_state != State::Cut)
        return;
    if (auto then = std::move(m_then)) {
        m_then = nullptr;
        then();
    }
}

void Download::emitFinished(const ProcedureOutcome& outcome) {
    m_outcomeTold = true;
    emit finished(outcome);
}
