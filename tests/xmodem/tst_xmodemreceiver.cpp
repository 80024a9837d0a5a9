#include "XmodemBlocks.h"
#include "XmodemReceiver.h"

#include <QTest>

// One event of a script: at time `at`, the receiver is ticked and then fed `bytes` (a tick
// alone when they are empty).
struct Step {
    qint64 at = 0;
    QByteArray bytes;
};
using Script = QList<Step>;
Q_DECLARE_METATYPE(Script)

using namespace xmodem_test;

namespace {

QByteArray acks(int n) {
    return QByteArray(n, ACK);
}

// The sender's end: EOT, repeated once the receiver asked again.
const QByteArray End(2, EOT);

// The receiver's answers to `blocks` blocks and the end: an ACK each, then NAK and ACK.
QByteArray acked(int blocks) {
    return acks(blocks) + NAK + ACK;
}

// The driver ticks only once nextTimeoutMs() has come: a tick before it must do nothing, and one
// at it something (or put the timeout off), else the driver would miss a timeout or spin.
void checkNextTimeout(const XmodemReceiver& r) {
    const qint64 due = r.nextTimeoutMs();
    if (due < 0) {
        XmodemReceiver later = r;
        later.tick(1'000'000);
        QVERIFY(!later.hasOutput());
        QCOMPARE(later.state(), r.state());
        return;
    }
    XmodemReceiver before = r;
    before.tick(due - 1);
    QVERIFY(!before.hasOutput());
    QCOMPARE(before.state(), r.state());
    QCOMPARE(before.nextTimeoutMs(), due);
    XmodemReceiver at = r;
    at.tick(due);
    QVERIFY(at.hasOutput() || at.state() != r.state() || at.nextTimeoutMs() > due);
}

} // namespace

class TestXmodemReceiver : public QObject {
    Q_OBJECT
private slots:
    void transfer_data();
    void transfer();
    void userCancel_data();
    void userCancel();
    void outputStaysSmall();
    void foreseenBytes_data();
    void foreseenBytes();
};

