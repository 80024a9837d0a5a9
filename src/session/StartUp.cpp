#include "StartUp.h"

#include "Clock.h"
#include "FailureReport.h"
#include "PortName.h"
#include "Session.h"

bool StartUp::run(Session& session, const AppSettings::Properties& stored) {
    TerminalEngine& terminal = session.terminal();
    Prompter& prompter = session.prompter();
    session.reconnection().setEnabledEndingWait(AppSettings::loadReconnect());
    const QString& settings = stored.settings;
    // Refused settings are told, and the line keeps its own; the rest of the start-up still
    // runs, or a typo in the file would leave handshaking, echo and the deployment unset.
    if (!settings.isEmpty())
        attempt(prompter, [&] { terminal.switchLineSettings(settings); });

    // The stored port is not read: the session always starts on COM1.
    session.port().setName(PortName::name(PortName::RunPort));

    // Xon/Xoff always; a stored mode is only tested for being there.
    const auto xonXoff = [&] { terminal.switchFlowControl(FlowControl::XonXoff); };
    skippingFailure(xonXoff);
    if (!stored.flowControl.isEmpty() && !attempt(prompter, xonXoff))
        return false;

    const QString echo = stored.echo.trimmed();
    if (echo.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        session.properties().setEcho(true);
    else if (echo.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        session.properties().setEcho(false);

    const QDateTime now = session.clock().now();
    DeploymentParameters& deployment = session.deployment();
    deployment.startDate = now.date();
    deployment.startTime = now.time().addSecs(3600);
    deployment.sampleInterval = QTime(0, 0, 5);
    deployment.nephSerialNumber = 0;
    session.configuration().setSensorType(QStringLiteral("ZORV"));
    return true;
}
