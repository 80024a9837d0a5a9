#include "XmodemReceiver.h"

#include <algorithm>
#include <cstring>

namespace {

// CRC-16/XMODEM (polynomial 0x1021, initial value 0), one table look-up per byte.
struct CrcTable {
    quint16 t[256];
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

quint16 crc16(const char* data, qsizetype size) {
    quint16 crc = 0;
    for (qsizetype i = 0; i < size; ++i)
        crc = quint16((crc << 8) ^ crcTable.t[((crc >> 8) ^ quint8(data[i])) & 0xFF]);
    return crc;
}

quint8 checksum(const char* data, qsizetype size) {
    unsigned sum = 0;
    for (qsizetype i = 0; i < size; ++i)
        sum += quint8(data[i]);
    return quint8(sum);
}

} // namespace

XmodemReceiver::XmodemReceiver(Timing timing) : m_timing(timing) {
    m_out.reserve(16);
    m_data.reserve(8 * 1024);
    m_startText.reserve(StartTextMax);
}

void XmodemReceiver::start(qint64 nowMs) {
    m_state = State::Starting;
    m_crc = true;
    m_startTries = 0;
    m_startText.clear();
    m_eotAnswered = false;
    m_owedRepeat = -1;
    m_lastByteMs = nowMs;
    request(nowMs);
}

QByteArray XmodemReceiver::takeOutput() {
    return std::exchange(m_out, QByteArray());
}

void XmodemReceiver::request(qint64 nowMs) {
    if (m_state == State::Starting) {
        ++m_startTries;
        m_out.append(m_crc ? CrcStart : NAK);
    } else {
        m_out.append(NAK);
        m_state = State::AwaitHeader;
    }
    m_lastRequestMs = nowMs;
}

bool XmodemReceiver::checkSenderCancel(char byte) {
    if (byte != CAN) {
        m_lastWasCan = false;
        return false;
    }
    if (!m_lastWasCan) {
        m_lastWasCan = true; // one CAN may be line noise
        return false;
    }
    fail(QStringLiteral("the sender cancelled the transfer"));
    return true;
}

void XmodemReceiver::fail(const QString& reason) {
    m_state = State::Failed;
    m_failure = reason;
}

void XmodemReceiver::error(qint64 nowMs, const QString& why) {
    ++m_progress.retries;
    if (++m_errors > m_timing.maxRetries) {
        cancel(nowMs, QStringLiteral("too many errors at block %1 (last: %2)")
                          .arg(m_progress.blocks + 1)
                          .arg(why));
        return;
    }
    // Whatever is still coming of the bad block must be gone before the NAK, or its tail
    // would be taken for the start of the next one.
    m_state = State::Purging;
    m_purgeStartMs = nowMs;
    if (nowMs - m_lastByteMs >= m_timing.quietMs)
        request(nowMs);
}

void XmodemReceiver::cancel(qint64 nowMs, const QString& reason) {
    if (!active() || m_state == State::Cancelling)
        return;
    m_out.append(cancelSequence());
    m_pendingFailure = reason;
    m_state = State::Cancelling;
    m_purgeStartMs = nowMs;
    m_lastByteMs = nowMs;
}

qsizetype XmodemReceiver::feed(QByteArrayView bytes, qint64 nowMs) {
    if (!active())
        return 0;
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    if (n > 0)
        m_lastByteMs = nowMs;
    qsizetype i = 0;
    while (i < n) {
        switch (m_state) {
        case State::Starting:
        case State::AwaitHeader: {
            const char c = p[i++];
            if (checkSenderCancel(c))
                return i;
            if (c == SOH || c == STX) {
                if (m_eotAnswered) { // the EOT was noise after all
                    m_eotAnswered = false;
                    if (m_eotAnsweredWithNak)
                        m_owedRepeat = m_expected;
                }
                m_block[0] = c;
                m_blockFill = 1;
                m_blockSize = 3 + (c == STX ? 1024 : 128) + (m_crc ? 2 : 1);
                m_state = State::InBlock;
            } else if (c == EOT) {
                endOfTransmission(nowMs);
                if (finished())
                    return i;
            } else if (c != CAN && m_state == State::AwaitHeader) {
                error(nowMs, QStringLiteral("unexpected byte 0x%1 before block %2")
                                 .arg(quint8(c), 2, 16, QLatin1Char('0'))
                                 .arg(m_progress.blocks + 1));
            } else if (c != CAN && m_startText.size() < StartTextMax) {
                // Before the sender answers, text (the end of its announcement, or why it
                // will not send) is kept aside to tell the user if nothing comes.
                m_startText.append(c);
            }
            break;
        }
        case State::InBlock: {
            const qsizetype take = std::min(n - i, m_blockSize - m_blockFill);
            std::memcpy(m_block.data() + m_blockFill, p + i, size_t(take));
            m_blockFill += take;
            i += take;
            if (m_blockFill == m_blockSize)
                blockComplete(nowMs);
            break;
        }
        case State::Purging:
            while (i < n) {
                if (checkSenderCancel(p[i++]))
                    return i;
            }
            break;
        case State::Cancelling:
            i = n;
            break;
        case State::Idle:
        case State::Done:
        case State::Failed:
            return i;
        }
        if (finished())
            return i;
    }
    return i;
}

void XmodemReceiver::endOfTransmission(qint64 nowMs) {
    if (!m_eotAnswered) {
        // One EOT may be line noise in front of a block; a sender that means it repeats it
        // until it is acknowledged. Before the first block the answer is the start request,
        // which a sender that has already started ignores.
        m_eotAnswered = true;
        m_eotAnsweredWithNak = m_state != State::Starting || !m_crc;
        if (m_state == State::Starting) {
            request(nowMs);
        } else {
            m_out.append(NAK);
            m_lastRequestMs = nowMs;
        }
        return;
    }
    m_out.append(ACK);
    if (m_progress.blocks == 0)
        fail(QStringLiteral("the instrument ended the transfer before sending any data"));
    else
        m_state = State::Done;
}

void XmodemReceiver::blockComplete(qint64 nowMs) {
    m_lastWasCan = false;
    const quint8 number = quint8(m_block[1]);
    const quint8 complement = quint8(m_block[2]);
    const qsizetype length = m_blockSize - 3 - (m_crc ? 2 : 1);
    const char* payload = m_block.data() + 3;
    if (quint8(number ^ complement) != 0xFF) {
        error(nowMs, QStringLiteral("damaged block number"));
        return;
    }
    bool good;
    if (m_crc) {
        const quint16 got = quint16((quint8(payload[length]) << 8) | quint8(payload[length + 1]));
        good = crc16(payload, length) == got;
    } else {
        good = checksum(payload, length) == quint8(payload[length]);
    }
    if (!good) {
        error(nowMs, m_crc ? QStringLiteral("bad CRC") : QStringLiteral("bad checksum"));
        return;
    }
    if (number == m_expected) {
        if (m_owedRepeat >= 0 && number != m_owedRepeat)
            m_owedRepeat = -1; // the sender did not repeat it
        m_out.append(ACK);     // first, so that it leaves before the data is handled
        m_data.append(payload, length);
        m_progress.bytes += length;
        ++m_progress.blocks;
        ++m_expected;
        m_errors = 0;
    } else if (m_progress.blocks > 0 && number == quint8(m_expected - 1)) {
        // Our ACK was lost and the sender repeats the block: acknowledge, keep the first. The
        // repeat owed for a noise EOT was acknowledged already, with the first one.
        if (number == m_owedRepeat)
            m_owedRepeat = -1;
        else
            m_out.append(ACK);
        ++m_progress.retries;
    } else {
        cancel(nowMs, QStringLiteral("block %1 arrived out of sequence (block %2 expected)")
                          .arg(number)
                          .arg(m_expected));
        return;
    }
    m_state = State::AwaitHeader;
    m_lastRequestMs = nowMs;
}

void XmodemReceiver::tick(qint64 nowMs) {
    switch (m_state) {
    case State::Starting:
        if (nowMs - m_lastRequestMs < m_timing.startRepeatMs)
            return;
        if (m_startTries >= m_timing.maxRetries) {
            const QString said = QString::fromLatin1(m_startText).simplified();
            fail(said.isEmpty() ? QStringLiteral("the sender did not start sending")
                                : QStringLiteral("the sender did not start sending (it sent "
                                                 "\"%1\")")
                                      .arg(said));
            return;
        }
        if (m_crc && m_startTries >= m_timing.crcTries)
            m_crc = false; // a sender without CRC-16 waits for a NAK
        request(nowMs);
        return;
    case State::AwaitHeader:
        if (nowMs - m_lastRequestMs >= m_timing.blockMs)
            error(nowMs, QStringLiteral("no block within %1 s").arg(m_timing.blockMs / 1000));
        return;
    case State::InBlock:
        if (nowMs - m_lastByteMs >= m_timing.charMs)
            error(nowMs, QStringLiteral("block %1 stopped in the middle").arg(m_expected));
        return;
    case State::Purging:
        if (nowMs - m_lastByteMs >= m_timing.quietMs ||
            nowMs - m_purgeStartMs >= m_timing.purgeMaxMs)
            request(nowMs);
        return;
    case State::Cancelling:
        if (nowMs - m_lastByteMs >= m_timing.quietMs ||
            nowMs - m_purgeStartMs >= m_timing.purgeMaxMs)
            fail(m_pendingFailure);
        return;
    case State::Idle:
    case State::Done:
    case State::Failed:
        return;
    }
}

qint64 XmodemReceiver::nextTimeoutMs() const {
    switch (m_state) {
    case State::Starting:
        return m_lastRequestMs + m_timing.startRepeatMs;
    case State::AwaitHeader:
        return m_lastRequestMs + m_timing.blockMs;
    case State::InBlock:
        return m_lastByteMs + m_timing.charMs;
    case State::Purging:
    case State::Cancelling:
        return std::min(m_lastByteMs + m_timing.quietMs, m_purgeStartMs + m_timing.purgeMaxMs);
    case State::Idle:
    case State::Done:
    case State::Failed:
        break;
    }
    return -1;
}
