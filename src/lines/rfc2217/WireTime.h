#pragma once

#include "LineSettings.h"

#include <QtGlobal>

// When a serial port at the far end of a network will have sent the bytes handed over to it:
// each byte taken to start as soon as it is handed over, after those before it, at the port's
// speed and framing. Times are nanoseconds on one steady clock. Plain arithmetic.
class WireTime {
public:
    void setSettings(const LineSettings& settings);
    // One character's time at the settings last given.
    qint64 characterNs() const { return m_characterNs; }

    void handedOver(qsizetype bytes, qint64 nowNs);
    // When the port falls quiet, 0 when nothing was ever handed over.
    qint64 quietAtNs() const { return m_quietAtNs; }
    // How many bytes the port has still to send.
    qint64 bytesLeft(qint64 nowNs) const;
    void reset() { m_quietAtNs = 0; }

private:
    qint64 m_characterNs = 0;
    qint64 m_quietAtNs = 0;
};
