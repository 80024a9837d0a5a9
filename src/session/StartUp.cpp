#include "StartUp.h"

#include "CommPort.h"
#include "FailureReport.h"
#include "FlowControl.h"
#include "PortName.h"
#include "TerminalEngine.h"

std::optional<StartUp::Values> StartUp::run(TerminalEngine& terminal, CommPort& port,
                                            Prompter& prompter,
                                            const AppSettings::Properties& stored,
                                            const QDateTime& now) {
    const QString& settings = stored.settings;
    // Refused settings are told, and the line keeps its own; the rest of the start-up still
    // runs, or a typo in the file would leave handshaking, echo and the deployment unset.
    if (!settings.isEmpty())
        attempt(prompter, [&] { terminal.switchLineSettings(settings); });

    // The stored port is not read: the session always starts on COM1.
    port.setName(PortName::name(PortName::RunPort));

    // Xon/Xoff always; a stored mode is only tested for being there.
    const auto xonXoff = [&] { terminal.switchFlowControl(FlowControl::XonXoff); };
    skippingFailure(xonXoff);
    if (!stored.flowControl.isEmpty() && !attempt(prompter, xonXoff))
        return std::nullopt;

    Values values;
    const QString echo = stored.echo.trimmed();
    if (echo.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        values.echo = true;
    else if (echo.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        values.echo = false;
    values.deployment.startDate = now.date();
    values.deployment.startTime = now.time().addSecs(3600);
    values.deployment.sampleInterval = QTime(0, 0, 5);
    values.deployment.nephSerialNumber = 0;
    return values;
}
