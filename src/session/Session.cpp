#include "Session.h"

#include "AppSettings.h"
#include "Clock.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "StartUp.h"
#include "ZorvPrompts.h"

#include <QCoreApplication>
#include <utility>

Session::Session(Prompter& prompter, const Clock& clock, TerminalEngine::LineFactory lineFactory)
    : m_prompter(prompter), m_clock(clock), m_terminal(std::move(lineFactory)), m_port(m_terminal),
      m_sender(m_terminal), m_download(m_terminal, m_sender, prompter, m_view),
      m_downloadActions(m_terminal, m_port, m_download, prompter, m_view),
      m_commands(m_terminal, m_sender, m_download, prompter, clock),
      m_capture(m_terminal, m_sender, m_download, prompter, m_view),
      m_responder(m_download, m_capture, m_view), m_lineEvents(m_terminal, prompter, m_view),
      m_garbleWatch(m_terminal, m_view), m_connectClock(clock, m_view),
      m_toggle(m_terminal, m_port, prompter, m_sender),
      m_reconnection(m_terminal, m_port, prompter, m_view),
      m_properties(m_terminal, m_port, m_download, m_reconnection, prompter, m_view),
      m_configure(m_terminal, m_sender, m_download, m_deployment, prompter, m_view),
      m_shutDown(m_terminal, prompter, clock),
      m_textSender(m_terminal, m_sender, m_download, prompter, m_view),
      m_programEnder([] { QCoreApplication::quit(); }) {
    TerminalEngine* t = &m_terminal;
    connect(t, &TerminalEngine::promptFound, this, [this](int index, const QString& line) {
        if (const auto prompt = ZorvProtocol::promptAt(index))
            reportingFailures(m_prompter, [&] { m_responder.respond(*prompt, line); });
    });
    connect(t, &TerminalEngine::lineEvent, this, [this](LineEvent event) {
        reportingFailures(m_prompter, [&] { m_lineEvents.handle(event); });
        m_garbleWatch.lineEvent(event);
    });
    connect(t, &TerminalEngine::connectionChanged, this, &Session::connectionChanged);
    connect(t, &TerminalEngine::receiveFinished, &m_download, &Download::receiveFinished);
    // What the instrument answers after each connect and each change of speed is judged.
    connect(t, &TerminalEngine::received, this, [this](const QByteArray& bytes) {
        m_download.heard();
        // Not while a download is ended on the instrument: it may still send blocks.
        if (m_download.state() != Download::State::Ending)
            m_garbleWatch.heard(bytes);
    });
    connect(t, &TerminalEngine::lineSettingsChanged, this, [this] {
        if (!m_terminal.isOpen())
            return;
        const bool told = !m_garbleWatch.told().isEmpty();
        m_garbleWatch.restart();
        if (told) // the Status panel no longer says that the old speed looks wrong
            showConnection();
    });
    connect(t, &TerminalEngine::captureFailed, this,
            [this](const QString& message) { m_capture.captureFailed(message); });
    connect(&m_properties, &PropertiesAction::lineReopened, this, &Session::showConnection);
    // Back after a loss: a download the loss cut off is ended first, then the instrument is
    // greeted as Connect greets it.
    connect(&m_reconnection, &Reconnection::lineBack, this,
            [this] { m_download.lineBack([this] { m_toggle.greet(); }); });
    // While a download is ended on the instrument the Status panel says why the line is busy;
    // afterwards it shows the connection again.
    connect(&m_download, &Download::stateChanged, this, [this](Download::State state) {
        const bool ending = state == Download::State::Ending;
        if (ending == m_endingShown)
            return;
        m_endingShown = ending;
        if (ending)
            m_view.showStatus(QStringLiteral("Ending the download on the instrument"));
        else
            showConnection();
    });
    // Timer2's clearing and the end of a command list leave the waiting in view.
    m_view.setRestingStatus([this] {
        return m_reconnection.waiting() && !m_terminal.isOpen() ? m_reconnection.statusText()
                                                                : QString();
    });
}

Session::~Session() = default;

void Session::startUp() {
    reportingFailures(m_prompter, [this] {
        m_reconnection.setEnabledEndingWait(AppSettings::loadReconnect());
        const auto values = StartUp::run(m_terminal, m_port, m_prompter,
                                         AppSettings::loadProperties(), m_clock.now());
        if (!values)
            return; // ended early: the sensor type stays unset
        if (values->echo)
            m_properties.setEcho(*values->echo);
        m_deployment = values->deployment;
        m_configure.setSensorType(QStringLiteral("ZORV"));
    });
}

void Session::toggleConnection() {
    reportingFailures(m_prompter, [this] {
        if (m_reconnection.waiting()) {
            // Disconnect ends the waiting for a lost device; the line stays closed.
            m_terminal.requestFocus();
            m_reconnection.stop();
            m_prompter.message(ConnectionToggle::Disconnected, Prompter::Buttons::Ok,
                               Prompter::Icon::None);
        } else if (m_terminal.isOpen() && !m_disconnecting && m_download.needsWindingDown()) {
            disconnectAfterDownload();
        } else {
            m_disconnecting = false; // pressed again: closed at once
            m_toggle.run();
        }
    });
    // Whatever happened (a refused open, a click that flipped the menu's check mark), the
    // display shows the line as it is.
    showConnection();
}

