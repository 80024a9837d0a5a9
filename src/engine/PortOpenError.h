#pragma once

#include "OpenFailure.h"
#include "TerminalError.h"

// A line that would not open, with the kind of the failure: whoever waits for a device to come
// back tells a refusal (busy, permission) but not that it is still away.
class PortOpenError : public TerminalError {
public:
    PortOpenError(OpenFailure::Kind kind, const QString& text)
        : TerminalError(PortOpenFailed, text), m_kind(kind) {}
    // Nothing at the path, or no server answering: the device is not back yet.
    bool deviceAway() const {
        return m_kind == OpenFailure::Kind::Missing || m_kind == OpenFailure::Kind::NoAnswer;
    }

private:
    OpenFailure::Kind m_kind;
};
