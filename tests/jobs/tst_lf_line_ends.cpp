/*
 * Feeds LfLineEnds the instrument's text piece by piece and checks the joined output against the
 * expected file text. The rows require that CR LF and a lone CR both become LF, and that a bare LF
 * stays as it is. They also require finish() to add a closing LF when the text lacks one, and to
 * yield nothing on a second call.
 */
#include "LfLineEnds.h"

#include <QTest>

// The instrument's answers as a text file with LF line ends, ending with a newline.
class TestLfLineEnds : public QObject {
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
};

void TestLfLineEnds::pieces_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("CR LF") << QList<QByteArray>{"STATUS\r\nOK\r\n"} << QByteArray("STATUS\nOK\n");
    // The CR ends the first piece, so the LF that opens the next one must join it into one line
    // end: "A\r" then "\nB\r\n" gives "A\nB\n", not "A\n\nB\n".
    QTest::newRow("a pair split") << QList<QByteArray>{"A\r", "\nB\r\n"} << QByteArray("A\nB\n");
    QTest::newRow("lone CR") << QList<QByteArray>{"A\rB\r\r\n"} << QByteArray("A\nB\n\n");
    QTest::newRow("CR at the very end") << QList<QByteArray>{"A\r"} << QByteArray("A\n");
    // The trailing prompt has no line end, so finish() supplies the closing newline.
    QTest::newRow("no last line end")
        << QList<QByteArray>{"A\r\n", "ZORV> "} << QByteArray("A\nZORV> \n");
    QTest::newRow("LF alone stays") << QList<QByteArray>{"A\nB\n"} << QByteArray("A\nB\n");
    // With no input, or with only empty pieces, nothing is written, not even a newline.
    QTest::newRow("nothing said") << QList<QByteArray>{} << QByteArray();
    QTest::newRow("empty pieces") << QList<QByteArray>{"", ""} << QByteArray();
}

void TestLfLineEnds::pieces() {
    QFETCH(QList<QByteArray>, pieces);
    LfLineEnds lf;
    QByteArray written;
    for (const QByteArray& p : pieces)
        written += lf.feed(p);
    written += lf.finish();
    QTEST(written, "written");
    QCOMPARE(lf.finish(), QByteArray()); // once only
}

QTEST_APPLESS_MAIN(TestLfLineEnds)
#include "tst_lf_line_ends.moc"