void TestXmodemReceiver::transfer_data() {
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("chunk"); // feed in pieces of this size; 0: as scripted
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("leftover"); // the bytes not taken after the end
    QTest::addColumn<int>("retries");
    QTest::addColumn<QString>("failure");

    const QByteArray s2500 = source(2500);
    QTest::newRow("clean 1K") << Script{{10, blocks(s2500, {1024, 1024, 1024}) + End}} << 0 << true
                              << padded(s2500, 3072) << "C" + acked(3) << QByteArray() << 0
                              << QString();
    QTest::newRow("clean 1K byte by byte")
        << Script{{10, blocks(s2500, {1024, 1024, 1024}) + End}} << 1 << true << padded(s2500, 3072)
        << "C" + acked(3) << QByteArray() << 0 << QString();

    const QByteArray s2348 = source(2348);
    QTest::newRow("SOH tail as sx -k sends it")
        << Script{{10, blocks(s2348, {1024, 1024, 128, 128, 128}) + End}} << 7 << true
        << padded(s2348, 2048 + 384) << "C" + acked(5) << QByteArray() << 0 << QString();
    QTest::newRow("mixed sizes") << Script{{10, blocks(s2348, {128, 1024, 128, 1024, 128}) + End}}
                                 << 0 << true << padded(s2348, 2432) << "C" + acked(5)
                                 << QByteArray() << 0 << QString();

    const QByteArray s500 = source(500);
    QTest::newRow("128-only") << Script{{10, blocks(s500, {128, 128, 128, 128}) + End}} << 0 << true
                              << padded(s500, 512) << "C" + acked(4) << QByteArray() << 0
                              << QString();

    QTest::newRow("checksum fallback after three unanswered Cs")
        << Script{{2999, {}},
                  {3000, {}},
                  {6000, {}},
                  {9000, {}},
                  {9500, blocks(s500, {128, 128, 128, 128}, false) + End}}
        << 0 << true << padded(s500, 512) << "CCC" + QByteArray(1, NAK) + acked(4) << QByteArray()
        << 0 << QString();
    QTest::newRow("answer to the second C keeps CRC")
        << Script{{3000, {}}, {3100, blocks(s500, {128, 128, 128, 128}) + End}} << 0 << true
        << padded(s500, 512) << "CC" + acked(4) << QByteArray() << 0 << QString();

    const QByteArray s2048 = source(2048);
    const QByteArray b1 = block(1, s2048.left(1024));
    const QByteArray b2 = block(2, s2048.mid(1024));
    QTest::newRow("duplicate after a lost ACK")
        << Script{{10, b1}, {20, b1}, {30, b2 + End}} << 0 << true << s2048 << "C" + acked(3)
        << QByteArray() << 1 << QString();

    const QByteArray nak(1, NAK);
    QTest::newRow("bad CRC")
        << Script{{10, damaged(b1, 500)}, {1009, {}}, {1010, {}}, {1020, b1}, {1030, b2 + End}} << 0
        << true << s2048 << "C" + nak + acked(2) << QByteArray() << 1 << QString();
    QTest::newRow("bad CRC byte")
        << Script{{10, damaged(b1, 1028)}, {1010, {}}, {1020, b1 + b2}, {1030, End}} << 0 << true
        << s2048 << "C" + nak + acked(2) << QByteArray() << 1 << QString();
    QTest::newRow("bad complement")
        << Script{{10, damaged(b1, 2)}, {1010, {}}, {1020, b1}, {1030, b2 + End}} << 0 << true
        << s2048 << "C" + nak + acked(2) << QByteArray() << 1 << QString();
    QTest::newRow("NAK waits until the line is quiet")
        << Script{{10, damaged(b1, 300)}, {500, "line noise"}, {1010, {}}, {1499, {}}, {1500, {}},
                  {1600, b1 + b2 + End}}
        << 0 << true << s2048 << "C" + nak + acked(2) << QByteArray() << 1 << QString();
    QTest::newRow("garbage instead of a block")
        << Script{{10, b1}, {20, "\xff\xfe"}, {1020, {}}, {1030, b2 + End}} << 0 << true << s2048
        << "C" + acks(1) + nak + acked(1) << QByteArray() << 1 << QString();
    QTest::newRow("out of sequence")
        << Script{{10, b1}, {20, block(3, s2048.left(1024))}, {1019, {}}, {1020, {}}} << 0 << false
        << s2048.left(1024) << "C" + acks(1) + Cancel << QByteArray() << 0
        << QStringLiteral("block 3 arrived out of sequence");
    QTest::newRow("block 0 first is out of sequence")
        << Script{{10, block(0, s2048.left(1024))}, {1010, {}}} << 0 << false << QByteArray()
        << "C" + Cancel << QByteArray() << 0 << QStringLiteral("out of sequence");
    // The sender's words after a cancel ("Setting to 9600 baud") must reach the prompts.
    QTest::newRow("after a cancel, a block on its way is dropped and words go back")
        << Script{{10, b1}, {20, block(3, s2048.left(1024))}, {30, b2 + End}, {40, "\r\nAborted"}}
        << 0 << false << s2048.left(1024) << "C" + acks(1) + Cancel << QByteArray("\r\nAborted")
        << 0 << QStringLiteral("out of sequence");
    QTest::newRow("stall mid-block")
        << Script{{10, b1.left(600)}, {1009, {}}, {1010, {}}, {1020, b1}, {1030, b2 + End}} << 0
        << true << s2048 << "C" + nak + acked(2) << QByteArray() << 1 << QString();
    // One answer per attempt: the rest of a block that came too late was asked for already.
    QTest::newRow("stall mid-block, the rest comes after the NAK")
        << Script{{10, b1.left(600)}, {1010, {}}, {1500, b1.mid(600)}, {3000, b1}, {3010, b2 + End}}
        << 0 << true << s2048 << "C" + nak + acked(2) << QByteArray() << 1 << QString();
    QTest::newRow("stall mid-block, the rest and the resend back to back")
        << Script{{10, b1.left(600)}, {1010, {}}, {1500, b1.mid(600) + b1}, {1510, b2 + End}} << 7
        << true << s2048 << "C" + nak + acked(2) << QByteArray() << 1 << QString();
    // (The pieces after the first gap hold no byte that could be read as a header or an EOT.)
    QTest::newRow("a block in pieces with long gaps draws one NAK")
        << Script{{10, b1.left(300)},
                  {1010, {}},
                  {1500, b1.mid(300, 475)},
                  {2600, {}},
                  {2700, b1.mid(775, 69)},
                  {3800, b1.mid(955, 73)},
                  {5000, {}},
                  {5010, b1},
                  {5020, b2 + End}}
        << 0 << true << s2048 << "C" + nak + acked(2) << QByteArray() << 1 << QString();
    QTest::newRow("lost byte: the resend is read from what was taken for the rest")
        << Script{{10, b1.left(600) + b1.mid(601)}, {1010, {}}, {1020, b1}, {1030, b2 + End}} << 0
        << true << s2048 << "C" + nak + acked(2) << QByteArray() << 1 << QString();
    // What was read again after a quiet spell is one failed attempt, however much of it is
    // garbage: one NAK at the next tick, not one per byte until the retries run out.
    QTest::newRow("a tail read again after a quiet spell draws one NAK")
        << Script{{10, b1.left(600)}, {1010, {}}, {1500, SOH + QByteArray(200, 'z')},
                  {2600, {}},         {2700, {}}, {2710, b1},
                  {2720, b2 + End}}
        << 0 << true << s2048 << "C" + nak + nak + acked(2) << QByteArray() << 2 << QString();
    QTest::newRow("no block within 10 s")
        << Script{{10, b1}, {10009, {}}, {10010, {}}, {10020, b2 + End}} << 0 << true << s2048
        << "C" + acks(1) + nak + acked(1) << QByteArray() << 1 << QString();

    QTest::newRow("sender CAN CAN")
        << Script{{10, b1}, {20, QByteArray(2, CAN) + "\r\nAborted"}} << 0 << false
        << s2048.left(1024) << "C" + acks(1) << QByteArray("\r\nAborted") << 0
        << QStringLiteral("sender cancelled");
    QTest::newRow("sender CAN CAN during the start")
        << Script{{10, "\r\n" + QByteArray(2, CAN)}} << 0 << false << QByteArray()
        << QByteArray("C") << QByteArray() << 0 << QStringLiteral("sender cancelled");
    QTest::newRow("sender CAN CAN while purging")
        << Script{{10, damaged(b1, 9)}, {20, QByteArray(3, CAN)}} << 0 << false << QByteArray()
        << QByteArray("C") << QByteArray(1, CAN) << 1 << QStringLiteral("sender cancelled");
    QTest::newRow("single CAN") << Script{{10, b1 + CAN}, {20, b2 + End}} << 0 << true << s2048
                                << "C" + acked(2) << QByteArray() << 0 << QString();

    QByteArray s38400 = source(38400);
    QList<int> sizes300(300, 128);
    QTest::newRow("wrap past block 255")
        << Script{{10, blocks(s38400, sizes300) + End}} << 1000 << true << s38400
        << "C" + acked(300) << QByteArray() << 0 << QString();
    QByteArray s300k = source(300 * 1024);
    QTest::newRow("wrap past block 255 with 1K blocks")
        << Script{{10, blocks(s300k, QList<int>(300, 1024)) + End}} << 0 << true << s300k
        << "C" + acked(300) << QByteArray() << 0 << QString();
    QTest::newRow("size an exact multiple of 1024")
        << Script{{10, blocks(s2048, {1024, 1024}) + End}} << 0 << true << s2048 << "C" + acked(2)
        << QByteArray() << 0 << QString();

    const QByteArray subs = source(1000) + QByteArray(24, 0x1A);
    QTest::newRow("data ending in 0x1A")
        << Script{{10, blocks(subs, {1024}) + End}} << 0 << true << subs << "C" + acked(1)
        << QByteArray() << 0 << QString();

    QByteArray controls;
    for (int i = 0; i < 200; ++i)
        controls += QByteArray("\x04\x18\x18\x01\x02\x15\x06", 7);
    QTest::newRow("0x04 and CAN CAN inside the data")
        << Script{{10, blocks(controls, {1024, 128, 128}) + End}} << 3 << true
        << padded(controls.left(1280), 1280) << "C" + acked(3) << QByteArray() << 0 << QString();

    QTest::newRow("text after the end goes back")
        << Script{{10, "\r\n" + blocks(s2048, {1024, 1024})},
                  {20, End + QByteArray("Setting to 9600 baud\r\n")}}
        << 0 << true << s2048 << "C" + acked(2) << QByteArray("Setting to 9600 baud\r\n") << 0
        << QString();
    QTest::newRow("EOT before any block fails")
        << Script{{10, End}} << 0 << false << QByteArray() << "CC" + acks(1) << QByteArray() << 0
        << QStringLiteral("ended the transfer before sending any data");
    QTest::newRow("lone EOT then a block: noise")
        << Script{{10, b1}, {20, EOT + b2}, {30, b2}, {40, End}} << 0 << true << s2048
        << "C" + acks(1) + nak + acks(1) + acked(0) << QByteArray() << 1 << QString();
    QTest::newRow("lone EOT before the first block")
        << Script{{10, EOT + b1}, {20, b2 + End}} << 0 << true << s2048 << "CC" + acked(2)
        << QByteArray() << 0 << QString();
    QTest::newRow("lone EOT, the sender does not repeat the block")
        << Script{{10, b1}, {20, EOT + b2}, {30, block(3, {})}, {40, End}} << 0 << true
        << s2048 + padded({}, 1024) << "C" + acks(1) + nak + acks(2) + acked(0) << QByteArray() << 0
        << QString();
    QTest::newRow("the sender's words instead of a second EOT")
        << Script{{10, b1 + b2 + EOT}, {30, "\r\nTRANSFER COMPLETE\r\n"}} << 1 << true << s2048
        << "C" + acks(2) + nak << QByteArray("\r\nTRANSFER COMPLETE\r\n") << 0 << QString();
    // Two characters of noise taken for the words: the sender, still repeating its EOT, gets
    // the ACK it waits for; only for a while, so that the console later is left alone.
    QTest::newRow("noise taken for the words, then the EOT repeated")
        << Script{{10, b1 + b2 + EOT}, {30, "ab"}, {1000, QByteArray(1, EOT)}} << 0 << true << s2048
        << "C" + acked(2) << "ab" + QByteArray(1, EOT) << 0 << QString();
    QTest::newRow("an EOT long after the words is the console's")
        << Script{{10, b1 + b2 + EOT}, {30, "ab"}, {40000, QByteArray(1, EOT)}} << 0 << true
        << s2048 << "C" + acks(2) + nak << "ab" + QByteArray(1, EOT) << 0 << QString();
    QTest::newRow("EOT answered, then repeated after a pause")
        << Script{{10, b1 + b2 + EOT}, {1000, QByteArray(1, EOT)}} << 0 << true << s2048
        << "C" + acked(2) << QByteArray() << 0 << QString();
    // A byte long after the answered EOT is no rest of a block that EOT might have been: it is
    // purged and NAKed as noise, and the sender's repeat, held up on the line, gets its ACK.
    QTest::newRow("noise long after the answered EOT, then the repeat")
        << Script{{10, b1 + b2 + EOT},
                  {1500, QByteArray(1, '\0')},
                  {1800, QByteArray(1, EOT)},
                  {2800, {}},
                  {2900, QByteArray(1, EOT)}}
        << 0 << true << s2048 << "C" + acks(2) + nak + nak + ACK << QByteArray() << 1 << QString();
    Script eotSilence{{10, b1 + EOT}};
    for (int i = 1; i <= 11; ++i)
        eotSilence += Step{10 + 10000 * i, {}};
    eotSilence += Step{200000, {}};
    QTest::newRow("EOT then silence fails")
        << eotSilence << 0 << false << s2048.left(1024)
        << "C" + acks(1) + QByteArray(11, NAK) + Cancel << QByteArray() << 11
        << QStringLiteral("too many errors at block 2");

    Script tooMany{{10, b1}};
    for (int i = 0; i < 11; ++i) {
        tooMany += Step{2000 + 2000 * i, damaged(b2, 100)};
        tooMany += Step{3000 + 2000 * i, {}};
    }
    QTest::newRow("ten retries, then cancel")
        << tooMany << 0 << false << s2048.left(1024) << "C" + acks(1) + QByteArray(10, NAK) + Cancel
        << QByteArray() << 11 << QStringLiteral("too many errors at block 2");

    Script silent;
    for (int t = 3000; t <= 30000; t += 3000)
        silent += Step{t, {}};
    Script refused{{100, "\r\nNo data logged.\r\n"}};
    for (int t = 3000; t <= 30000; t += 3000)
        refused += Step{t, {}};
    QTest::newRow("what a sender that never starts said is told")
        << refused << 0 << false << QByteArray() << "CCC" + QByteArray(7, NAK) << QByteArray() << 0
        << QStringLiteral("did not start sending (it sent \"No data logged.\")");
    QTest::newRow("sender never starts")
        << silent << 0 << false << QByteArray() << "CCC" + QByteArray(7, NAK) << QByteArray() << 0
        << QStringLiteral("did not start");
}

