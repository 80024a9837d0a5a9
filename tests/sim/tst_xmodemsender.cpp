/*
 * Plays the receiver against XmodemSender with no wire: the test calls feed with reply bytes and
 * tick with a time in ms, then checks the frames, EOT or CAN bytes each call returns. start(t)
 * comes first and sets the time the start deadline counts from. feed returns what the sender
 * writes in answer, and tick returns what a passed deadline produces. transfer turns each output
 * into a letter to check the frame sequence each Faults field causes. The other slots cover frame
 * layout, CRC, timeouts, retries and empty data.
 */
#include "XmodemSender.h"

#include <QTest>

// Drives the sender as a receiver would and checks what goes on the wire.
class TstXmodemSender : public QObject {
    Q_OBJECT

    static QByteArray data(int size) {
        // Bytes are (i*7+3) mod 256, so a shifted or misplaced payload shows up: i=0 gives 3, i=1
        // gives 10.
        QByteArray d(size, 0);
        for (int i = 0; i < size; ++i)
            d[i] = char((i * 7 + 3) & 0xFF);
        return d;
    }
    // Rebuilding the frame from its payload checks the header, complement and check bytes in a
    // single compare; it is meaningful only for full-length frames.
    static bool frameValid(const QByteArray& f, int block, bool crc) {
        const QByteArray payload = f.mid(3, XmodemSender::BlockSize);
        return f == XmodemSender::frame(payload, block, crc);
    }

private slots:
    void crcKnownValue() {
        // CRC-16/XMODEM check value.
        QCOMPARE(XmodemSender::crc16("123456789"), quint16(0x31C3));
    }

    void frameLayout_data() {
        QTest::addColumn<int>("block");
        QTest::addColumn<bool>("crc");
        QTest::addColumn<int>("dataSize");
        QTest::newRow("crc full") << 1 << true << 1024;
        QTest::newRow("checksum short padded") << 2 << false << 10;
        // Block 256 goes out as number 0 with complement 0xFF.
        QTest::newRow("number wraps at 256") << 256 << true << 1024;
    }
    void frameLayout() {
        QFETCH(int, block);
        QFETCH(bool, crc);
        QFETCH(int, dataSize);
        const QByteArray f = XmodemSender::frame(data(dataSize), block, crc);
        // 1029 bytes with CRC, 1028 with the one-byte checksum.
        QCOMPARE(f.size(), 3 + 1024 + (crc ? 2 : 1));
        QCOMPARE(f[0], XmodemSender::STX);
        QCOMPARE(quint8(f[1]), quint8(block & 0xFF));
        QCOMPARE(quint8(f[2]), quint8(~block & 0xFF));
        QCOMPARE(f.mid(3, dataSize), data(dataSize));
        QCOMPARE(f.mid(3 + dataSize, 1024 - dataSize), QByteArray(1024 - dataSize, 0x1A));
        const QByteArray payload = f.mid(3, 1024);
        if (crc) {
            const quint16 c = XmodemSender::crc16(payload);
            // The CRC goes high byte first.
            QCOMPARE(quint8(f[1027]), quint8(c >> 8));
            QCOMPARE(quint8(f[1028]), quint8(c & 0xFF));
        } else {
            // The checksum is the mod-256 sum of all 1024 payload bytes, padding included.
            quint8 sum = 0;
            for (char ch : payload)
                sum = quint8(sum + quint8(ch));
            QCOMPARE(quint8(f[1027]), sum);
        }
    }

