/*
 * Tests how XmodemAfterEot sorts the bytes that follow a NAKed EOT. Each row feeds bytes with
 * their arrival times after answered(0), compares the verdict of take with the expected one, and
 * checks that a held byte is what held() returns. With 1000 passed to the constructor, a non-text
 * byte at 1000 ms is noise. A block number at 900 ms followed by its complement at 1800 ms is
 * still the rest of a block.
 */
#include "XmodemAfterEot.h"

#include <QTest>

// After a NAKed EOT at time 0: each byte with the time it came, and what it was taken for.
struct Byte {
    qint64 at;
    char c;
    // The verdict take must return for this byte.
    XmodemAfterEot::Verdict verdict;
};
using Bytes = QList<Byte>;
// Lets a list of bytes serve as a data column.
Q_DECLARE_METATYPE(Bytes)

class TestXmodemAfterEot : public QObject {
    Q_OBJECT
private slots:
    void verdicts_data();
    void verdicts();
};

void TestXmodemAfterEot::verdicts_data() {
    using V = XmodemAfterEot::Verdict;
    QTest::addColumn<Bytes>("bytes");
    QTest::newRow("the sender's words") << Bytes{{10, '\r', V::Held}, {10, '\n', V::Words}};
    QTest::newRow("words after a pause") << Bytes{{3000, 'O', V::Held}, {3000, 'K', V::Words}};
    QTest::newRow("a block's number and complement")
        << Bytes{{1, 0x03, V::RestOfBlock}, {1, char(0xFC), V::RestOfBlock}};
    // ~'A' is the complement of the text byte before it, so the pair reads as a block number; 0x03
    // and 0xFC pair the same way, since 255 - 3 = 252.
    QTest::newRow("a number that is text, then its complement")
        << Bytes{{1, 'A', V::Held}, {1, char(~'A'), V::RestOfBlock}};
    QTest::newRow("gaps inside a block, each shorter than a character's wait")
        << Bytes{{900, 0x03, V::RestOfBlock}, {1800, char(0xFC), V::RestOfBlock}};
    QTest::newRow("a byte long after the EOT is noise") << Bytes{{1000, 0x00, V::Noise}};
    QTest::newRow("text long after the EOT, then a byte: noise")
        << Bytes{{2000, 'D', V::Held}, {2000, 0x00, V::Noise}};
    QTest::newRow("text right after the EOT, then a byte long after it: noise")
        << Bytes{{10, 'D', V::Held}, {1500, 0x00, V::Noise}};
}

void TestXmodemAfterEot::verdicts() {
    QFETCH(Bytes, bytes);
    XmodemAfterEot after(1000);
    // Marks the EOT as answered at time 0, the origin of every time in the rows.
    after.answered(0);
    for (const Byte& b : bytes) {
        QCOMPARE(after.take(b.c, b.at), b.verdict);
        // A held byte must stay readable through held() until a later byte decides it.
        if (b.verdict == XmodemAfterEot::Verdict::Held)
            QCOMPARE(after.held(), b.c);
    }
}

QTEST_APPLESS_MAIN(TestXmodemAfterEot)
#include "tst_xmodemaftereot.moc"