void TestXmodemReceiver::transfer() {
    QFETCH(Script, script);
    QFETCH(int, chunk);

    XmodemReceiver r;
    QByteArray sent, data, leftover;
    bool ended = false;
    r.start(0);
    sent += r.takeOutput();
    for (const Step& step : script) {
        checkNextTimeout(r);
        r.tick(step.at);
        sent += r.takeOutput();
        const int piece = chunk > 0 ? chunk : int(step.bytes.size());
        for (qsizetype at = 0; at < step.bytes.size(); at += piece) {
            const QByteArray part = step.bytes.mid(at, piece);
            const qsizetype used = r.feed(part, step.at);
            QVERIFY(used >= 0 && used <= part.size());
            sent += r.takeOutput();
            data += r.data();
            r.clearData();
            checkNextTimeout(r);
            if (used < part.size()) {
                QVERIFY(r.finished());
                if (!ended)
                    leftover += r.textHeldBack();
                ended = true;
                leftover += part.mid(used);
            }
        }
    }

    QTEST(r.succeeded(), "ok");
    QVERIFY(r.finished());
    QTEST(data, "data");
    QTEST(sent, "sent");
    QTEST(leftover, "leftover");
    QTEST(r.progress().retries, "retries");
    QFETCH(QString, failure);
    if (failure.isEmpty())
        QVERIFY2(r.failure().isEmpty(), qPrintable(r.failure()));
    else
        QVERIFY2(r.failure().contains(failure), qPrintable(r.failure()));
    if (r.succeeded())
        QCOMPARE(r.progress().bytes, data.size());
}

