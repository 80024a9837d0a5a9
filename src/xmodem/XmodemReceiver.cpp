#include "XmodemReceiver.h"

#include "XmodemCheck.h"

#include <algorithm>
#include <cstring>

XmodemReceiver::XmodemReceiver(Timing timing) : m_timing(timing), m_afterEot(timing.charMs) {
    m_out.reserve(16);
    m_data.reserve(8 * 1024);
    m_startText.reserve(StartTextMax);
}

void XmodemReceiver::start(qint64 nowMs, qint64 announcedBytes) {
    m_state = State::Starting;
    m_crc = true;
    m_startTries = 0;
    m_startText.clear();
    m_announced = announcedBytes;
    m_eotAnswered = false;
    m_heldBack.clear();
    m_owedRepeat = -1;
    m_tailLeft = 0;
    m_attemptAnswered = false;
    m_endedOnWordsMs = -1;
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
        // The rest of a block that stopped short may still come: this NAK answers it already.
        m_state = m_tailLeft > 0 ? State::Tail : State::AwaitHeader;
        m_tailFrom = m_blockFill;
    }
    m_afterEot.dropHeld();
    m_attemptAnswered = false;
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
    // One answer per attempt of the sender: what is still to come of a block that stopped
    // short is part of this attempt, not one of its own.
    m_tailLeft = m_state == State::InBlock ? m_blockSize - m_blockFill : 0;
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
    // Bytes read again are purged with the rest: one answer, at the next tick, not one each.
    if (!m_rereading && nowMs - m_lastByteMs >= m_timing.quietMs)
        request(nowMs);
}

void XmodemReceiver::cancel(qint64 nowMs, const QString& reason) {
    if (!active() || m_state == State::Cancelling)
        return;
    m_out.append(cancelSequence());
    m_pendingFailure = reason;
    m_skip = m_state == State::InBlock ? m_blockSize - m_blockFill : m_tailLeft;
    m_state = State::Cancelling;
    m_purgeStartMs = nowMs;
    m_lastByteMs = nowMs;
}

qsizetype XmodemReceiver::feed(QByteArrayView bytes, qint64 nowMs) {
    if (!active()) {
        if (m_state == State::Done && m_endedOnWordsMs >= 0 && nowMs - m_endedOnWordsMs < LateEotMs)
            m_out.append(QByteArray(bytes.count(EOT), ACK));
        return 0;
    }
    if (!bytes.isEmpty())
        m_lastByteMs = nowMs;
    return take(bytes.data(), bytes.size(), nowMs);
}

void XmodemReceiver::beginBlock(char header) {
    m_attemptAnswered = false;
    m_block[0] = header;
    m_blockFill = 1;
    m_blockSize = frameSize(header);
    m_state = State::InBlock;
}

