#include "PropertiesAction.h"

#include "AppSettings.h"
#include "FailureReport.h"
#include "PortName.h"
#include "Prompter.h"
#include "SessionState.h"
#include "SessionView.h"
#include "TerminalControl.h"
#include "TerminalError.h"

#include <QSignalBlocker>

void PropertiesAction::run() {
    reportingFailures(m_prompter, [this] {
        const auto choice = m_view->askProperties(m_terminal.commPort(), m_state.echo);
        if (!choice)
            return;
        m_state.echo = choice->echo;
        changePort(choice->port);
        attempt([&] { m_terminal.setSettings(choice->settings); });
        m_view->showLineSettings(m_terminal.settings());
        attempt([&] { m_terminal.setHandshaking(int(choice->flow)); });
        AppSettings::saveProperties(m_terminal.settings(), m_terminal.commPort(),
                                    m_terminal.handshaking(), m_state.echo);
    });
}

// Runs one member call of the terminal; a refusal is shown with its own text and the
// warning icon, and the rest of OK still applies.
bool PropertiesAction::attempt(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const TerminalError& e) {
        m_prompter.message(e.text(), Prompter::Buttons::Ok, Prompter::Icon::Warning);
        return false;
    }
}

void PropertiesAction::changePort(int chosen) {
    const int current = PortName::number(m_terminal.commPort());
    if (chosen == 0 || chosen == current)
        return;
    if (!m_terminal.lineOpen()) { // only the name changes
        attempt([&] { m_terminal.setCommPort(QStringLiteral("COM%1").arg(chosen)); });
        return;
    }
    {
        // One change to the user: the display and the connect clock go on as they were while
        // the line is closed and opened again; they show the outcome once.
        const QSignalBlocker quiet(&m_terminal);
        if (attempt([&] { m_terminal.setLineOpen(false); })) {
            attempt([&] { m_terminal.setCommPort(QStringLiteral("COM%1").arg(chosen)); });
            attempt([&] { m_terminal.setLineOpen(true); });
        }
    }
    m_showConnection();
}
