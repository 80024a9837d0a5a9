/*
 * Tests the XMODEM block checks. CRC-16 and the 8-bit checksum are compared with known values, and
 * blockFault is run on blocks built by the simulator's helpers. The blocks come in two forms: a 1K
 * block with CRC and a 128-byte block with checksum, whole or with one byte damaged. Each damaged
 * row expects the fault message that fits the damaged field, and an intact block expects an empty
 * message.
 */
#include "XmodemBlocks.h"
#include "XmodemCheck.h"

#include <QTest>

using namespace xmodem_test;

// The block checks, on blocks as the simulator's sender builds them.
class TestXmodemCheck : public QObject {
    Q_OBJECT
private slots:
    void checkValues();
    void blockFault_data();
    void blockFault();
};

void TestXmodemCheck::checkValues() {
    const QByteArray text("123456789");
    // "123456789" is the usual check string, and 0x31C3 is the CRC-16/XMODEM check value. The
    // checksum is the byte sum 49 + 50 + … + 57 = 477 = 0x1DD, of which the low byte 0xDD is kept.
    QCOMPARE(XmodemCheck::crc16(text.data(), text.size()), quint16(0x31C3));
    QCOMPARE(XmodemCheck::checksum(text.data(), text.size()), quint8(0xDD));
    // An empty buffer, even a null one, gives a CRC of 0.
    QCOMPARE(XmodemCheck::crc16(nullptr, 0), quint16(0));
}

void TestXmodemCheck::blockFault_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("crc");
    QTest::addColumn<QString>("fault");
    const QByteArray data = source(1024);
    const QByteArray big = block(1, data);
    const QByteArray small = block(3, data.left(128), 128, false);
    QTest::newRow("1K with CRC") << big << true << QString();
    QTest::newRow("128 with checksum") << small << false << QString();
    // Block numbers wrap, so block 256 carries 0 and must pass with no fault.
    QTest::newRow("block 256 is number 0") << block(256, data) << true << QString();
    // Offset 1 is the block number and offset 2 its complement; either one damaged gives the same
    // message.
    QTest::newRow("number damaged") << damaged(big, 1) << true << "damaged block number";
    QTest::newRow("complement damaged") << damaged(small, 2) << false << "damaged block number";
    QTest::newRow("data damaged, CRC") << damaged(big, 500) << true << "bad CRC";
    // The last byte of a CRC block is the CRC's low byte, so damaging it must give a bad CRC.
    QTest::newRow("CRC's low byte damaged") << damaged(big, big.size() - 1) << true << "bad CRC";
    QTest::newRow("data damaged, checksum") << damaged(small, 3) << false << "bad checksum";
    QTest::newRow("checksum damaged")
        << damaged(small, small.size() - 1) << false << "bad checksum";
}

void TestXmodemCheck::blockFault() {
    QFETCH(QByteArray, block);
    QFETCH(bool, crc);
    QFETCH(QString, fault);
    // An empty expected string means the block must pass with no fault.
    QCOMPARE(XmodemCheck::blockFault(block.data(), block.size(), crc), fault);
}

QTEST_GUILESS_MAIN(TestXmodemCheck)
#include "tst_xmodemcheck.moc"
