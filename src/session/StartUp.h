#pragma once

#include "AppSettings.h"

class Clock;
class Prompter;
class TerminalControl;
struct DeploymentParameters;
struct SessionState;

// Restores the stored line settings and sets the start values of the session and of the
// deployment parameters. The line stays closed.
class StartUp {
public:
    // Returns false when it ended early (the handshaking refused); SensorType then stays
    // empty. Stored line settings that the line refuses are told and left out.
    static bool run(TerminalControl& terminal, const AppSettings::Properties& stored,
                    Prompter& prompter, const Clock& clock, SessionState& state,
                    DeploymentParameters& deployment);
};
