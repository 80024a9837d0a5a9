#include "Session.h"

#include "AppSettings.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "StartUp.h"
#include "ZorvPrompts.h"

#include <QCoreApplication>

Session::Session(Prompter& prompter, const Clock& clock, TerminalEngine::LineFactory lineFactory)
    : m_prompter(prompter), m_clock(clock), m_terminal(std::move(lineFactory)), m_port(m_terminal),
      m_sender(m_terminal), m_commands(m_terminal, m_sender, prompter, clock),
      m_capture(m_terminal, m_sender, prompter, m_view),
      m_download(m_terminal, m_port, m_sender, prompter, m_view),
      m_interrupted(m_terminal, m_download, prompter),
      m_responder(m_terminal, m_sender, m_download, m_interrupted, m_capture, m_view),
      m_lineEvents(m_terminal, prompter, m_view), m_garbleWatch(m_terminal, m_view),
      m_connectClock(clock, m_view),
      m_toggle(m_terminal, m_port, prompter, m_sender, m_reconnection),
      m_reconnection(m_terminal, m_port, m_toggle, m_interrupted, prompter, m_view),
      m_properties(m_terminal, m_port, m_download, m_reconnection, prompter, m_view),
      m_configure(m_terminal, m_sender, m_deployment, prompter, m_view),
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
    // What the instrument answers after each connect and each change of speed is judged.
    connect(t, &TerminalEngine::received, this, [this](const QByteArray& bytes) {
        // Not while a download cut by a loss is ended: the instrument may still send blocks.
        if (!m_interrupted.ending())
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
    // Timer2's clearing and the end of a command list leave the waiting in view.
    m_view.setRestingStatus([this] {
        return m_reconnection.waiting() && !m_terminal.isOpen() ? m_reconnection.statusText()
                                                                : QString();
    });
}

Session::~Session() = default;

void Session::startUp() {
    reportingFailures(m_prompter, [this] { StartUp::run(*this, AppSettings::loadProperties()); });
}

void Session::toggleConnection() {
    reportingFailures(m_prompter, [this] { m_toggle.run(); });
    // Whatever happened (a refused open, a click that flipped the menu's check mark), the
    // display shows the line as it is.
    showConnection();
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
    if (m_shuttingDown)
        return; // already waiting for the output to drain
    m_shuttingDown = true;
    bool end = true;
    reportingFailures(m_prompter, [&] { end = m_shutDown.run(); });
    m_shuttingDown = false;
    if (!end)
        return;
    m_ended = true;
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
        m_interrupted.lineLost(m_download.begun());
        reportingFailures(m_prompter, [&] { m_download.lineLost(lostReason); });
        // With reconnecting on, the loss is a line in the terminal rather than a box.
        if (m_reconnection.begin(lostReason))
            m_lossReported = true;
    } else {
        // Opened or closed by other means than the return: nothing is to be ended.
        if (!m_reconnection.waiting())
            m_interrupted.forget();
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
    if (m_terminal.receiving()) { // a key on the line would corrupt the download
        m_prompter.beep();
        m_terminal.requestFocus();
        return;
    }
    reportingFailures(m_prompter, [&] { m_sender.sendKey(key); });
}
