#include "PropertiesAction.h"

#include "AppSettings.h"
#include "FailureReport.h"
#include "LineSettings.h"
#include "PortName.h"
#include "Prompter.h"
#include "SerialDevices.h"
#include "SessionState.h"
#include "SessionView.h"
#include "TerminalControl.h"
#include "TerminalError.h"

#include <QSignalBlocker>

namespace {
QString portName(int number) {
    return QStringLiteral("COM%1").arg(number);
}
} // namespace

PropertiesAction::PropertiesAction(TerminalControl& terminal, SessionState& state,
                                   Prompter& prompter, std::function<void()> showConnection)
    : m_terminal(terminal), m_state(state), m_prompter(prompter),
      m_showConnection(std::move(showConnection)), m_findDevices(&SerialDevices::found) {}

void PropertiesAction::run() {
    reportingFailures(m_prompter, [this] {
        if (refusedDuringDownload())
            return;
        const PropertiesDialog::Presets presets{m_terminal.commPort(), m_state.echo,
                                                PortName::devices(AppSettings::loadPorts()),
                                                m_findDevices()};
        const auto choice = m_view->askProperties(presets);
        if (!choice || refusedSettings(choice->settings))
            return;
        m_state.echo = choice->echo;
        changePort(choice->port, choice->device);
        attempt([&] { m_terminal.setSettings(choice->settings); });
        m_view->showLineSettings(m_terminal.settings());
        attempt([&] { m_terminal.setHandshaking(int(choice->flow)); });
        AppSettings::saveProperties(m_terminal.settings(), m_terminal.commPort(),
                                    m_terminal.handshaking(), m_state.echo);
    });
}

// The line is at the download's settings, or is about to be: what OK applied would be undone
// by the download, or would break it, and the download's speed would be stored for the next
// start.
bool PropertiesAction::refusedDuringDownload() {
    if (!m_state.downloadActive && !m_terminal.receiving())
        return false;
    m_prompter.message(QStringLiteral("The port properties cannot be changed while a download is "
                                      "armed or running. Nothing was changed."),
                       Prompter::Buttons::Ok, Prompter::Icon::Warning);
    return true;
}

// Settings that the serial line would refuse are not applied or stored, or every later
// Connect would fail with them.
bool PropertiesAction::refusedSettings(const QString& settings) {
    QString why;
    const std::optional<LineSettings> parsed = LineSettings::parse(settings, &why);
    if (parsed) {
        const QString what = parsed->unsupported();
        if (what.isEmpty())
            return false;
        why = QStringLiteral("The serial line cannot take %1 (%2).").arg(what, settings);
    }
    m_prompter.message(why + QStringLiteral(" Nothing was changed: choose other settings in "
                                            "Properties."),
                       Prompter::Buttons::Ok, Prompter::Icon::Warning);
    return true;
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

void PropertiesAction::changePort(int chosen, const QString& device) {
    if (chosen == 0)
        return;
    const int current = PortName::number(m_terminal.commPort());
    bool deviceChanged = false;
    if (!device.isEmpty() &&
        device != PortName::device(portName(chosen), AppSettings::loadPorts())) {
        // The user's choice is for good: stored, and it ends what --port said for this run.
        AppSettings::setPortDevice(chosen, device);
        PortName::setOverride(portName(chosen), QString());
        deviceChanged = true;
    }
    if (chosen == current && !deviceChanged)
        return;
    if (!m_terminal.lineOpen()) { // only the name changes
        attempt([&] { m_terminal.setCommPort(portName(chosen)); });
        return;
    }
    reopen(portName(chosen));
}

void PropertiesAction::reopen(const QString& port) {
    {
        // One change to the user: the display and the connect clock go on as they were while
        // the line is closed and opened again; they show the outcome once.
        const QSignalBlocker quiet(&m_terminal);
        if (attempt([&] { m_terminal.setLineOpen(false); })) {
            attempt([&] { m_terminal.setCommPort(port); });
            attempt([&] { m_terminal.setLineOpen(true); });
        }
    }
    m_showConnection();
}