// The user cancels in the middle of a block: the rest of it is dropped, and the transfer ends
// at the sender's first words after it (or once the line is quiet), which are the caller's.
void TestXmodemReceiver::userCancel_data() {
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("words"); // what is left to the caller
    QTest::addColumn<qint64>("endsAt");
    const QByteArray rest = block(2, source(1024)).mid(300);
    const QByteArray words("\r\nSetting to 9600 baud");
    QTest::newRow("words after the rest of the block") << rest + words << words << 500ll;
    QTest::newRow("the rest of the block, then quiet") << rest << QByteArray() << 1500ll;
    QTest::newRow("a block the sender had begun")
        << rest + block(3, source(1024)) + EOT + words << words << 500ll;
}

void TestXmodemReceiver::userCancel() {
    QFETCH(QByteArray, after);
    QFETCH(qint64, endsAt);
    XmodemReceiver r;
    r.start(0);
    r.feed(block(1, source(1024)), 10);
    r.feed(block(2, source(1024)).left(300), 20);
    r.takeOutput();
    r.cancel(30, QStringLiteral("cancelled by the user"));
    QCOMPARE(r.takeOutput(), Cancel);
    QVERIFY(r.active()); // the rest of the block is still on its way
    QTEST(after.mid(r.feed(after, 500)), "words");
    r.tick(endsAt - 1);
    QCOMPARE(r.active(), endsAt > 500);
    r.tick(endsAt);
    QVERIFY(!r.active());
    QCOMPARE(r.failure(), QStringLiteral("cancelled by the user"));
    QCOMPARE(r.progress().bytes, 1024);
    QCOMPARE(r.takeOutput(), QByteArray());
}

