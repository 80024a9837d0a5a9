#pragma once

// Builds what an XMODEM sender puts on the line, for tests, with the simulator's sender.

#include "XmodemSender.h"

#include <QByteArray>
#include <QList>

namespace xmodem_test {

inline constexpr char SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18;
inline const QByteArray Cancel = QByteArray(5, CAN) + QByteArray(5, '\b');
// How a sender ends: EOT, and EOT again once the receiver has answered the first with NAK.
inline const QByteArray EndOfTransfer(2, EOT);

// A block as a sender puts it on the line; the data is padded with 0x1A to the block size.
inline QByteArray block(int number, const QByteArray& data, int size = 1024, bool crc = true) {
    return XmodemSender::frame(data, number, crc, size);
}

inline QByteArray damaged(QByteArray b, int index) {
    b[index] = char(b[index] ^ 0x40);
    return b;
}

// Source data with every control byte of the protocol in it.
inline QByteArray source(int size) {
    QByteArray d(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        d[i] = char((i * 7 + i / 256) & 0xFF);
    return d;
}

// The blocks a sender makes of `data`: `sizes` lists each block's size in turn.
inline QByteArray blocks(const QByteArray& data, const QList<int>& sizes, bool crc = true) {
    QByteArray out;
    int at = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        out += block(i + 1, data.mid(at, sizes[i]), sizes[i], crc);
        at += sizes[i];
    }
    return out;
}

inline QByteArray padded(const QByteArray& data, int size) {
    return data.leftJustified(size, 0x1A);
}

} // namespace xmodem_test
