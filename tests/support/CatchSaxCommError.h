#pragma once

#include "SaxCommError.h"

#include <optional>

// Runs the call and returns the SaxCommError it threw, or nothing when it did not throw:
//     const auto e = catchSaxCommError([&] { comm.setLineOpen(true); });
//     QVERIFY(e);
//     QCOMPARE(e->code(), int(SaxCommError::PortOpenFailed));
template <typename Call> std::optional<SaxCommError> catchSaxCommError(Call&& call) {
    try {
        call();
    } catch (const SaxCommError& e) {
        return e;
    }
    return std::nullopt;
}
