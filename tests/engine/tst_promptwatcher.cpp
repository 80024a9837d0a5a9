/*
 * Checks PromptWatcher, which takes a list of prompt strings and is then fed received bytes in
 * chunks, returning the indices of the prompts it matched in stream order and, on request, the
 * line each matched prompt ends. The find rows show matches carried across chunk boundaries,
 * overlapping and repeated matches, case sensitivity, and that a prompt is reported once even as
 * later chunks arrive. Setting a list again drops any partial match, and the line rows show how
 * much of a long line is kept.
 */
#include "PromptWatcher.h"

#include <QTest>

using Chunks = QList<QByteArray>;
using Indices = QList<int>;

class TestPromptWatcher : public QObject {
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void newListForgetsOldTail();
    void lineOfEachPrompt_data();
    void lineOfEachPrompt();
};

// The prompts used by most rows; split at '|', index 0 is "OK", 1 is "SNOOZING" and 3 is the baud
// question.
static const QString Instrument =
    QStringLiteral("OK|SNOOZING|bytes ? (Y/N)|Go to 115.2 kbaud? (Y/N)|Enter CR when ready|"
                   "Start XMODEM 1K reception now.|Setting to 9600 baud|NEPH SENSOR S/N IS");

void TestPromptWatcher::find_data() {
    QTest::addColumn<QString>("list"); // the prompts, split at '|'
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Indices>("found");
    QTest::newRow("one prompt") << Instrument << Chunks{"\r\nOK\r\n"} << Indices{0};
    QTest::newRow("split across chunks")
        << Instrument << Chunks{"Go to 115", ".2 kb", "aud? (Y/N)"} << Indices{3};
    QTest::newRow("split byte by byte")
        << Instrument << Chunks{"S", "N", "O", "O", "Z", "I", "N", "G"} << Indices{1};
    QTest::newRow("two in one chunk, stream order")
        << Instrument << Chunks{"SNOOZING\r\nOK\r\n"} << Indices{1, 0};
    QTest::newRow("the same prompt twice") << Instrument << Chunks{"OK OK"} << Indices{0, 0};
    QTest::newRow("case-sensitive") << Instrument << Chunks{"ok Snoozing"} << Indices{};
    // ABC ends on the C, one byte before BCD ends on the D, so 0 is reported before 1.
    QTest::newRow("overlapping prompts") << "ABC|BCD" << Chunks{"xABCDx"} << Indices{0, 1};
    QTest::newRow("overlap across chunks") << "ABC|BCD" << Chunks{"xAB", "CDx"} << Indices{0, 1};
    // Both prompts end on the same byte; the expected order 0, 1 follows the list order there.
    QTest::newRow("one inside another, same end")
        << "NOW|KNOW" << Chunks{"I KNOW"} << Indices{0, 1};
    // "AAA" holds two overlapping "AA", ending on the second and third bytes, so index 0 is found
    // twice.
    QTest::newRow("self-overlapping") << "AA" << Chunks{"AAA"} << Indices{0, 0};
    QTest::newRow("not reported twice from the tail")
        << "ABC" << Chunks{"ABC", "x", "y"} << Indices{0};
    // "|X" splits into an empty entry and "X"; only X, index 1, is found.
    QTest::newRow("empty entry never matches") << "|X" << Chunks{"aX"} << Indices{1};
    QTest::newRow("nothing watched") << "" << Chunks{"OK"} << Indices{};
}

void TestPromptWatcher::find() {
    QFETCH(QString, list);
    QFETCH(Chunks, chunks);
    QFETCH(Indices, found);
    PromptWatcher watcher;
    watcher.setPrompts(list.split(u'|'));
    Indices all;
    for (const QByteArray& c : chunks)
        all += watcher.feed(c);
    QCOMPARE(all, found);
}

// The second setPrompts must discard the "AB" fed under the first list, so "CD" alone completes
// nothing even though the list is the same.
void TestPromptWatcher::newListForgetsOldTail() {
    PromptWatcher watcher;
    watcher.setPrompts({QStringLiteral("ABCD")});
    watcher.feed("AB");
    watcher.setPrompts({QStringLiteral("ABCD")});
    QCOMPARE(watcher.feed("CD"), Indices{});
}

void TestPromptWatcher::lineOfEachPrompt_data() {
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Chunks>("lines");
    QTest::newRow("the question before a download")
        << Chunks{"READ.DATA\r\nSend 262144 bytes ? (Y/N)"} << Chunks{"Send 262144 bytes ? (Y/N)"};
    QTest::newRow("split across chunks") << Chunks{"READ.DATA\r\nSend 26", "2144 by", "tes ? (Y/N)"}
                                         << Chunks{"Send 262144 bytes ? (Y/N)"};
    QTest::newRow("two prompts, each with its line")
        << Chunks{"STATUS\r\nOK\r\nSend 5 bytes ? (Y/N)Y\r\n"}
        << Chunks{"OK", "Send 5 bytes ? (Y/N)"};
    // 300 x's plus OK: the reported line keeps its last 200 characters, 198 x's and the OK.
    QTest::newRow("a long line keeps its end")
        << Chunks{QByteArray(300, 'x') + "OK"} << Chunks{QByteArray(198, 'x') + "OK"};
}

// The responder reads what the instrument said around a prompt (the size it announces) from
// the line that the prompt ends.
void TestPromptWatcher::lineOfEachPrompt() {
    QFETCH(Chunks, chunks);
    PromptWatcher watcher;
    watcher.setPrompts(Instrument.split(u'|'));
    Chunks lines;
    for (const QByteArray& c : chunks)
        watcher.feed(c, &lines);
    QTEST(lines, "lines");
}

QTEST_APPLESS_MAIN(TestPromptWatcher)
#include "tst_promptwatcher.moc"