// The instrument is in its download: it is left at its console before the line closes.
void Session::disconnectAfterDownload() {
    m_terminal.requestFocus();
    m_disconnecting = true;
    const QString note =
        m_download.waitingForInstrument() || m_download.state() == Download::State::Declining
            ? QStringLiteral("The download waiting for the instrument was given up.")
            : QStringLiteral("The download was ended on the instrument first.");
    m_download.windDown([this, note] {
        if (!std::exchange(m_disconnecting, false))
            return; // closed meanwhile by a second Disconnect
        reportingFailures(m_prompter, [&] { m_toggle.closeAndTell(note); });
    });
}

void Session::openLine() {
    if (!m_terminal.isOpen())
        reportingFailures(m_prompter, [this] { m_toggle.openLine(); });
    showConnection();
}

void Session::greet() {
    if (m_terminal.isOpen())
        reportingFailures(m_prompter, [this] { m_toggle.greet(); });
}

void Session::wake() {
    reportingFailures(m_prompter, [this] {
        m_sender.sendWakeSequence();
        m_terminal.requestFocus();
        m_terminal.showEnd();
    });
}

void Session::exit() {
    leave(true);
}

void Session::endBySignal() {
    leave(false);
}

void Session::leave(bool ask) {
    if (m_shuttingDown || m_ended)
        return; // already on its way
    m_shuttingDown = true;
    if (!m_download.needsWindingDown())
        return finishLeaving(ask);
    m_view.showStatus(QStringLiteral("Ending the download on the instrument before the program "
                                     "ends"));
    m_download.windDown([this, ask] { finishLeaving(ask); });
}

void Session::finishLeaving(bool ask) {
    if (m_ended)
        return; // ended at once meanwhile
    // Where the blocks of a download that was left are: the instrument's log may be their only
    // other copy.
    if (const QString note = m_download.leftBehind(); !note.isEmpty()) {
        if (ask)
            m_prompter.message(note, Prompter::Buttons::Ok, Prompter::Icon::Information);
        emit closingNote(note);
    }
    bool end = true;
    reportingFailures(m_prompter, [&] { end = m_shutDown.run(ask); });
    m_shuttingDown = false;
    if (end)
        this->end();
}

void Session::endNow() {
    if (m_ended)
        return;
    m_download.abandon();
    if (const QString note = m_download.leftBehind(); !note.isEmpty())
        emit closingNote(note);
    skippingFailure([this] { m_terminal.close(); });
    end();
}

void Session::end() {
    // What a capture holds is the file's already; it is closed, without the closing message.
    skippingFailure([this] { m_terminal.stopCapture(); });
    m_ended = true;
    emit programEnded();
    if (m_programEnder)
        m_programEnder();
}

void Session::showConnection() {
    const bool open = m_terminal.isOpen();
    m_view.showConnection(open, open ? m_port.name() : QString(),
                          open ? m_terminal.lineSettings().toString() : QString());
    if (!open && m_reconnection.waiting())
        m_view.showStatus(m_reconnection.statusText());
    else if (open && !m_garbleWatch.told().isEmpty()) // told while connecting
        m_view.showStatus(m_garbleWatch.told());
    if (!open)
        m_connectClock.stop();
    else if (!m_connectClock.running())
        m_connectClock.start();
}

void Session::connectionChanged(bool open, const QString& lostReason) {
    if (open)
        m_garbleWatch.restart();
    else
        m_garbleWatch.stop();
    const bool lost = !open && !lostReason.isEmpty();
    if (lost) {
        // First: the notes of the loss must not go into a text dump's file.
        m_capture.lineLost(lostReason);
        reportingFailures(m_prompter, [&] { m_download.lineLost(lostReason); });
        // With reconnecting on, the loss is a line in the terminal rather than a box.
        if (m_reconnection.begin(lostReason))
            m_lossReported = true;
    } else {
        // Opened or closed by other means than the return: nothing is to be ended.
        if (!m_reconnection.waiting())
            m_download.lineClosedOrOpened();
        if (open) {
            m_reconnection.stop();  // opened by other means
            m_lossReported = false; // a later loss is news again
        }
    }
    showConnection();
    if (!lost || m_lossReported)
        return;
    m_lossReported = true;
    m_prompter.message(lostReason + QStringLiteral("\nZORV Terminal Session disconnected"),
                       Prompter::Buttons::Ok, Prompter::Icon::Warning);
}

void Session::keyTyped(int key) {
    constexpr int Escape = 27;
    if (key == Escape && m_textSender.running()) { // not for the instrument: stop the list
        m_textSender.stop();
        m_terminal.requestFocus();
        return;
    }
    if (m_download.underWay()) { // a key on the line would corrupt the download
        m_prompter.beep();
        m_terminal.requestFocus();
        return;
    }
    reportingFailures(m_prompter, [&] { m_sender.sendKey(key); });
}
