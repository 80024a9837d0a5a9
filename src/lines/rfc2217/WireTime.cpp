#include "WireTime.h"

#include <algorithm>

void WireTime::setSettings(const LineSettings& s) {
    const double stop = s.stopBits == u"1.5" ? 1.5 : s.stopBits == u"2" ? 2 : 1;
    const double bits = 1 + s.dataBits + (s.parity.toLower() == u'n' ? 0 : 1) + stop;
    m_characterNs = qint64(bits * 1e9 / std::max(1, s.speed));
}

void WireTime::handedOver(qsizetype bytes, qint64 nowNs) {
    m_quietAtNs = std::max(nowNs, m_quietAtNs) + bytes * m_characterNs;
}

qint64 WireTime::bytesLeft(qint64 nowNs) const {
    if (m_characterNs <= 0 || m_quietAtNs <= nowNs)
        return 0;
    return (m_quietAtNs - nowNs + m_characterNs - 1) / m_characterNs;
}
