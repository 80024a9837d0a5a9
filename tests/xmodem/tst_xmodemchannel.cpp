// The receiver against a model of the instrument's sender over a faulty line, in simulated
// time: whatever the line does, both sides agree on every block that was acknowledged, and the
// data comes out whole or the transfer fails.

#include "XmodemBlocks.h"
#include "XmodemReceiver.h"

#include <QTest>
#include <map>

using namespace xmodem_test;

namespace {

// What the line does to one sending of a block (or of the EOT, block 0 here).
struct Fault {
    enum Kind { Stall, Replace, Drop, Insert, Split } kind;
    int block;     // as numbered on the wire; 0: the EOT
    int attempt;   // 1: the first sending; 0: every sending
    int at;        // byte offset in the frame
    qint64 ms = 0; // Stall: how long the line stops; Split: the gap between its pieces
    int byte = -1; // Replace, Insert: the byte put there (-1: the original with bits flipped)
};
using Faults = QList<Fault>;

constexpr qsizetype BytesPerMs = 12; // 115200 baud
constexpr qint64 AnswerMs = 1;       // an answer reaches the sender this much later
constexpr qint64 AckTimeoutMs = 10000;
constexpr int MaxRetries = 10;

// A stop-and-wait sender as an instrument's would be: it sends a block, and only once the block
// has left does it read its input, one byte at a time; the first ACK or NAK it reads is its
// answer. It keeps count of the blocks that it took as acknowledged.
struct ModelSender {
    QByteArray data;
    int blocks = 0;
    qint64 nakDelayMs = 5;  // from reading a NAK to sending again
    bool repeatsEot = true; // else it answers a NAKed EOT with its closing words

    enum class State {
        WaitStart,
        WaitAnswer,
        WaitEotAnswer,
        Done,
        Failed
    } state = State::WaitStart;
    int block = 1;
    int attempt = 0;
    int acked = 0;
    bool lastWasCan = false;
    qint64 sendAt = -1;                // a sending scheduled for then
    qint64 sentUntil = 0;              // when the last sending has left
    std::multimap<qint64, char> inbox; // the receiver's answers by the time they arrive

    bool finished() const { return state == State::Done || state == State::Failed; }

    qint64 nextWake() const {
        if (finished())
            return -1;
        if (sendAt >= 0)
            return sendAt;
        qint64 wake = state == State::WaitStart ? -1 : sentUntil + AckTimeoutMs;
        if (!inbox.empty()) {
            const qint64 read = std::max(inbox.begin()->first, sentUntil);
            wake = wake < 0 ? read : std::min(wake, read);
        }
        return wake;
    }

    void schedule(qint64 at, bool again) {
        attempt = again ? attempt + 1 : 1;
        if (attempt > MaxRetries + 1)
            state = State::Failed;
        else
            sendAt = at;
    }

    // Reads what has arrived by `now` and lets its timeout run; returns a frame to send now.
    QByteArray step(qint64 now) {
        if (sendAt >= 0 && now >= sendAt) {
            sendAt = -1;
            if (block > blocks) {
                state = State::WaitEotAnswer;
                return QByteArray(1, EOT);
            }
            state = State::WaitAnswer;
            return block_(block);
        }
        while (sendAt < 0 && !finished() && !inbox.empty() && inbox.begin()->first <= now &&
               now >= sentUntil) {
            const char c = inbox.begin()->second;
            inbox.erase(inbox.begin());
            if (c == CAN && lastWasCan) {
                state = State::Failed;
                break;
            }
            lastWasCan = c == CAN;
            if (state == State::WaitStart && c == 'C') {
                schedule(now + 1, false);
            } else if (state == State::WaitAnswer && c == ACK) {
                ++acked;
                ++block;
                schedule(now + 1, false);
            } else if (state == State::WaitAnswer && c == NAK) {
                schedule(now + nakDelayMs, true);
            } else if (state == State::WaitEotAnswer && c == ACK) {
                state = State::Done;
            } else if (state == State::WaitEotAnswer && c == NAK) {
                if (!repeatsEot) {
                    state = State::Done;
                    return QByteArrayLiteral("\r\nTRANSFER COMPLETE\r\nSetting to 9600 baud\r\n");
                }
                schedule(now + nakDelayMs, true);
            } // anything else is not an answer
        }
        if (sendAt < 0 && !finished() && state != State::WaitStart &&
            now >= sentUntil + AckTimeoutMs)
            schedule(now, true);
        return {};
    }

