#pragma once

#include "Prompter.h"

#include <QString>
#include <exception>

// Runs a user action. A failure that it leaves unhandled never ends the program: it is shown
// once, with its own text, in a warning box, and the program goes on.
template <typename Action> void reportingFailures(Prompter& prompter, Action&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        prompter.message(QString::fromUtf8(e.what()), Prompter::Buttons::Ok,
                         Prompter::Icon::Warning);
    }
}
