#pragma once

#include "AppSettings.h"
#include "DeploymentParameters.h"

#include <QDateTime>
#include <optional>

class CommPort;
class Prompter;
class TerminalEngine;

// Restores the stored line settings and handshaking on the terminal, with COM1 as the port,
// and says what the session's procedures start from. The line stays closed.
class StartUp {
public:
    struct Values {
        std::optional<bool> echo; // the stored echo choice, when it is a truth value
        DeploymentParameters deployment;
    };

    // Nothing when it ended early (the handshaking refused): the echo, the deployment and the
    // sensor type then stay unset. Stored line settings that the line refuses are told and left
    // out.
    static std::optional<Values> run(TerminalEngine& terminal, CommPort& port, Prompter& prompter,
                                     const AppSettings::Properties& stored, const QDateTime& now);
};
