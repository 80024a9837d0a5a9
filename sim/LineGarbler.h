#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a receiver sees of bytes sent at one speed while it listens at another, and line
// noise. Garbage is made of zero bytes and bytes with the high bit set only, as framing
// errors look, so it never spells a text prompt or an XMODEM control character.
class LineGarbler {
public:
    explicit LineGarbler(quint64 seed = 1) : m_state(seed | 1) {}

    // The bytes as a receiver at receiverBaud gets them: a slower receiver gets fewer,
    // a faster one more, all garbage.
    QByteArray mismatched(const QByteArray& bytes, int sentBaud, int receiverBaud);
    // Corrupts about one byte in `oneIn` with a garbage byte.
    QByteArray noise(const QByteArray& bytes, int oneIn);

    static bool isGarbage(char c) { return c == 0 || (quint8(c) & 0x80); }

private:
    quint32 next();
    char garbage();

    quint64 m_state;
    qint64 m_carry = 0; // fractional bytes carried between calls, in sentBaud units
};