qsizetype XmodemReceiver::take(const char* p, qsizetype n, qint64 nowMs) {
    qsizetype i = 0;
    while (i < n) {
        switch (m_state) {
        case State::Starting:
        case State::AwaitHeader: {
            const char c = p[i++];
            const qsizetype end = headerByte(c, i, nowMs);
            if (end >= 0)
                return end;
            break;
        }
        case State::InBlock:
        case State::Tail: {
            const bool tail = m_state == State::Tail;
            const qsizetype got = std::min(n - i, tail ? m_tailLeft : m_blockSize - m_blockFill);
            std::memcpy(m_block.data() + m_blockFill, p + i, size_t(got));
            m_blockFill += got;
            i += got;
            if (tail && (m_tailLeft -= got) == 0)
                endTail(nowMs);
            else if (!tail && m_blockFill == m_blockSize)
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
            if (m_skip > 0) {
                const qsizetype got = std::min(n - i, m_skip);
                i += got;
                m_skip -= got;
            } else if (p[i] == SOH || p[i] == STX) { // a block the sender had begun
                m_skip = frameSize(p[i++]) - 1;
            } else if (p[i] == EOT || p[i] == CAN) {
                ++i;
            } else { // what the sender says after giving up: the caller's
                fail(m_pendingFailure);
                return i;
            }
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

// A byte where the sender's start or a block's header is awaited. Returns the bytes of this
// feed that were the transfer's once it has ended, else -1; `next` is where the feed goes on
// after `c`.
qsizetype XmodemReceiver::headerByte(char c, qsizetype next, qint64 nowMs) {
    if (checkSenderCancel(c))
        return next;
    if (c == SOH || c == STX) {
        if (m_eotAnswered) { // the EOT was noise after all
            m_eotAnswered = false;
            if (m_eotAnsweredWithNak)
                m_owedRepeat = m_expected;
        }
        m_afterEot.dropHeld();
        beginBlock(c);
    } else if (c == EOT) {
        endOfTransmission(nowMs);
        if (finished())
            return next;
    } else if (c == CAN) {
        m_afterEot.dropHeld();
    } else if (m_eotAnswered && m_state == State::AwaitHeader) {
        return afterAnsweredEot(c, next, nowMs);
    } else if (m_attemptAnswered && m_state == State::AwaitHeader) {
        // More of a block already asked for again: one answer per attempt, however many gaps.
    } else if (m_state == State::AwaitHeader) {
        unexpectedByte(c, nowMs);
    } else if (m_startText.size() < StartTextMax) {
        // Before the sender answers, text (the end of its announcement, or why it will not
        // send) is kept aside to tell the user if nothing comes.
        m_startText.append(c);
    }
    return -1;
}

void XmodemReceiver::unexpectedByte(char c, qint64 nowMs) {
    error(nowMs, QStringLiteral("unexpected byte 0x%1 before block %2")
                     .arg(quint8(c), 2, 16, QLatin1Char('0'))
                     .arg(m_progress.blocks + 1));
}

// After the NAKed EOT, a byte that is no header, EOT or CAN; returns as headerByte() does.
qsizetype XmodemReceiver::afterAnsweredEot(char c, qsizetype next, qint64 nowMs) {
    switch (m_afterEot.take(c, nowMs)) {
    case XmodemAfterEot::Verdict::Held:
        return -1;
    case XmodemAfterEot::Verdict::Words: {
        const qsizetype words = next - 2; // where the held character is, in this feed
        if (words < 0)
            m_heldBack = QByteArray(1, m_afterEot.held());
        endOfData();
        m_endedOnWordsMs = nowMs;
        return std::max<qsizetype>(0, words);
    }
    case XmodemAfterEot::Verdict::Noise:
        unexpectedByte(c, nowMs); // the EOT stays answered
        return -1;
    case XmodemAfterEot::Verdict::RestOfBlock:
        break;
    }
    m_eotAnswered = false;
    beginBlock(m_blockSize > 0 && m_blockSize < 1024 ? SOH : STX);
    if (m_afterEot.holding())
        m_block[m_blockFill++] = m_afterEot.held();
    m_afterEot.dropHeld();
    m_block[m_blockFill++] = c;
    m_tailFrom = 1;
    m_tailLeft = m_blockSize - m_blockFill;
    m_state = State::Tail;
    return -1;
}

// The rest of a block already answered has come, or the line went quiet before it did. When
// the block does not check out and what came starts like a block, a byte of the first attempt
// was lost and this is the sender's next one: it is read again as such.
void XmodemReceiver::endTail(qint64 nowMs) {
    m_attemptAnswered = m_tailLeft > 0;
    m_tailLeft = 0;
    m_state = State::AwaitHeader;
    const char first = m_blockFill > m_tailFrom ? m_block[m_tailFrom] : 0;
    if ((first != SOH && first != STX) || (m_blockFill == m_blockSize && blockFault().isEmpty()))
        return;
    const QByteArray again(m_block.data() + m_tailFrom, m_blockFill - m_tailFrom);
    m_rereading = true;
    take(again.data(), again.size(), nowMs);
    m_rereading = false;
}

void XmodemReceiver::endOfTransmission(qint64 nowMs) {
    if (!m_eotAnswered) {
        // One EOT may be line noise in front of a block; a sender that means it repeats it
        // until it is acknowledged. Before the first block the answer is the start request,
        // which a sender that has already started ignores.
        m_eotAnswered = true;
        m_afterEot.answered(nowMs);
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
    endOfData();
}

void XmodemReceiver::endOfData() {
    if (m_progress.blocks == 0)
        fail(QStringLiteral("the instrument ended the transfer before sending any data"));
    else if (m_announced >= 0 && m_progress.bytes < m_announced)
        fail(QStringLiteral("the instrument announced %1 bytes, only %2 arrived")
                 .arg(m_announced)
                 .arg(m_progress.bytes));
    else
        m_state = State::Done;
}

QString XmodemReceiver::blockFault() const {
    return XmodemCheck::blockFault(m_block.data(), m_blockSize, m_crc);
}

void XmodemReceiver::blockComplete(qint64 nowMs) {
    m_lastWasCan = false;
    if (const QString why = blockFault(); !why.isEmpty()) {
        error(nowMs, why);
        return;
    }
    const quint8 number = quint8(m_block[1]);
    const qsizetype length = m_blockSize - 3 - (m_crc ? 2 : 1);
    const char* payload = m_block.data() + 3;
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
    case State::Tail:
        if (m_blockFill > m_tailFrom && nowMs - m_lastByteMs >= m_timing.quietMs) {
            endTail(nowMs);
            return;
        }
        [[fallthrough]];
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
    case State::Tail: {
        const qint64 block = m_lastRequestMs + m_timing.blockMs;
        return m_blockFill > m_tailFrom ? std::min(block, m_lastByteMs + m_timing.quietMs) : block;
    }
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
