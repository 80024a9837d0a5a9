#pragma once

#include "TerminalError.h"

#include <optional>

// Runs the call and returns the TerminalError it threw, or nothing when it did not throw:
//     const auto e = catchTerminalError([&] { terminal.open("COM1", "/dev/ttyUSB0"); });
//     QVERIFY(e);
//     QCOMPARE(e->code(), int(TerminalError::PortOpenFailed));
template <typename Call> std::optional<TerminalError> catchTerminalError(Call&& call) {
    try {
        call();
    } catch (const TerminalError& e) {
        return e;
    }
    return std::nullopt;
}
