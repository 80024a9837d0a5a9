/*
 * Checks GarbleCheck, which sorts received bytes and a count of line errors into Clean, Garbled or
 * Undecided when there is too little to tell. The static judge takes one buffer and an error
 * count. An instance collects bytes through feed and errors through lineEvent; only framing and
 * parity events count, and reset clears both. The data rows sit on either side of the limits: byte
 * counts too small to judge, the quarter-non-text bar, and error counts that turn an undecided
 * sample into garbage.
 */
#include "GarbleCheck.h"

#include <QTest>

using Verdict = GarbleCheck::Verdict;
using Chunks = QList<QByteArray>;

// Lets Verdict serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(GarbleCheck::Verdict)

// The garbage rows are what a UART receiver makes of the instrument's answer sent at another
// speed (start bit found on the falling edge, each bit sampled in its middle), worked out bit
// by bit: the line errors are the characters whose stop bit was not there.
class TestGarbleCheck : public QObject {
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
    void acrossChunks_data();
    void acrossChunks();
    void onlyFramingAndParityCount_data();
    void onlyFramingAndParityCount();
    void resetForgets();
};

void TestGarbleCheck::judge_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lineErrors");
    QTest::addColumn<Verdict>("verdict");

    // Clean text
    QTest::newRow("a prompt") << QByteArray("\r\nZORV> ") << 0 << Verdict::Clean;
    QTest::newRow("a status reply with a tab")
        << QByteArray("\r\nBATTERY\t12.4 V\r\nOK\r\n") << 0 << Verdict::Clean;
    QTest::newRow("a bare new line") << QByteArray("\r\n") << 0 << Verdict::Clean;
    QTest::newRow("a short prompt") << QByteArray("\r\n> ") << 0 << Verdict::Clean;
    // One stray byte in front of a clean prompt does not change the verdict.
    QTest::newRow("a byte of noise before a prompt")
        << QByteArray("\xff\r\nZORV> ") << 0 << Verdict::Clean;
    QTest::newRow("a bell in a long answer")
        << QByteArray("\aNO SUCH COMMAND\r\nZORV> ") << 0 << Verdict::Clean;
    // A single framing error in a long, clean answer is tolerated.
    QTest::newRow("one framing error in a long answer")
        << QByteArray("\r\nZORV NEPHELOMETER LOGGER\r\n") << 1 << Verdict::Clean;

    // Too little to judge
    QTest::newRow("nothing") << QByteArray() << 0 << Verdict::Undecided;
    // A single byte stays undecided, whether it is text or noise and even with its error.
    QTest::newRow("one text byte") << QByteArray(">") << 0 << Verdict::Undecided;
    QTest::newRow("one byte of noise") << QByteArray("\x00", 1) << 0 << Verdict::Undecided;
    QTest::newRow("one byte of noise and its framing error")
        << QByteArray("\x00", 1) << 1 << Verdict::Undecided;
    QTest::newRow("short, half noise") << QByteArray("\x80Z\xf8>") << 0 << Verdict::Undecided;
    // The same five bytes appear in the row at 631 with three errors, where they are Garbled. Here
    // the error count alone decides.
    QTest::newRow("prompts sent at 57600, read at 19200, no errors reported")
        << QByteArray("\x63\x47\xd0\xeb\x3a") << 0 << Verdict::Undecided;
    QTest::newRow("prompt sent at 19200, read at 9600, with its framing error")
        << QByteArray("\x8c\x84\x0b") << 1 << Verdict::Undecided;

    // Garbage
    QTest::newRow("prompt sent at 9600, read at 19200")
        << QByteArray("\xe6\x80\x98\x80\x98\x66\x98\x18\x66\x66\xf8\x18\xf8") << 0
        << Verdict::Garbled;
    // These are the bytes of the row above, now with five errors; the verdict is the same.
    QTest::newRow("the same with its framing errors")
        << QByteArray("\xe6\x80\x98\x80\x98\x66\x98\x18\x66\x66\xf8\x18\xf8") << 5
        << Verdict::Garbled;
    QTest::newRow("prompts sent at 57600, read at 19200, with their framing errors")
        << QByteArray("\x63\x47\xd0\xeb\x3a") << 3 << Verdict::Garbled;
    QTest::newRow("a reply sent at 9600, read at 57600")
        << QByteArray("\xe0\xe0\x00\x00\xe0\x00\xe0\x00\xe0\xe0\x00\xe0", 12) << 0
        << Verdict::Garbled;
    // Two line errors are enough for Garbled even with no bytes at all.
    QTest::newRow("two line errors and nothing read") << QByteArray() << 2 << Verdict::Garbled;
    // 2 of these 8 bytes are not text, which is exactly 25% and counts as Garbled. The next row
    // adds one byte: 2 of 9 is about 22%, so it is Clean.
    QTest::newRow("a quarter non-text, at the bar")
        << QByteArray("ZORV\x80\x80>\r") << 0 << Verdict::Garbled;
    QTest::newRow("two in nine, under a quarter")
        << QByteArray("ZORV\x80\x80>\r\n") << 0 << Verdict::Clean;
    // 4 of 8 bytes are DEL or NUL, half the sample.
    QTest::newRow("DEL and NUL are not text")
        << QByteArray("\x7f\x7f\x00\x00OK\r\n", 8) << 0 << Verdict::Garbled;
    // Bytes above 0x7F count as non-text, so four of them in eight bytes are Garbled.
    QTest::newRow("Latin-1 letters are not text")
        << QByteArray("\xc9\xc9\xc9\xc9OK\r\n") << 0 << Verdict::Garbled;
}

