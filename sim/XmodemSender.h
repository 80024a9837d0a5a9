#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The instrument's XMODEM-1K sender: a pure state machine, bytes and time in, bytes out.
// Waits for 'C' (CRC-16) or NAK (additive checksum), sends 1024-byte STX blocks (the last
// padded with 0x1A), resends on NAK or after a silent ACK wait, ends with EOT until ACKed,
// and stops on two CANs from the receiver. Faults for tests are injected per block number
// (1-based, as on the wire).
class XmodemSender {
public:
    static constexpr char SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18,
                          CRC = 'C', PAD = 0x1A;
    static constexpr int BlockSize = 1024;
    static constexpr int MaxRetries = 10;
    static constexpr qint64 StartTimeoutMs = 60000;
    static constexpr qint64 AckTimeoutMs = 10000;

    struct Faults {
        int corruptBlock = 0;  // first sending of this block carries a bad CRC
        int repeatBlock = 0;   // this block is sent again after its ACK
        int stallBlock = 0;    // first sending stops half-way; resent on NAK or timeout
        int cancelBlock = 0;   // instead of this block the sender cancels (CAN CAN)
        int strayEotBlock = 0; // line noise: an EOT just before the first sending of block K
        int skipBlock = 0;     // block K is never sent: the next one goes in its place
        int hangupBlock = 0;   // the line drops half-way through the first sending of block K
    };

    enum class State { WaitStart, WaitAck, WaitEotAck, Done, Failed };

    explicit XmodemSender(QByteArray data) : XmodemSender(std::move(data), Faults()) {}
    XmodemSender(QByteArray data, Faults faults);

    // Starts waiting for the receiver; returns nothing to send yet.
    void start(qint64 nowMs);
    // Bytes from the receiver; returns the bytes to send.
    QByteArray feed(const QByteArray& in, qint64 nowMs);
    // Time passes; returns the bytes to send (resends, cancel).
    QByteArray tick(qint64 nowMs);
    // When tick() next has something to do; -1 when nothing is pending.
    qint64 nextDeadlineMs() const;

    State state() const { return m_state; }
    bool finished() const { return m_state == State::Done || m_state == State::Failed; }
    bool succeeded() const { return m_state == State::Done; }
    QString failure() const { return m_failure; }
    int blockCount() const { return m_blocks; }
    bool crcMode() const { return m_crc; }
    // The hang-up fault has struck: the line is to drop once what was sent has left.
    bool lineDropped() const { return m_lineDropped; }

    static quint16 crc16(const QByteArray& data); // CRC-16/XMODEM (poly 0x1021, init 0)
    // The block frame as sent: STX (SOH for 128 bytes), number, complement, the data padded
    // with 0x1A to the size, CRC or checksum. The tests build what a sender puts on the line
    // with it too; the receiver has its own code on purpose, so that each checks the other
    // (and lrzsz checks both).
    static QByteArray frame(const QByteArray& data, int block, bool crc, int size = BlockSize);

private:
    QByteArray blockFrame(int block, bool crc) const;
    QByteArray sendBlock(qint64 nowMs);
    QByteArray retry(qint64 nowMs, const char* why);
    QByteArray cancel(const QString& why);

    QByteArray m_data;
    Faults m_faults;
    State m_state = State::WaitStart;
    int m_blocks = 0;
    int m_block = 1; // block being sent or awaited
    bool m_crc = true;
    bool m_repeatDone = false, m_corruptDone = false, m_stallDone = false, m_strayEotDone = false;
    bool m_skipDone = false, m_lineDropped = false;
    int m_retries = 0;
    int m_lastCan = 0; // CANs in a row from the receiver
    qint64 m_deadline = -1;
    QString m_failure;
};
