#include "LineGarbler.h"

quint32 LineGarbler::next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return quint32(m_state >> 11);
}

char LineGarbler::garbage() {
    static const quint8 framing[] = {0x00, 0x80, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
    const quint32 r = next();
    return (r & 3) ? char(framing[(r >> 2) % sizeof framing]) : char(0x80 | ((r >> 8) & 0x7F));
}

QByteArray LineGarbler::mismatched(const QByteArray& bytes, int sentBaud, int receiverBaud) {
    if (sentBaud <= 0 || receiverBaud <= 0)
        return QByteArray(bytes.size(), char(0));
    // A slower receiver sees one framing of its own per bit time of its speed; a faster one
    // sees about two broken characters for each one sent.
    const qint64 ratioNum = receiverBaud < sentBaud ? receiverBaud : 2 * sentBaud;
    m_carry += qint64(bytes.size()) * ratioNum;
    const qint64 count = m_carry / sentBaud;
    m_carry %= sentBaud;
    QByteArray out;
    out.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        out.append(garbage());
    return out;
}

QByteArray LineGarbler::noise(const QByteArray& bytes, int oneIn) {
    QByteArray out = bytes;
    if (oneIn <= 0)
        return out;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (next() % quint32(oneIn) == 0)
            out[i] = garbage();
    return out;
}
