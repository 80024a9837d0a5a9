#include "PropertiesAction.h"

#include "AppSettings.h"
#include "FailureReport.h"
#include "PortName.h"
#include "Prompter.h"
#include "SerialDevices.h"
#include "SessionView.h"
#include "TerminalControl.h"

#include <QSignalBlocker>

namespace {
QString portName(int number) {
    return QStringLiteral("COM%1").arg(number);
}
} // namespace

PropertiesAction::PropertiesAction(TerminalControl& terminal, Prompter& prompter, SessionView& view)
    : m_terminal(terminal), m_prompter(prompter), m_view(view),
      m_findDevices(&SerialDevices::found) {}

void PropertiesAction::run() {
    reportingFailures(m_prompter, [this] {
        const auto choice =
            m_view.askProperties({m_terminal.commPort(), m_echo,
                                  PortName::devices(AppSettings::loadPorts()), m_findDevices()});
        if (!choice)
            return;
        m_echo = choice->echo;
        changePort(choice->port, choice->device);
        // Each refusal below is told, and the rest of OK still applies.
        attempt(m_prompter, [&] { m_terminal.setSettings(choice->settings); });
        m_view.showLineSettings(m_terminal.settings());
        attempt(m_prompter, [&] { m_terminal.setHandshaking(int(choice->flow)); });
        AppSettings::saveProperties(m_terminal.settings(), m_terminal.commPort(),
                                    m_terminal.handshaking(), m_echo);
    });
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
        attempt(m_prompter, [&] { m_terminal.setCommPort(portName(chosen)); });
        return;
    }
    reopen(portName(chosen));
}

void PropertiesAction::reopen(const QString& port) {
    {
        // One change to the user: the display and the connect clock go on as they were while
        // the line is closed and opened again; they show the outcome once.
        const QSignalBlocker quiet(&m_terminal);
        if (attempt(m_prompter, [&] { m_terminal.setLineOpen(false); })) {
            attempt(m_prompter, [&] { m_terminal.setCommPort(port); });
            attempt(m_prompter, [&] { m_terminal.setLineOpen(true); });
        }
    }
    emit lineReopened();
}