    // A whole transfer with every fault kind: what the receiver gets, block by block.
    void transfer_data() {
        QTest::addColumn<int>("corrupt");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("stall");
        QTest::addColumn<int>("cancel");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("hangup");
        QTest::addColumn<char>("startWith");
        // One letter per frame: G good, B bad, S short, R repeat of the last good, E EOT,
        // X cancel, O out of sequence, H short and the line dropped.
        QTest::addColumn<QString>("wire");
        QTest::newRow("clean crc") << 0 << 0 << 0 << 0 << 0 << 0 << 'C' << "GGGE";
        // A NAK (0x15) as the start request selects checksum mode.
        QTest::newRow("clean checksum") << 0 << 0 << 0 << 0 << 0 << 0 << '\x15' << "GGGE";
        QTest::newRow("corrupt 2") << 2 << 0 << 0 << 0 << 0 << 0 << 'C' << "GBGGE";
        QTest::newRow("repeat 1") << 0 << 1 << 0 << 0 << 0 << 0 << 'C' << "GRGGE";
        QTest::newRow("stall 3") << 0 << 0 << 3 << 0 << 0 << 0 << 'C' << "GGSGE";
        QTest::newRow("cancel 2") << 0 << 0 << 0 << 2 << 0 << 0 << 'C' << "GX";
        QTest::newRow("skip 2") << 0 << 0 << 0 << 0 << 2 << 0 << 'C' << "GO";
        QTest::newRow("hang-up in 2") << 0 << 0 << 0 << 0 << 0 << 2 << 'C' << "GH";
    }
    void transfer() {
        QFETCH(int, corrupt);
        QFETCH(int, repeat);
        QFETCH(int, stall);
        QFETCH(int, cancel);
        QFETCH(int, skip);
        QFETCH(int, hangup);
        QFETCH(char, startWith);
        QFETCH(QString, wire);
        // 2500 bytes make blocks of 1024, 1024 and 452, so the last block carries 572 padding
        // bytes (3072 - 2500).
        const QByteArray d = data(2500);
        XmodemSender::Faults faults;
        faults.corruptBlock = corrupt;
        faults.repeatBlock = repeat;
        faults.stallBlock = stall;
        faults.cancelBlock = cancel;
        faults.skipBlock = skip;
        faults.hangupBlock = hangup;
        XmodemSender s(d, faults);
        s.start(0);
        QCOMPARE(s.blockCount(), 3);
        const bool crc = startWith == 'C';
        QByteArray received;
        QString seen;
        int expected = 1;
        QByteArray f = s.feed(QByteArray(1, startWith), 0);
        // Empty output ends the loop, and the guard stops it if the sender never finishes.
        for (int guard = 0; guard < 20 && !f.isEmpty(); ++guard) {
            if (f == QByteArray(1, XmodemSender::EOT)) {
                seen += 'E';
                f = s.feed(QByteArray(1, XmodemSender::ACK), 0);
                continue;
            }
            if (f == QByteArray(2, XmodemSender::CAN)) {
                seen += 'X';
                break;
            }
            // Anything shorter than 1028 is cut short; lineDropped tells a hang-up from a stall.
            if (f.size() < 1024 + 4 && s.lineDropped()) {
                seen += 'H';
                break;
            }
            if (f.size() < 1024 + 4) {
                seen += 'S';
                f = s.feed(QByteArray(1, XmodemSender::NAK), 0);
                continue;
            }
            const int n = quint8(f[1]);
            // A number one ahead means a block was skipped; the loop stops there.
            if (n == expected + 1) {
                seen += 'O';
                break;
            } else if (n == expected - 1 && n > 0) {
                seen += 'R';
            } else if (!frameValid(f, n, crc)) {
                seen += 'B';
                f = s.feed(QByteArray(1, XmodemSender::NAK), 0);
                continue;
            } else {
                QCOMPARE(n, expected);
                seen += 'G';
                received += f.mid(3, 1024);
                ++expected;
            }
            f = s.feed(QByteArray(1, XmodemSender::ACK), 0);
        }
        QCOMPARE(seen, wire);
        // Skip and hang-up rows check only the wire letters.
        if (cancel) {
            QVERIFY(!s.succeeded());
            QVERIFY(s.finished());
        } else if (!skip && !hangup) {
            QVERIFY(s.succeeded());
            QCOMPARE(received.left(d.size()), d);
            QCOMPARE(received.mid(d.size()), QByteArray(3072 - 2500, 0x1A));
        }
    }

    void timeoutsAndCancels_data() {
        QTest::addColumn<QByteArray>("afterStart"); // bytes fed once block 1 went out
        QTest::addColumn<qint64>("waitMs");         // then time passes
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QByteArray>("last"); // the sender's last output
        QTest::newRow("two CANs cancel")
            << QByteArray("\x18\x18") << qint64(0) << true << QByteArray();
        QTest::newRow("one CAN is ignored")
            << QByteArray("\x18") << qint64(0) << false << QByteArray();
        // After AckTimeoutMs of silence, block 1 goes out again unchanged.
        QTest::newRow("silent receiver: block resent")
            << QByteArray() << qint64(XmodemSender::AckTimeoutMs) << false
            << XmodemSender::frame(data(100), 1, true);
        // A 'C' after block 1 is not treated as a NAK.
        QTest::newRow("late C is ignored") << QByteArray("C") << qint64(0) << false << QByteArray();
    }
    void timeoutsAndCancels() {
        QFETCH(QByteArray, afterStart);
        QFETCH(qint64, waitMs);
        QFETCH(bool, failed);
        QFETCH(QByteArray, last);
        XmodemSender s(data(100));
        s.start(0);
        QCOMPARE(s.feed("C", 0), XmodemSender::frame(data(100), 1, true));
        // None of these inputs gets an immediate answer.
        QCOMPARE(s.feed(afterStart, 0), QByteArray());
        QCOMPARE(s.tick(waitMs), last);
        QCOMPARE(s.state() == XmodemSender::State::Failed, failed);
    }

    void givesUpAfterRetries() {
        XmodemSender s(data(100));
        s.start(0);
        s.feed("C", 0);
        // Each of the MaxRetries NAKs brings a full 1029-byte resend; the next NAK cancels.
        for (int i = 0; i < XmodemSender::MaxRetries; ++i)
            QCOMPARE(s.feed("\x15", 0).size(), 1029);
        QCOMPARE(s.feed("\x15", 0), QByteArray(2, XmodemSender::CAN));
        QVERIFY(s.finished() && !s.succeeded());
    }

    void noReceiverGivesUp() {
        XmodemSender s(data(100));
        s.start(1000);
        // The start deadline counts from the time given to start: nothing happens 1 ms before it,
        // and at the deadline two CANs go out.
        QCOMPARE(s.nextDeadlineMs(), 1000 + XmodemSender::StartTimeoutMs);
        QCOMPARE(s.tick(1000 + XmodemSender::StartTimeoutMs - 1), QByteArray());
        QCOMPARE(s.tick(1000 + XmodemSender::StartTimeoutMs), QByteArray(2, XmodemSender::CAN));
        QVERIFY(s.finished() && !s.succeeded());
    }

    void eotResentOnNak() {
        XmodemSender s(QByteArray{});
        s.start(0);
        // With no data the start request is answered directly with EOT; a NAK brings EOT again,
        // and an ACK ends in success with no output.
        QCOMPARE(s.feed("C", 0), QByteArray(1, XmodemSender::EOT));
        QCOMPARE(s.feed("\x15", 0), QByteArray(1, XmodemSender::EOT));
        QCOMPARE(s.feed("\x06", 0), QByteArray());
        QVERIFY(s.succeeded());
    }
};

QTEST_GUILESS_MAIN(TstXmodemSender)
#include "tst_xmodemsender.moc"
