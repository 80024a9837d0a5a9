/*
 * Checks, row by row, the integer SerialNumberReader::fromReply takes from an instrument reply.
 * The rows set the rules. Only text after the first case-sensitive "NEPH.SN" counts, and at most
 * six characters of it are read. A line feed before the number is skipped, but a carriage return
 * there gives 0. Halves round to the even integer, and unreadable or out-of-range text gives 0.
 * Without the tag, characters 7 to 12 of the reply are read instead.
 */
#include "SerialNumberReader.h"

#include <QTest>

// The nephelometer's serial number, read from the instrument's reply to "NEPH.SN".
class TestSerialNumberReader : public QObject {
    Q_OBJECT
private slots:
    void fromReply_data();
    void fromReply();
};

void TestSerialNumberReader::fromReply_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("serial");
    QTest::newRow("blank, 987, two blanks") << "NEPH.SN 987  \r\n>" << 987;
    QTest::newRow("half goes down to even") << "NEPH.SN12.5\r\n" << 12;
    QTest::newRow("half goes up to even") << "NEPH.SN13.5\r\n" << 14;
    QTest::newRow("carriage return first") << "NEPH.SN\r\n987\r\n" << 0;
    QTest::newRow("line feed skipped") << "NEPH.SN\n987\r\n" << 987;
    // The six characters after the tag are " 12345", so the trailing 6 and 7 are never read.
    QTest::newRow("only six characters read") << "NEPH.SN 1234567" << 12345;
    QTest::newRow("first occurrence in the reply") << "NEPH.SN 41\r\nNEPH.SN 42" << 41;
    QTest::newRow("echo then number on one line") << "\r\nNEPH.SN 2207\r\n" << 2207;
    QTest::newRow("no tag: positions 7 to 12") << "ABCDEF123456XYZ" << 123456;
    QTest::newRow("no tag, short") << "ABCDEF12" << 12;
    QTest::newRow("no tag, shorter than 7") << "ABC" << 0;
    QTest::newRow("empty reply") << "" << 0;
    QTest::newRow("tag at the very end") << "xxNEPH.SN" << 0;
    QTest::newRow("letters") << "NEPH.SN ERROR" << 0;
    QTest::newRow("negative") << "NEPH.SN -17 \r" << -17;
    QTest::newRow("exponent") << "NEPH.SN1.5E2\r" << 150;
    QTest::newRow("beyond 32 bits gives 0") << "NEPH.SN9E99\r" << 0;
    QTest::newRow("case matters") << "neph.sn 55 \r" << 0;
}

void TestSerialNumberReader::fromReply() {
    QFETCH(QString, reply);
    QFETCH(int, serial);
    QCOMPARE(SerialNumberReader::fromReply(reply), serial);
}

QTEST_APPLESS_MAIN(TestSerialNumberReader)
#include "tst_serialnumberreader.moc"
