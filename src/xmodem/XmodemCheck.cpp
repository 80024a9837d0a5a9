/*
 * Computes the two XMODEM block checks and judges a received block: blockFault() skips the header,
 * number and complement, requires number XOR complement to be 0xFF (0x01 with 0xFE), then compares
 * the payload's CRC-16 or checksum with the trailing bytes.
 */
#include "XmodemCheck.h"

namespace {

// One table look-up per byte.
struct CrcTable {
    quint16 t[256];
    // Built at compile time: each entry is its byte shifted into the register's high half and run
    // through eight shift-and-XOR steps.
    constexpr CrcTable() : t() {
        for (int i = 0; i < 256; ++i) {
            quint16 c = quint16(i << 8);
            for (int b = 0; b < 8; ++b)
                c = (c & 0x8000) ? quint16((c << 1) ^ 0x1021) : quint16(c << 1);
            t[i] = c;
        }
    }
};
constexpr CrcTable crcTable;

} // namespace

quint16 XmodemCheck::crc16(const char* data, qsizetype size) {
    quint16 crc = 0;
    for (qsizetype i = 0; i < size; ++i)
        crc = quint16((crc << 8) ^ crcTable.t[((crc >> 8) ^ quint8(data[i])) & 0xFF]);
    return crc;
}

quint8 XmodemCheck::checksum(const char* data, qsizetype size) {
    unsigned sum = 0;
    for (qsizetype i = 0; i < size; ++i)
        sum += quint8(data[i]);
    return quint8(sum);
}

QString XmodemCheck::blockFault(const char* block, qsizetype size, bool crc) {
    // A 1029-byte CRC block gives 1029 - 3 - 2 = 1024 payload bytes; the CRC follows them high
    // byte first.
    const qsizetype length = size - 3 - (crc ? 2 : 1);
    const char* payload = block + 3;
    if (quint8(block[1] ^ block[2]) != 0xFF)
        return QStringLiteral("damaged block number");
    if (crc) {
        const quint16 got = quint16((quint8(payload[length]) << 8) | quint8(payload[length + 1]));
        if (crc16(payload, length) != got)
            return QStringLiteral("bad CRC");
    } else if (checksum(payload, length) != quint8(payload[length])) {
        return QStringLiteral("bad checksum");
    }
    return {};
}
