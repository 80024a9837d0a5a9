#pragma once

#include <QtGlobal>

// The two checks an XMODEM block may carry.
namespace XmodemCheck {

// CRC-16/XMODEM: polynomial 0x1021, initial value 0.
quint16 crc16(const char* data, qsizetype size);
// The additive checksum of the original protocol: the sum of the bytes, modulo 256.
quint8 checksum(const char* data, qsizetype size);

} // namespace XmodemCheck
