#include "StartUp.h"

#include "Clock.h"
#include "DeploymentParameters.h"
#include "FailureReport.h"
#include "SessionState.h"
#include "TerminalControl.h"

bool StartUp::run(TerminalControl& terminal, const AppSettings::Properties& stored,
                  Prompter& prompter, const Clock& clock, SessionState& state,
                  DeploymentParameters& deployment) {
    const QString& settings = stored.settings;
    // Refused settings are told, and the line keeps its own; the rest of the start-up still
    // runs, or a typo in the file would leave handshaking, echo and the deployment unset.
    if (!settings.isEmpty())
        attempt(prompter, [&] { terminal.setSettings(settings); });

    // The stored port is not read: the session always starts on COM1.
    terminal.setCommPort(QStringLiteral("COM1"));

    // Xon/Xoff always; a stored mode is only tested for being there.
    skippingFailure([&] { terminal.setHandshaking(1); });
    if (!stored.handshaking.isEmpty() && !attempt(prompter, [&] { terminal.setHandshaking(1); }))
        return false;

    const QString echo = stored.echo.trimmed();
    if (echo.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        state.echo = true;
    else if (echo.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        state.echo = false;

    const QDateTime now = clock.now();
    deployment.startDate = now.date();
    deployment.startTime = now.time().addSecs(3600);
    deployment.sampleInterval = QTime(0, 0, 5);
    deployment.nephSerialNumber = 0;
    state.sensorType = QStringLiteral("ZORV");
    state.captureOpen = false;
    state.downloadActive = false;
    return true;
}
