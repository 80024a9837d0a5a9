#pragma once

#include "XmodemAfterEot.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

// The receiving side of XMODEM / XMODEM-1K as a pure state machine: received bytes and the
// monotonic time in, bytes to send, accepted data, progress and the outcome out. No I/O, no
// timers: the owner calls tick() when nextTimeoutMs() has come and takes the output after
// every call.
class XmodemReceiver {
public:
    static constexpr char SOH = 0x01;
    static constexpr char STX = 0x02;
    static constexpr char EOT = 0x04;
    static constexpr char ACK = 0x06;
    static constexpr char BS = 0x08;
    static constexpr char NAK = 0x15;
    static constexpr char CAN = 0x18;
    static constexpr char CrcStart = 'C';
    // At least two CANs cancel; the backspaces wipe them off a terminal that shows them.
    static QByteArray cancelSequence() { return QByteArray(5, CAN) + QByteArray(5, BS); }

    static constexpr qint64 LateEotMs = 30000;

    struct Timing {
        qint64 startRepeatMs = 3000; // between two start requests
        int crcTries = 3;            // unanswered 'C's before falling back to checksums
        qint64 charMs = 1000;        // longest gap inside a block
        qint64 blockMs = 10000;      // longest wait for the next block
        qint64 quietMs = 1000;       // the line is quiet after this long without a byte
        qint64 purgeMaxMs = 10000;   // a line that never goes quiet is given up on
        int maxRetries = 10;         // for one block, and for the start
    };

    // Tail: the rest of a block that stopped short and was already asked for again; it is
    // taken without an answer of its own.
    enum class State {
        Idle,
        Starting,
        AwaitHeader,
        InBlock,
        Tail,
        Purging,
        Cancelling,
        Done,
        Failed
    };

    struct Progress {
        qint64 bytes = 0;  // accepted data, padding included
        qint64 blocks = 0; // accepted blocks
        int retries = 0;   // blocks asked for again or received twice
    };

    XmodemReceiver() : XmodemReceiver(Timing()) {}
    explicit XmodemReceiver(Timing timing);

    // Sends the first 'C'. With the size that the sender announced (-1: none), a transfer that
    // ends with fewer bytes fails; padding may make more.
    void start(qint64 nowMs, qint64 announcedBytes = -1);
    // Takes received bytes. Returns how many belong to the transfer: once it has ended, the
    // bytes after the end are left to the caller (text the sender writes afterwards), after
    // textHeldBack(). A transfer that ended on the sender's words after a NAKed EOT still
    // answers an EOT that comes within LateEotMs with an ACK (the words were noise and the
    // sender waits for it), though the bytes stay the caller's.
    qsizetype feed(QByteArrayView bytes, qint64 nowMs);
    // When the transfer ended on the sender's closing words, their first character if an
    // earlier feed() took it: it comes before the bytes that feed() left.
    QByteArray textHeldBack() const { return m_heldBack; }
    // Lets timeouts happen.
    void tick(qint64 nowMs);
    // Gives up from this side: cancels the sender and drops the rest of a block on its way;
    // the transfer ends at the first byte of text after that, or once the line is quiet. No-op
    // once finished.
    void cancel(qint64 nowMs, const QString& reason);

    State state() const { return m_state; }
    bool active() const { return m_state != State::Idle && !finished(); }
    bool finished() const { return m_state == State::Done || m_state == State::Failed; }
    bool succeeded() const { return m_state == State::Done; }
    QString failure() const { return m_failure; }
    const Progress& progress() const { return m_progress; }
    // The size the sender announced; -1 when it said none.
    qint64 announcedBytes() const { return m_announced; }
    // Bytes of the block being received that are still to come; the sender sends them back to
    // back. 0 outside a block: what comes after an ACK (another block, or the end) is heard at
    // once.
    qsizetype blockBytesToCome() const {
        return m_state == State::InBlock ? m_blockSize - m_blockFill : 0;
    }
    // The time at which tick() next has something to do, unless bytes come first; -1 when no
    // timeout is running.
    qint64 nextTimeoutMs() const;

    // Bytes to send, in order. Take them after every start, feed, tick and cancel.
    bool hasOutput() const { return !m_out.isEmpty(); }
    QByteArray takeOutput();
    // Accepted data not yet taken.
    QByteArrayView data() const { return m_data; }
    void clearData() { m_data.resize(0); }

private:
    qsizetype take(const char* p, qsizetype n, qint64 nowMs);
    qsizetype frameSize(char header) const {
        return 3 + (header == STX ? 1024 : 128) + (m_crc ? 2 : 1);
    }
    void beginBlock(char header);
    void request(qint64 nowMs);
    void error(qint64 nowMs, const QString& why);
    // What is wrong with the whole block in m_block; empty when it checks out.
    QString blockFault() const;
    void blockComplete(qint64 nowMs);
    void endTail(qint64 nowMs);
    qsizetype headerByte(char c, qsizetype next, qint64 nowMs);
    qsizetype afterAnsweredEot(char c, qsizetype next, qint64 nowMs);
    void unexpectedByte(char c, qint64 nowMs);
    void fail(const QString& reason);
    bool checkSenderCancel(char byte);
    void endOfTransmission(qint64 nowMs);
    void endOfData();

    Timing m_timing;
    State m_state = State::Idle;
    bool m_crc = true;
    bool m_lastWasCan = false;
    int m_startTries = 0;
    int m_errors = 0; // consecutive, for the block awaited
    quint8 m_expected = 1;
    qint64 m_lastRequestMs = 0; // last 'C', NAK or ACK sent
    qint64 m_lastByteMs = 0;
    qint64 m_purgeStartMs = 0;
    QString m_failure;
    QString m_pendingFailure; // reason given once a cancel has gone quiet
    qint64 m_announced = -1;
    // A lone EOT may be line noise: it is answered with a request, and only a repeated one
    // (or the sender's closing words) ends the transfer.
    bool m_eotAnswered = false;
    bool m_eotAnsweredWithNak = false;
    XmodemAfterEot m_afterEot;    // what follows the NAKed EOT
    qint64 m_endedOnWordsMs = -1; // when the transfer ended on the sender's words
    QByteArray m_heldBack;
    // The block the sender owes us once more, because it took our answer to a noise EOT for
    // a NAK of that block; its repeat is dropped without an ACK so that the next ACK answers
    // the block it was sent for. -1: none.
    int m_owedRepeat = -1;
    static constexpr qsizetype StartTextMax = 160;
    QByteArray m_startText; // what came before the first block
    Progress m_progress;

    // The block being received: header byte, number, complement, data, one or two check
    // bytes.
    std::array<char, 3 + 1024 + 2> m_block{};
    qsizetype m_blockFill = 0;
    qsizetype m_blockSize = 0;
    // The rest of an answered block still to come (Tail), from m_tailFrom in m_block.
    qsizetype m_tailLeft = 0;
    qsizetype m_tailFrom = 0;
    qsizetype m_skip = 0; // Cancelling: bytes of a block on its way, dropped
    // The rest of a block went quiet before it was whole, and its NAK has gone: more of it may
    // still trickle in, and is dropped without another answer until a header comes.
    bool m_attemptAnswered = false;
    bool m_rereading = false; // endTail() reads past bytes again: none of them is a new attempt

    QByteArray m_out;
    QByteArray m_data;
};
