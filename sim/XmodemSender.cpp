/*
 * Implements the sending side of an XMODEM transfer as a state machine driven only by the bytes
 * and times the caller passes in; it does no I/O itself. start() arms a wait for the receiver's
 * start character. feed() turns received bytes into frames to send, and tick() turns expired
 * deadlines into resends or a cancel. sendBlock() is the single place where a frame is built and
 * where the per-block test faults are applied. Each fault except the cancel fires only once,
 * guarded by its done flag. Callers should call tick() no later than nextDeadlineMs().
 */
#include "XmodemSender.h"

XmodemSender::XmodemSender(QByteArray data, Faults faults)
    : m_data(std::move(data)), m_faults(faults) {
    // Rounds up to whole blocks: 2500 bytes give (2500 + 1023) / 1024 = 3 blocks, the last holding
    // 452 bytes plus padding. Empty data gives 0 blocks, so the first sendBlock() goes straight to
    // EOT.
    m_blocks = int((m_data.size() + BlockSize - 1) / BlockSize);
}

quint16 XmodemSender::crc16(const QByteArray& data) {
    quint16 crc = 0;
    for (char c : data) {
        // Shifts each byte into the top of the register and processes it most significant bit
        // first. There is no reflection and no final XOR, so the result is the value appended
        // big-endian after the payload.
        crc ^= quint16(quint8(c)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QByteArray XmodemSender::frame(const QByteArray& data, int block, bool crc, int size) {
    // Data longer than `size` is cut to it, and shorter data is filled with PAD. For example, 100
    // bytes at size 128 gain 28 PAD bytes.
    QByteArray payload = data.left(size);
    payload.append(QByteArray(size - payload.size(), PAD));
    QByteArray out;
    out.reserve(size + 5);
    // Only a full BlockSize payload is marked STX; every other size, including the usual 128, gets
    // SOH.
    out.append(size == BlockSize ? STX : SOH);
    // Block numbers wrap modulo 256: block 256 goes out as 0x00 with complement 0xFF, and block 1
    // as 0x01 with 0xFE.
    out.append(char(block & 0xFF));
    out.append(char(~block & 0xFF));
    out.append(payload);
    if (crc) {
        const quint16 c = crc16(payload);
        out.append(char(c >> 8));
        out.append(char(c & 0xFF));
    } else {
        // The checksum is the byte sum modulo 256, and it covers only the padded payload, not the
        // header.
        quint8 sum = 0;
        for (char ch : payload)
            sum = quint8(sum + quint8(ch));
        out.append(char(sum));
    }
    return out;
}

QByteArray XmodemSender::blockFrame(int block, bool crc) const {
    // Blocks are numbered from 1, so block 1 starts at offset 0 and block 3 at 2048. mid() returns
    // a short tail for the last block, and frame() pads it.
    return frame(m_data.mid(qsizetype(block - 1) * BlockSize, BlockSize), block, crc);
}

void XmodemSender::start(qint64 nowMs) {
    m_state = State::WaitStart;
    // The receiver gets StartTimeoutMs to send 'C' or NAK before tick() gives up with "no
    // receiver".
    m_deadline = nowMs + StartTimeoutMs;
}

QByteArray XmodemSender::sendBlock(qint64 nowMs) {
    // Every send, whether a first send, a resend or EOT, restarts the ACK timer.
    m_deadline = nowMs + AckTimeoutMs;
    // Advancing the counter here means block K+1's data goes out numbered K+1 where the receiver
    // expects K. Later ACKs keep counting from there.
    if (m_block == m_faults.skipBlock && !m_skipDone) {
        m_skipDone = true;
        ++m_block; // a sender that lost count
    }
    // Once the counter passes the last block, EOT is sent and resent until ACKed. Retries in
    // WaitEotAck come back through this path and resend EOT, not a block.
    if (m_block > m_blocks) {
        m_state = State::WaitEotAck;
        return QByteArray(1, EOT);
    }
    // This fault has no done flag, so reaching this block always cancels, including on a resend.
    if (m_block == m_faults.cancelBlock)
        return cancel(QStringLiteral("cancelled by the sender at block %1").arg(m_block));
    m_state = State::WaitAck;
    QByteArray f = blockFrame(m_block, m_crc);
    if (m_block == m_faults.corruptBlock && !m_corruptDone) {
        m_corruptDone = true;
        // Offset 3 skips the header (marker, number, complement), so this flips bits in the
        // payload's middle byte after the CRC or checksum was computed.
        f[3 + BlockSize / 2] = char(f[3 + BlockSize / 2] ^ 0x55);
    }
    if (m_block == m_faults.stallBlock && !m_stallDone) {
        m_stallDone = true;
        // The frame is cut to its 3-byte header plus half the payload. The receiver is left
        // waiting, and the sender recovers through a NAK or the ACK timeout.
        f.truncate(3 + BlockSize / 2);
    }
    if (m_block == m_faults.hangupBlock && !m_lineDropped) {
        m_lineDropped = true;
        f.truncate(3 + BlockSize / 2);
    }
    if (m_block == m_faults.strayEotBlock && !m_strayEotDone) {
        // The sender does not know about it: to its state the byte is noise on the line.
        m_strayEotDone = true;
        // The EOT goes before the frame, so a receiver that honours it ends early.
        f.prepend(EOT);
    }
    return f;
}

QByteArray XmodemSender::retry(qint64 nowMs, const char* why) {
    // The counter is incremented before the test, so MaxRetries resends are allowed and the next
    // failure cancels. feed() clears it on every ACK.
    if (++m_retries > MaxRetries)
        return cancel(QStringLiteral("too many retries (%1)").arg(QLatin1String(why)));
    return sendBlock(nowMs);
}

QByteArray XmodemSender::cancel(const QString& why) {
    m_state = State::Failed;
    m_failure = why;
    m_deadline = -1;
    return QByteArray(2, CAN);
}

QByteArray XmodemSender::feed(const QByteArray& in, qint64 nowMs) {
    QByteArray out;
    for (char c : in) {
        if (finished())
            break;
        if (c == CAN) {
            // Two CANs in a row end the transfer, even when they arrive in separate feed() calls,
            // because the count is a member. A single CAN changes nothing, and any other byte
            // resets the count.
            if (++m_lastCan >= 2) {
                m_state = State::Failed;
                m_failure = QStringLiteral("cancelled by the receiver");
                m_deadline = -1;
            }
            continue;
        }
        m_lastCan = 0;
        switch (m_state) {
        case State::WaitStart:
            // The start character picks the check type: 'C' selects CRC-16 and NAK selects the
            // additive checksum. It also restarts from block 1 with a clear retry count.
            if (c == CRC || c == NAK) {
                m_crc = (c == CRC);
                m_block = 1;
                m_retries = 0;
                out += sendBlock(nowMs);
            }
            break;
        case State::WaitAck:
            if (c == ACK) {
                m_retries = 0;
                // The repeat fault holds the counter once, so the ACKed block goes out again
                // exactly as after a lost ACK.
                if (m_block == m_faults.repeatBlock && !m_repeatDone) {
                    m_repeatDone = true; // the same block once more, as a lost ACK would cause
                } else {
                    ++m_block;
                }
                out += sendBlock(nowMs);
            } else if (c == NAK) {
                out += retry(nowMs, "NAK");
            } // anything else (a late 'C', noise) is ignored
            break;
        case State::WaitEotAck:
            if (c == ACK) {
                m_state = State::Done;
                m_deadline = -1;
            } else if (c == NAK) {
                out += retry(nowMs, "NAK on EOT");
            }
            break;
        case State::Done:
        case State::Failed:
            break;
        }
    }
    return out;
}

QByteArray XmodemSender::tick(qint64 nowMs) {
    // A deadline of -1 means nothing is pending. That holds after cancel() and on Done, so a late
    // tick after the end sends nothing.
    if (m_deadline < 0 || nowMs < m_deadline || finished())
        return {};
    // In WaitStart a timeout cancels at once instead of resending, since there is no block to
    // resend yet.
    if (m_state == State::WaitStart)
        return cancel(QStringLiteral("no receiver"));
    return retry(nowMs, "timeout");
}

qint64 XmodemSender::nextDeadlineMs() const {
    // Finished senders report -1, so a host loop stops scheduling them.
    return finished() ? -1 : m_deadline;
}
