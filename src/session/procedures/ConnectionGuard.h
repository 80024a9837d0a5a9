#pragma once

#include <QString>

class Download;
class Prompter;
class TerminalEngine;

// Commands that need the line ask this first: with the line closed it tells the user so,
// and the command sends nothing.
class ConnectionGuard {
public:
    static inline const QString Message =
        QStringLiteral("These options are not available until a Terminal session is Connected");

    // True when the line is open and free; otherwise tells the user why not (OK button) and
    // gives false. While a download has the line, a byte of a command would corrupt it, or go
    // out at the download's speed.
    static bool passes(const TerminalEngine& terminal, const Download& download,
                       Prompter& prompter);
};
