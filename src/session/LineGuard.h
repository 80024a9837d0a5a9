#pragma once

#include "Prompter.h"
#include "SaxComm.h"

#include <QString>

// Commands that need the instrument first check that the line is open.
namespace ConnectionGuard {

inline const QString Message =
    QStringLiteral("These options are not available until a Terminal session is Connected");

// True when the line is open; otherwise tells the user and returns false.
inline bool passes(const SaxComm& comm, Prompter& prompter) {
    if (comm.lineOpen())
        return true;
    prompter.message(Message, Prompter::Buttons::Ok, Prompter::Icon::None);
    return false;
}

} // namespace ConnectionGuard