// What waits to be sent never grows with the transfer: a driver that takes it after each
// call hands over at most a cancel at a time.
void TestXmodemReceiver::outputStaysSmall() {
    XmodemReceiver r;
    r.start(0);
    QCOMPARE(r.takeOutput(), QByteArray("C"));
    const QByteArray b = block(1, source(1024));
    QCOMPARE(r.feed(b.left(b.size() - 1), 1), b.size() - 1);
    QVERIFY(!r.hasOutput());
    QCOMPARE(r.feed(b.right(1), 1), 1);
    QCOMPARE(r.takeOutput(), QByteArray(1, ACK));
}

void TestXmodemReceiver::foreseenBytes_data() {
    QTest::addColumn<QByteArray>("fed");
    QTest::addColumn<qsizetype>("foreseen");
    const QByteArray k1 = block(1, source(1024));
    QTest::newRow("nothing yet") << QByteArray() << qsizetype(0);
    QTest::newRow("in a 1K block") << k1.left(300) << qsizetype(1029 - 300);
    QTest::newRow("in a 128-byte block") << block(1, source(128), 128).left(3) << qsizetype(130);
    QTest::newRow("after a block: another, or the end") << k1 << qsizetype(0);
    QTest::newRow("after a lone EOT") << k1 + EOT << qsizetype(0);
    QTest::newRow("after a damaged block") << damaged(k1, 500) << qsizetype(0);
}

// What the receiver foresees lets the line leave those bytes in the system until they are due;
// what follows an answer is never foreseen, so that an EOT is heard at once.
void TestXmodemReceiver::foreseenBytes() {
    QFETCH(QByteArray, fed);
    QFETCH(qsizetype, foreseen);
    XmodemReceiver r;
    r.start(0);
    r.feed(fed, 10);
    QCOMPARE(r.blockBytesToCome(), foreseen);
}

QTEST_APPLESS_MAIN(TestXmodemReceiver)
#include "tst_xmodemreceiver.moc"
