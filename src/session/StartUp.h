#pragma once

#include "AppSettings.h"

class Session;

// Restores the stored line settings and sets the start values of the session's procedures
// and of the deployment parameters. The line stays closed.
class StartUp {
public:
    // Returns false when it ended early (the handshaking refused); the sensor type then stays
    // unset. Stored line settings that the line refuses are told and left out.
    static bool run(Session& session, const AppSettings::Properties& stored);
};