    QByteArray block_(int n) const {
        return XmodemSender::frame(data.mid(qsizetype(n - 1) * 1024, 1024), n, true);
    }
};

// The line from the sender to the receiver: bytes at its speed, with the faults applied.
struct Line {
    Faults faults;
    std::multimap<qint64, QByteArray> inFlight;

    // Puts one sending on the line at `now`; returns when its last byte arrives.
    qint64 send(QByteArray frame, int block, int attempt, qint64 now) {
        qint64 stallAt = -1, stallMs = 0, splitMs = 0;
        for (const Fault& f : faults) {
            if (f.block != block || (f.attempt != 0 && f.attempt != attempt))
                continue;
            switch (f.kind) {
            case Fault::Stall:
                stallAt = f.at;
                stallMs = f.ms;
                break;
            case Fault::Replace:
                frame[f.at] = f.byte >= 0 ? char(f.byte) : char(frame[f.at] ^ 0x55);
                break;
            case Fault::Drop:
                frame.remove(f.at, 1);
                break;
            case Fault::Insert:
                frame.insert(f.at, char(f.byte >= 0 ? f.byte : 0x55));
                break;
            case Fault::Split:
                splitMs = f.ms;
                break;
            }
        }
        qint64 t = now;
        for (qsizetype at = 0; at < frame.size();) {
            qsizetype piece = std::min(BytesPerMs, frame.size() - at);
            if (stallAt > at && stallAt < at + piece)
                piece = stallAt - at;
            if (at == stallAt)
                t += stallMs;
            if (splitMs > 0 && at > 0 && at % 256 < BytesPerMs)
                t += splitMs;
            t += 1;
            inFlight.emplace(t, frame.mid(at, piece));
            at += piece;
        }
        return t;
    }
};

struct Outcome {
    bool ok = false;
    QString failure;
    QByteArray data;
    int senderAcked = 0;
    bool senderDone = false;
};

Outcome run(ModelSender& sender, Line& line, qint64 announced) {
    XmodemReceiver r;
    Outcome out;
    qint64 now = 0;
    auto answer = [&](qint64 now) {
        for (char c : r.takeOutput())
            sender.inbox.emplace(now + AnswerMs, c);
        out.data += r.data();
        r.clearData();
    };
    r.start(0, announced);
    answer(0);
    while (now < 600'000 && !r.finished()) {
        qint64 next = sender.nextWake();
        for (qint64 t :
             {line.inFlight.empty() ? qint64(-1) : line.inFlight.begin()->first, r.nextTimeoutMs()})
            if (t >= 0 && (next < 0 || t < next))
                next = t;
        if (next < 0)
            break;
        now = std::max(now, next);
        while (!line.inFlight.empty() && line.inFlight.begin()->first <= now && !r.finished()) {
            r.feed(line.inFlight.begin()->second, now);
            line.inFlight.erase(line.inFlight.begin());
            answer(now);
        }
        r.tick(now);
        answer(now);
        const int block = sender.block > sender.blocks ? 0 : sender.block;
        const int attempt = sender.attempt;
        const QByteArray frame = sender.step(now);
        if (!frame.isEmpty())
            sender.sentUntil = line.send(frame, block, attempt, now);
    }
    // The sender reads the last answers too.
    sender.step(std::max(now, sender.sentUntil) + AnswerMs);
    out.ok = r.succeeded();
    out.failure = r.finished() ? r.failure() : QStringLiteral("never finished");
    out.senderAcked = sender.acked;
    out.senderDone = sender.state == ModelSender::State::Done;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Faults)

class TestXmodemChannel : public QObject {
    Q_OBJECT
private slots:
    void faultyLine_data();
    void faultyLine();
};

void TestXmodemChannel::faultyLine_data() {
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<qint64>("nakDelayMs"); // how long the sender takes to send again
    QTest::addColumn<bool>("repeatsEot");
    QTest::addColumn<bool>("ok");

    using F = Fault;
    QTest::newRow("clean") << Faults{} << qint64(5) << true << true;
    QTest::newRow("stall inside a block, slow resend")
        << Faults{{F::Stall, 2, 1, 500, 1500}} << qint64(1500) << true << true;
    QTest::newRow("stall inside a block, slow resend, a corrupted block later")
        << Faults{{F::Stall, 2, 1, 500, 1500}, {F::Replace, 6, 1, 700}} << qint64(1500) << true
        << true;
    QTest::newRow("stall inside a block, quick resend")
        << Faults{{F::Stall, 2, 1, 500, 1500}} << qint64(1) << true << true;
    QTest::newRow("long stall inside a block")
        << Faults{{F::Stall, 2, 1, 900, 4000}} << qint64(1500) << true << true;
    QTest::newRow("stall after the block's first byte")
        << Faults{{F::Stall, 3, 1, 1, 2500}} << qint64(1500) << true << true;
    QTest::newRow("stall in the first sending and in the resend")
        << Faults{{F::Stall, 2, 1, 300, 1500}, {F::Stall, 2, 2, 800, 2000}} << qint64(700) << true
        << true;
    QTest::newRow("stall, and a byte of the rest lost")
        << Faults{{F::Stall, 2, 1, 500, 1500}, {F::Drop, 2, 1, 800}} << qint64(1500) << true
        << true;
    QTest::newRow("corrupted block")
        << Faults{{F::Replace, 3, 1, 600}} << qint64(5) << true << true;
    QTest::newRow("corrupted CRC") << Faults{{F::Replace, 3, 1, 1028}} << qint64(5) << true << true;
    QTest::newRow("lost byte") << Faults{{F::Drop, 3, 1, 600}} << qint64(5) << true << true;
    QTest::newRow("lost byte, slow resend")
        << Faults{{F::Drop, 3, 1, 600}} << qint64(1500) << true << true;
    QTest::newRow("lost header") << Faults{{F::Drop, 3, 1, 0}} << qint64(5) << true << true;
    QTest::newRow("inserted byte") << Faults{{F::Insert, 3, 1, 600}} << qint64(5) << true << true;
    QTest::newRow("noise before a block")
        << Faults{{F::Insert, 3, 1, 0}} << qint64(5) << true << true;
    QTest::newRow("noise EOT before a block")
        << Faults{{F::Insert, 3, 1, 0, 0, EOT}} << qint64(5) << true << true;
    QTest::newRow("header turned into an EOT")
        << Faults{{F::Replace, 3, 1, 0, 0, EOT}} << qint64(5) << true << true;
    QTest::newRow("header turned into an EOT, slow resend")
        << Faults{{F::Replace, 3, 1, 0, 0, EOT}} << qint64(1500) << true << true;
    QTest::newRow("split burst") << Faults{{F::Split, 3, 1, 0, 900}} << qint64(5) << true << true;
    QTest::newRow("lost EOT") << Faults{{F::Drop, 0, 1, 0}} << qint64(5) << true << true;
    QTest::newRow("sender ends with words instead of a second EOT")
        << Faults{} << qint64(5) << false << true;
    QTest::newRow("every sending of a block corrupted")
        << Faults{{F::Replace, 4, 0, 300}} << qint64(5) << true << false;
}

void TestXmodemChannel::faultyLine() {
    QFETCH(Faults, faults);
    const int blocks = 6;
    const QByteArray source = xmodem_test::source(blocks * 1024);
    ModelSender sender;
    sender.data = source;
    sender.blocks = blocks;
    QFETCH(qint64, nakDelayMs);
    sender.nakDelayMs = nakDelayMs;
    QFETCH(bool, repeatsEot);
    sender.repeatsEot = repeatsEot;
    Line line{faults, {}};

    const Outcome out = run(sender, line, source.size());

    QTEST(out.ok, "ok");
    QVERIFY2(out.failure.isEmpty() == out.ok, qPrintable(out.failure));
    // Only the sender's blocks, in order, and exactly those that it took as acknowledged (its
    // last ACK may still be on its way when the receiver gives up).
    QCOMPARE(out.data, source.left(out.data.size()));
    QCOMPARE(out.data.size() % 1024, 0);
    const int received = int(out.data.size() / 1024);
    QVERIFY2(out.senderAcked == received || (!out.ok && out.senderAcked + 1 == received),
             qPrintable(QStringLiteral("the sender took %1 blocks as acknowledged, the receiver "
                                       "has %2")
                            .arg(out.senderAcked)
                            .arg(received)));
    if (out.ok) {
        QCOMPARE(out.data, source);
        QVERIFY(out.senderDone);
    }
}

QTEST_APPLESS_MAIN(TestXmodemChannel)
#include "tst_xmodemchannel.moc"
