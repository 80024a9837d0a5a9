#include "PropertiesAction.h"

#include "AppSettings.h"
#include "CommPort.h"
#include "Download.h"
#include "FailureReport.h"
#include "LineKinds.h"
#include "LineSettings.h"
#include "PortName.h"
#include "Prompter.h"
#include "Reconnection.h"
#include "SerialDevices.h"
#include "SessionView.h"
#include "TerminalEngine.h"

#include <QSignalBlocker>

PropertiesAction::PropertiesAction(TerminalEngine& terminal, CommPort& port, Download& download,
                                   Reconnection& reconnection, Prompter& prompter,
                                   SessionView& view)
    : m_terminal(terminal), m_port(port), m_download(download), m_reconnection(reconnection),
      m_prompter(prompter), m_view(view), m_findDevices(&SerialDevices::found) {}

void PropertiesAction::run() {
    reportingFailures(m_prompter, [this] {
        if (refusedDuringDownload())
            return;
        const auto choice = m_view.askProperties(dialogStart());
        if (!choice)
            return;
        // The dialog refuses at OK; a view without it may still bring a refused choice.
        if (const QString why = refusal(*choice); !why.isEmpty()) {
            m_prompter.message(why, Prompter::Buttons::Ok, Prompter::Icon::Warning);
            return;
        }
        m_echo = choice->echo;
        m_reconnection.setEnabledEndingWait(choice->reconnect);
        AppSettings::saveReconnect(choice->reconnect);
        changePort(choice->port, choice->device);
        // Each refusal below is told, and the rest of OK still applies.
        attempt(m_prompter, [&] { m_terminal.switchLineSettings(choice->settings); });
        m_view.showLineSettings(m_terminal.lineSettings().toString());
        attempt(m_prompter, [&] { m_terminal.switchFlowControl(choice->flow); });
        // A receive that ended without the instrument saying it went back leaves the line to
        // the user: this was their answer.
        m_download.lineTakenByUser();
        AppSettings::saveProperties(m_terminal.lineSettings().toString(), m_port.name(),
                                    int(m_terminal.flowControl()), m_echo);
    });
}

// The line is at the download's settings, or is about to be: what OK applied would be undone
// by the download, or would break it, and the download's speed would be stored for the next
// start. A download that only waits for the instrument may never be taken (an instrument that
// does not answer at this speed): the user may give it up, and changing the line is then the
// remedy. The instrument goes on while the question is open (its prompts are answered behind
// it), so the state is looked at again when the answer comes back.
bool PropertiesAction::refusedDuringDownload() {
    if (m_download.underWay()) {
        refuseWhileRunning();
        return true;
    }
    if (!m_download.waitingForInstrument())
        return false;
    if (m_prompter.message(QStringLiteral("A download is waiting for the instrument. Cancel it "
                                          "and open Properties?"),
                           Prompter::Buttons::YesNoDefaultNo,
                           Prompter::Icon::Question) != Prompter::Answer::Yes)
        return true;
    if (m_download.underWay()) { // it began meanwhile
        refuseWhileRunning();
        return true;
    }
    m_download.giveUp();
    return false;
}

void PropertiesAction::refuseWhileRunning() {
    m_prompter.message(QStringLiteral("The port properties cannot be changed while a download is "
                                      "running. Nothing was changed."),
                       Prompter::Buttons::Ok, Prompter::Icon::Warning);
}

PortPropertiesStart PropertiesAction::dialogStart() const {
    PortPropertiesStart start;
    start.commPort = m_port.name();
    start.echo = m_echo;
    start.portDevices = m_port.devices();
    start.devices = m_findDevices();
    start.reconnect = m_reconnection.enabled();
    start.line = m_terminal.lineSettings();
    start.flow = m_terminal.flowControl();
    start.lineOpen = m_terminal.isOpen();
    start.refusal = [this](const PortPropertiesChoice& choice) { return refusal(choice); };
    return start;
}

// Settings that the serial line would refuse are not applied or stored, or every later Connect
// would fail with them; an address that would only fail at the next Connect is refused while
// the user still has it in front of them.
QString PropertiesAction::refusal(const PortPropertiesChoice& choice) const {
    QString why = LineSettings::refusal(choice.settings);
    if (!why.isEmpty())
        return why + QStringLiteral(" Nothing was changed: choose other settings.");
    why = LineKinds::refusal(choice.device);
    if (!why.isEmpty())
        return QStringLiteral("The device %1 cannot be used: %2. Nothing was changed: correct "
                              "the device.")
            .arg(choice.device.trimmed(), why);
    return QString();
}

void PropertiesAction::changePort(int chosen, const QString& device) {
    if (chosen == 0)
        return;
    const QString port = PortName::name(chosen);
    const int current = PortName::number(m_port.name());
    bool deviceChanged = false;
    if (!device.isEmpty() && device != m_port.deviceFor(port)) {
        // The user's choice is for good: stored, and it ends what --port said for this run.
        m_port.chooseDevice(chosen, device);
        deviceChanged = true;
    }
    if (chosen == current && !deviceChanged)
        return;
    m_port.setName(port);
    if (m_terminal.isOpen())
        reopen();
    m_reconnection.awaitChangedPort();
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
