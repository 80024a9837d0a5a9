#include "Session.h"

#include "AppSettings.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "SessionView.h"
#include "StartUp.h"

#include <QApplication>

Session::Session(Prompter& prompter, const Clock& clock, TerminalControl::LineFactory lineFactory)
    : m_prompter(prompter), m_clock(clock),
      m_terminal(std::make_unique<TerminalControl>(nullptr, std::move(lineFactory))),
      m_sender(*m_terminal), m_commands(*m_terminal, m_sender, prompter, clock),
      m_capture(*m_terminal, m_sender, m_state, prompter),
      m_responder(*m_terminal, m_sender, m_state, prompter,
                  {[this] { m_capture.closeLogFile(); },
                   [this] {
                       if (m_view)
                           m_view->showWakeWindow();
                   },
                   [this](const QString& settings) {
                       if (m_view)
                           m_view->showLineSettings(settings);
                   }}),
      m_lineEvents(*m_terminal, prompter, m_responder,
                   [this](const QString& message) { showStatus(message); }),
      m_connectClock(m_state, clock), m_toggle(*m_terminal, prompter, m_sender),
      m_properties(*m_terminal, m_state, prompter, [this] { showConnection(); }),
      m_configure(*m_terminal, m_sender, m_state, m_deployment, prompter),
      m_shutDown(*m_terminal, prompter, clock),
      m_textSender(*m_terminal, m_sender, prompter,
                   [this](const QString& message) { showStatus(message); }) {
    m_terminal->setObjectName(QStringLiteral("SaxComm1"));
    m_programEnder = [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    };

    TerminalControl* t = m_terminal.get();
    connect(t, &TerminalControl::keyPress, this, &Session::keyPressed);
    connect(t, &TerminalControl::triggerMatched, this, [this](int index) {
        reportingFailures(m_prompter, [&] { m_responder.respond(index); });
    });
    connect(t, &TerminalControl::lineEvent, this, [this](int code) {
        reportingFailures(m_prompter, [&] { m_lineEvents.handle(code); });
    });
    connect(t, &TerminalControl::connectionChanged, this, &Session::connectionChanged);
    connect(t, &TerminalControl::captureFailed, this,
            [this](const QString& message) { m_capture.captureFailed(message); });
}

Session::~Session() = default;

void Session::setView(SessionView* view) {
    m_view = view;
    m_capture.setView(view);
    m_connectClock.setView(view);
    m_properties.setView(view);
    m_configure.setView(view);
}

void Session::startUp() {
    reportingFailures(m_prompter, [this] {
        StartUp::run(*m_terminal, AppSettings::loadProperties(), m_prompter, m_clock, m_state,
                     m_deployment);
    });
}

void Session::toggleConnection() {
    reportingFailures(m_prompter, [this] { m_toggle.run(); });
    // Whatever happened (a refused open, a click that flipped the menu's check mark), the
    // display shows the line as it is.
    showConnection();
}

void Session::openProperties() {
    m_properties.run();
}

void Session::configure() {
    m_configure.run();
}

void Session::wake() {
    reportingFailures(m_prompter, [this] {
        m_sender.wakeSequence();
        m_terminal->setFocus();
        m_terminal->showEnd();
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

void Session::showStatus(const QString& message) {
    if (m_view)
        m_view->showStatus(message);
}

void Session::showConnection() {
    const bool open = m_terminal->lineOpen();
    if (m_view) // none once the window has gone, at the very end
        m_view->showConnection(open, open ? m_terminal->commPort() : QString(),
                               open ? m_terminal->settings() : QString());
    if (!open)
        m_connectClock.stop();
    else if (!m_connectClock.running())
        m_connectClock.start();
}

void Session::connectionChanged(bool open, const QString& lostReason) {
    showConnection();
    if (open) {
        m_lossReported = false; // a later loss is news again
        return;
    }
    if (lostReason.isEmpty())
        return;
    reportingFailures(m_prompter, [this] { m_responder.lineLost(); });
    if (m_lossReported)
        return;
    m_lossReported = true;
    m_prompter.message(lostReason + QStringLiteral("\nZORV Terminal Session disconnected"),
                       Prompter::Buttons::Ok, Prompter::Icon::Warning);
}

void Session::keyPressed(int keyAscii) {
    constexpr int Escape = 27;
    if (keyAscii == Escape && m_textSender.running()) { // not for the instrument: stop the list
        m_textSender.stop();
        m_terminal->setFocus();
        return;
    }
    if (m_terminal->receiving()) { // a key on the line would corrupt the download
        m_prompter.beep();
        m_terminal->setFocus();
        return;
    }
    reportingFailures(m_prompter, [&] { m_sender.forwardKey(keyAscii); });
}
