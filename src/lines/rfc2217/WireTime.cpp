/*
 * Tracks when bytes handed to the far port finish sending and how many remain.
 */
#include "WireTime.h"

#include <algorithm>

void WireTime::setSettings(const LineSettings& s) {
    m_characterNs = s.characterNs();
}

void WireTime::handedOver(qsizetype bytes, qint64 nowNs) {
    m_quietAtNs = std::max(nowNs, m_quietAtNs) + bytes * m_characterNs;
}

qint64 WireTime::bytesLeft(qint64 nowNs) const {
    if (m_characterNs <= 0 || m_quietAtNs <= nowNs)
        return 0;
    // Rounds up: with 1000 ns a character and 2500 ns left, (2500 + 999) / 1000 gives 3 bytes.
    return (m_quietAtNs - nowNs + m_characterNs - 1) / m_characterNs;
}
