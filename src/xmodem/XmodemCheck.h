#pragma once

#include <QString>

// The two checks an XMODEM block may carry.
namespace XmodemCheck {

// CRC-16/XMODEM: polynomial 0x1021, initial value 0.
quint16 crc16(const char* data, qsizetype size);
// The additive checksum of the original protocol: the sum of the bytes, modulo 256.
quint8 checksum(const char* data, qsizetype size);
// What is wrong with a whole block as it came (header, number, its complement, data, then the
// CRC-16 or the checksum), or an empty text when it checks out.
QString blockFault(const char* block, qsizetype size, bool crc);

} // namespace XmodemCheck