void TestGarbleCheck::judge() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, lineErrors);
    QFETCH(Verdict, verdict);
    QCOMPARE(GarbleCheck::judge(bytes, lineErrors), verdict);
}

void TestGarbleCheck::acrossChunks_data() {
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QList<Verdict>>("after"); // the verdict after each chunk
    // Running totals are 1, 3, 6 and 8 bytes. Here the verdict only comes once eight bytes have
    // arrived.
    QTest::newRow("undecided until the sample is there")
        << Chunks{"\x80", "\xf8\x80", "\x18\xf8\x66", "\x98\x80"}
        << QList<Verdict>{Verdict::Undecided, Verdict::Undecided, Verdict::Undecided,
                          Verdict::Garbled};
    // Chunks of 1, 8 and 16 bytes in total: the lone CR is undecided, and from the prompt on the
    // text is Clean.
    QTest::newRow("clean text stays clean")
        << Chunks{"\r", "\nZORV> ", "STATUS\r\n"}
        << QList<Verdict>{Verdict::Undecided, Verdict::Clean, Verdict::Clean};
    // Two bytes of text already judge Clean. Adding six non-text bytes gives 6 of 8 and turns it
    // Garbled, so an earlier Clean does not stick.
    QTest::newRow("garbage after a clean start")
        << Chunks{"\r\n", "\xe0\xe0\x80\x80\xe0\x80"}
        << QList<Verdict>{Verdict::Clean, Verdict::Garbled};
}

void TestGarbleCheck::acrossChunks() {
    QFETCH(Chunks, chunks);
    QFETCH(QList<Verdict>, after);
    GarbleCheck check;
    QList<Verdict> seen;
    // The verdict is read after each feed, so the list shows how it changes as bytes accumulate.
    for (const QByteArray& c : chunks) {
        check.feed(c);
        seen << check.verdict();
    }
    QCOMPARE(seen, after);
}

void TestGarbleCheck::onlyFramingAndParityCount_data() {
    QTest::addColumn<LineEvent>("event");
    QTest::addColumn<Verdict>("verdict"); // after two of them, on a clean answer
    QTest::newRow("framing") << LineEvent::FramingError << Verdict::Garbled;
    QTest::newRow("parity") << LineEvent::ParityError << Verdict::Garbled;
    QTest::newRow("overrun") << LineEvent::OverrunError << Verdict::Clean;
    QTest::newRow("break") << LineEvent::Break << Verdict::Clean;
    QTest::newRow("buffer overflow") << LineEvent::ReceiveOverflow << Verdict::Clean;
    QTest::newRow("CTS") << LineEvent::CtsChange << Verdict::Clean;
}

void TestGarbleCheck::onlyFramingAndParityCount() {
    QFETCH(LineEvent, event);
    QFETCH(Verdict, verdict);
    GarbleCheck check;
    // A clean prompt first, so only the two events can change the verdict. Two counted errors give
    // Garbled, as in the row at 636.
    check.feed("\r\nZORV> ");
    check.lineEvent(event);
    check.lineEvent(event);
    QCOMPARE(check.verdict(), verdict);
}

void TestGarbleCheck::resetForgets() {
    GarbleCheck check;
    // Sixteen non-text bytes and an error give a clear Garbled verdict to forget.
    check.feed(QByteArray(16, '\x80'));
    check.lineEvent(LineEvent::FramingError);
    QCOMPARE(check.verdict(), Verdict::Garbled);
    check.reset();
    // After reset, nothing that was fed before is still counted in the sample.
    QCOMPARE(check.sample(), 0);
    check.feed("\r\nZORV> ");
    // The earlier error no longer counts either, since the prompt alone judges Clean.
    QCOMPARE(check.verdict(), Verdict::Clean);
}

// These tests create no widgets, so no application object is built.
QTEST_APPLESS_MAIN(TestGarbleCheck)
#include "tst_garblecheck.moc"
