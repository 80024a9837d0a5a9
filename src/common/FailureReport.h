#pragma once

#include "Prompter.h"

#include <QString>
#include <exception>
#include <optional>

// Every way the program catches a failure, each named for what it does. One rule for all of
// them: a failure is an exception of the standard kind (the terminal's TerminalError is one),
// and what the user is told is its own text.

inline QString failureText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Runs a step and gives the text of its failure, or nothing when it did not fail: for a
// caller that goes on its own way after a failure.
template <typename Step> std::optional<QString> failureOf(Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        return failureText(e);
    }
    return std::nullopt;
}

// Runs one step of several: its failure is shown with its own text in a warning box, and the
// steps after it still run. False when it failed.
template <typename Step> bool attempt(Prompter& prompter, Step&& step) {
    const std::optional<QString> failure = failureOf(step);
    if (failure)
        prompter.message(*failure, Prompter::Buttons::Ok, Prompter::Icon::Warning);
    return !failure;
}

// Runs a user action. A failure that it leaves unhandled never ends the program: it is shown
// once, with its own text, in a warning box, and the program goes on.
template <typename Action> void reportingFailures(Prompter& prompter, Action&& action) {
    attempt(prompter, action);
}

// Runs a step whose failure changes nothing for what follows; nobody is told.
template <typename Step> void skippingFailure(Step&& step) {
    (void)failureOf(step);
}
