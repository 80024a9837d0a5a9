/*
 * Checks AnnouncedSize::read, which finds the byte count in the instrument's download question and
 * gives none when no usable count is there. Each row pairs a text with the expected count, and
 * value_or turns none into -1 so both cases compare as numbers.
 */
#include "AnnouncedSize.h"

#include <QTest>

// The size that the instrument announces before a download, read from its question.
class TestAnnouncedSize : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
};

void TestAnnouncedSize::read_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<qint64>("size"); // -1: none
    QTest::newRow("the instrument's question") << "Send 262144 bytes ? (Y/N)" << 262144ll;
    QTest::newRow("echo and line end before it")
        << "READ.DATA\r\nSend 4800 bytes ? (Y/N)" << 4800ll;
    QTest::newRow("no blank before bytes") << "Send 512bytes ? (Y/N)" << 512ll;
    QTest::newRow("zero") << "Send 0 bytes ? (Y/N)" << 0ll;
    QTest::newRow("number alone") << "4096 bytes ? (Y/N)" << 4096ll;
    QTest::newRow("no number") << "Send all bytes ? (Y/N)" << -1ll;
    // Only an unbroken run of digits counts: grouping commas, a minus sign, letters run into the
    // digits, or a count too long for a qint64 all give none.
    QTest::newRow("grouped digits") << "Send 262,144 bytes ? (Y/N)" << -1ll;
    QTest::newRow("negative") << "Send -5 bytes ? (Y/N)" << -1ll;
    QTest::newRow("number run into a word") << "Send block12 bytes ? (Y/N)" << -1ll;
    QTest::newRow("too long to be a size") << "Send 12345678901234567890 bytes ? (Y/N)" << -1ll;
    QTest::newRow("not the question") << "NUMBER RECORDS IS   16384" << -1ll;
    // With two questions in the text, the count of the later one is read.
    QTest::newRow("the last question counts")
        << "Send 10 bytes ? (Y/N)N\r\nSend 20 bytes ? (Y/N)" << 20ll;
}

void TestAnnouncedSize::read() {
    QFETCH(QString, question);
    QFETCH(qint64, size);
    const std::optional<qint64> got = AnnouncedSize::read(question);
    QCOMPARE(got.value_or(-1), size);
}

QTEST_APPLESS_MAIN(TestAnnouncedSize)
#include "tst_announcedsize.moc"
