#include "StartUp.h"

#include "Clock.h"
#include "DeploymentParameters.h"
#include "Prompter.h"
#include "SessionState.h"
#include "TerminalControl.h"
#include "TerminalError.h"

namespace {

void warn(Prompter& prompter, const TerminalError& e) {
    prompter.message(e.text(), Prompter::Buttons::Ok, Prompter::Icon::Warning);
}

} // namespace

bool StartUp::run(TerminalControl& terminal, const AppSettings::Properties& stored,
                  Prompter& prompter, const Clock& clock, SessionState& state,
                  DeploymentParameters& deployment) {
    const QString& settings = stored.settings;
    if (!settings.isEmpty()) {
        try {
            terminal.setSettings(settings);
        } catch (const TerminalError& e) {
            // Told, and the line keeps its own settings; the rest of the start-up still runs,
            // or a typo in the file would leave handshaking, echo and the deployment unset.
            warn(prompter, e);
        }
    }

    // The stored port is not read: the session always starts on COM1.
    try {
        terminal.setCommPort(QStringLiteral("COM1"));
    } catch (const TerminalError&) {
    }

    // Xon/Xoff always; a stored mode is only tested for being there.
    const QString& handshaking = stored.handshaking;
    try {
        terminal.setHandshaking(1);
    } catch (const TerminalError&) {
    }
    if (!handshaking.isEmpty()) {
        try {
            terminal.setHandshaking(1);
        } catch (const TerminalError& e) {
            warn(prompter, e);
            return false;
        }
    }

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
