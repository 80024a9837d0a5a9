#include "PropertiesAction.h"

#include "AppSettings.h"
#include "CommPort.h"
#include "FailureReport.h"
#include "PortName.h"
#include "Prompter.h"
#include "SerialDevices.h"
#include "SessionView.h"
#include "TerminalEngine.h"

#include <QSignalBlocker>

PropertiesAction::PropertiesAction(TerminalEngine& terminal, CommPort& port, Prompter& prompter,
                                   SessionView& view)
    : m_terminal(terminal), m_port(port), m_prompter(prompter), m_view(view),
      m_findDevices(&SerialDevices::found) {}

void PropertiesAction::run() {
    reportingFailures(m_prompter, [this] {
        const auto choice = m_view.askProperties(
            {m_port.name(), m_echo, PortName::devices(AppSettings::loadPorts()), m_findDevices()});
        if (!choice)
            return;
        m_echo = choice->echo;
        changePort(choice->port, choice->device);
        // Each refusal below is told, and the rest of OK still applies.
        attempt(m_prompter, [&] { m_terminal.setLineSettings(choice->settings); });
        m_view.showLineSettings(m_terminal.lineSettings().toString());
        attempt(m_prompter, [&] { m_terminal.setFlowControl(choice->flow); });
        AppSettings::saveProperties(m_terminal.lineSettings().toString(), m_port.name(),
                                    int(m_terminal.flowControl()), m_echo);
    });
}

void PropertiesAction::changePort(int chosen, const QString& device) {
    if (chosen == 0)
        return;
    const QString port = PortName::name(chosen);
    const int current = PortName::number(m_port.name());
    bool deviceChanged = false;
    if (!device.isEmpty() && device != CommPort::deviceFor(port)) {
        // The user's choice is for good: stored, and it ends what --port said for this run.
        AppSettings::setPortDevice(chosen, device);
        PortName::setOverride(port, QString());
        deviceChanged = true;
    }
    if (chosen == current && !deviceChanged)
        return;
    m_port.setName(port);
    if (m_terminal.isOpen())
        reopen();
}

void PropertiesAction::reopen() {
    {
        // One change to the user: the display and the connect clock go on as they were while
        // the line is closed and opened again; they show the outcome once.
        const QSignalBlocker quiet(&m_terminal);
        m_terminal.close();
        attempt(m_prompter, [&] { m_port.open(); });
    }
    emit lineReopened();
}
