#pragma once

#include "OpenFailure.h"
#include "TerminalError.h"

// A line that would not open, with the kind of the failure: whoever waits for a device to come
// back tells a refusal (busy, permission) but not that it is still away.
class PortOpenError : public TerminalError {
public:
    PortOpenError(const OpenFailure& failure, const QString& port, const QString& device,
                  OpenFailure::Advice advice)
        : TerminalError(PortOpenFailed, failure.message(port, device, advice)), m_failure(failure),
          m_port(port), m_device(device) {}
    // Nothing at the path, or no server answering: the device is not back yet.
    bool deviceAway() const {
        return m_failure.kind == OpenFailure::Kind::Missing ||
               m_failure.kind == OpenFailure::Kind::NoAnswer;
    }
    // The message for whoever waits for the device, and opens it once it is free.
    QString textWhileWaiting() const {
        return m_failure.message(m_port, m_device, OpenFailure::Advice::Waiting);
    }

private:
    OpenFailure m_failure;
    QString m_port;
    QString m_device;
};
