/*
 * Tests Screen, which turns received bytes into display text: CR, LF, BS and TAB move the cursor,
 * escape sequences and other control bytes are consumed without showing, other bytes appear as
 * Latin-1, and bells are counted instead of shown. Lines wrap at a column width, only a bounded
 * number of lines is kept, and a sequence cut between feeds carries over to the next feed unless
 * clear() runs in between.
 */
#include "Screen.h"

#include <QTest>

class TestScreen : public QObject {
    Q_OBJECT
private slots:
    void feed_data();
    void feed();
    void chunkingDoesNotMatter();
    void longLineWraps();
    void scrollbackIsBounded();
    void bells();
    void clear();
};

void TestScreen::feed_data() {
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("abc") << "abc";
    QTest::newRow("CR LF joins with CR LF") << QByteArray("a\r\nb") << "a\r\nb";
    QTest::newRow("ends with CR LF") << QByteArray("OK\r\n") << "OK\r\n";
    QTest::newRow("LF alone starts a new line") << QByteArray("a\nb") << "a\r\nb";
    // CR returns to column 0 without erasing, so "XY" replaces "ab" and "cdef" stays.
    QTest::newRow("CR overwrites from the start") << QByteArray("abcdef\rXY") << "XYcdef";
    QTest::newRow("BS moves back, next char overwrites") << QByteArray("abc\bX") << "abX";
    QTest::newRow("BS at column 0 stays") << QByteArray("\b\bA") << "A";
    QTest::newRow("TAB to column 8") << QByteArray("ab\tc") << "ab      c";
    // Tab stops lie every 8 columns: from column 8, eight spaces reach column 16.
    QTest::newRow("TAB at column 8 to 16") << QByteArray("12345678\tx") << "12345678        x";
    QTest::newRow("CSI colour consumed") << QByteArray("\x1b[1;31mRED\x1b[0m") << "RED";
    QTest::newRow("CSI clear screen consumed") << QByteArray("a\x1b[2Jb") << "ab";
    QTest::newRow("CSI private mode consumed") << QByteArray("\x1b[?25lx") << "x";
    QTest::newRow("OSC to BEL consumed") << QByteArray("\x1b]0;title\x07x") << "x";
    QTest::newRow("OSC to ST consumed") << QByteArray("\x1b]0;title\x1b\\x") << "x";
    QTest::newRow("two-char ESC consumed") << QByteArray("a\x1b"
                                                         "cb")
                                           << "ab";
    QTest::newRow("ESC with intermediate consumed") << QByteArray("\x1b(Bz") << "z";
    QTest::newRow("NUL not shown") << QByteArray("a\0b", 3) << "ab";
    QTest::newRow("other controls not shown") << QByteArray("a\x01\x02\x7f\x1a"
                                                            "b")
                                              << "ab";
    QTest::newRow("Latin-1 bytes") << QByteArray("\xb0"
                                                 "C \xe9\xff")
                                   << QString::fromLatin1("\xb0"
                                                          "C \xe9\xff");
    // text() joins lines with CR LF whatever ended them; the second LF adds an empty line between
    // a and b.
    QTest::newRow("CR LF LF leaves an empty line") << QByteArray("a\r\n\nb") << "a\r\n\r\nb";
    // A broken sequence is given up after 64 bytes; the text behind it shows again.
    QTest::newRow("runaway CSI gives up") << QByteArray("\x1b[") + QByteArray(100, '1') + "\r\nZZ"
                                          << QString(36, u'1') + QStringLiteral("\r\nZZ");
}

void TestScreen::feed() {
    QFETCH(QByteArray, in);
    QFETCH(QString, text);
    Screen screen;
    screen.feed(in);
    QCOMPARE(screen.text(), text);
}

void TestScreen::chunkingDoesNotMatter() {
    // Mixes a CSI with a CR LF inside it, an OSC ended by ESC backslash, a tab and two backspaces;
    // byte-by-byte feeding must give the same text as one feed, so any half-read sequence has to
    // survive between calls.
    const QByteArray in("ab\x1b[1;3\r\n1mcd\x1b]0;t\x1b\\ef\r\ngh\tij\b\bK\r\n");
    Screen whole;
    whole.feed(in);
    Screen bytewise;
    for (char c : in)
        bytewise.feed(&c, 1);
    QCOMPARE(bytewise.text(), whole.text());
}

void TestScreen::longLineWraps() {
    // Screen(lines, columns): 25 x's at 10 columns fill lines of 10, 10 and 5.
    Screen screen(100, 10);
    screen.feed(QByteArray(25, 'x'));
    QCOMPARE(screen.lineCount(), 3);
    QCOMPARE(screen.line(0), QString(10, u'x'));
    QCOMPARE(screen.line(2), QString(5, u'x'));
    // Wrapped lines are joined by CR LF in text(), so removing those gives back all 25 characters.
    QCOMPARE(screen.text().remove(QStringLiteral("\r\n")), QString(25, u'x'));
}

void TestScreen::scrollbackIsBounded() {
    Screen screen(3, 1024);
    // Five lines into a three-line screen: "1" and "2" drop off the top and droppedLines() counts
    // them.
    screen.feed("1\r\n2\r\n3\r\n4\r\n5");
    QCOMPARE(screen.text(), QStringLiteral("3\r\n4\r\n5"));
    QCOMPARE(screen.droppedLines(), 2);

    // A megabyte without a line feed stays within lines x columns.
    Screen big(5, 1024);
    big.feed(QByteArray(1 << 20, 'a'));
    QCOMPARE(big.lineCount(), 5);
    // Each kept line holds at most 1024 characters plus a CR LF, so text() stays within 5 × 1026.
    QVERIFY(big.text().size() <= 5 * (1024 + 2));
}

void TestScreen::bells() {
    Screen screen;
    screen.feed("a\x07\x07"
                "b");
    QCOMPARE(screen.text(), QStringLiteral("ab"));
    // takeBells returns the count since the last call and resets it, so a second call gives 0.
    QCOMPARE(screen.takeBells(), 2);
    QCOMPARE(screen.takeBells(), 0);
}

void TestScreen::clear() {
    Screen screen;
    // The feed ends just after ESC [, leaving the screen inside a sequence that would swallow "1m"
    // as its end.
    screen.feed("abc\r\ndef\x1b[");
    screen.clear();
    QCOMPARE(screen.text(), QString());
    screen.feed("1m"); // the cut sequence does not survive a clear
    QCOMPARE(screen.text(), QStringLiteral("1m"));
}

QTEST_APPLESS_MAIN(TestScreen)
#include "tst_screen.moc"
