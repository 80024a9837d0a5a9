/*
 * Tests how TransferProgress turns a transfer's running figures into its one-line text, and how
 * the row follows a live XmodemTransfer. The data-driven rows call the static figuresText directly
 * with bytes, announced total, block count, elapsed milliseconds and retries, under a given
 * default locale. The other two tests feed XMODEM blocks into a transfer that the row follows.
 * They then check the row's figures, its fixed size, its Cancel button and that it hides when the
 * transfer finishes.
 */
#include "TransferProgress.h"
#include "XmodemTransfer.h"

#include "XmodemBlocks.h"

#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace xmodem_test;

class TestTransferProgress : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void showsFiguresAndCancels();
    void endsWithTheTotals();
};

void TestTransferProgress::texts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("total"); // announced; -1 none
    QTest::addColumn<qint64>("blocks");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("retries");
    QTest::addColumn<QString>("text");
    // Worked example: 131072 of 262144 is 50%, and 131072 bytes in 11.378 s is about 11520
    // bytes/s, shown as 11.5 kB/s, so a kB here is 1000 bytes. The remaining 131072 bytes take
    // about 11.4 s, shown as 0:12, so time left rounds up.
    QTest::newRow("half way at 115200 baud")
        << "en_US" << qint64(131072) << qint64(262144) << qint64(128) << qint64(11378) << 0
        << "131,072 of 262,144 bytes (50%)   128 blocks   11.5 kB/s   0:12 left   0 retries";
    // No rate yet, so no time left: the time taken instead.
    QTest::newRow("zero rate at the start")
        << "en_US" << qint64(0) << qint64(262144) << qint64(0) << qint64(300) << 0
        << "0 of 262,144 bytes (0%)   0 blocks   0:00 elapsed   0 retries";
    // With no bytes the elapsed 12500 ms shows as 0:12, rounded down, unlike the time left; the
    // retry count is printed as given.
    QTest::newRow("nothing for seconds")
        << "en_US" << qint64(0) << qint64(262144) << qint64(0) << qint64(12500) << 2
        << "0 of 262,144 bytes (0%)   0 blocks   0:12 elapsed   2 retries";
    // The remaining 10238976 bytes at 1000 bytes/s need 10238.976 s, which rounds up to 10239 s
    // and shows as hours, minutes and seconds (2:50:39). 1024 of 10240000 is 0.01%, shown as 0%.
    QTest::newRow("slow line, hours left")
        << "en_US" << qint64(1024) << qint64(10240000) << qint64(1) << qint64(1024) << 0
        << "1,024 of 10,240,000 bytes (0%)   1 blocks   1.0 kB/s   2:50:39 left   0 retries";
    // The last block's padding brings more than announced: the row stops at the announced
    // figure (the file keeps the padding, as the instrument sent it).
    QTest::newRow("more than announced")
        << "en_US" << qint64(5120) << qint64(4800) << qint64(5) << qint64(1000) << 0
        << "4,800 of 4,800 bytes (100%)   5 blocks   5.1 kB/s   0:00 left   0 retries";
    // A total of -1 drops the "of ... (%)" part and the time left, so only elapsed time is shown:
    // 2048 bytes in 2 s gives 1.0 kB/s.
    QTest::newRow("no size") << "en_US" << qint64(2048) << qint64(-1) << qint64(2) << qint64(2000)
                             << 1 << "2,048 bytes   2 blocks   1.0 kB/s   0:02 elapsed   1 retries";
    // The rate keeps its group separator (2,048.0) while the block count is printed without one
    // (2000).
    QTest::newRow("no size, fast line")
        << "en_US" << qint64(2048000) << qint64(-1) << qint64(2000) << qint64(1000) << 0
        << "2,048,000 bytes   2000 blocks   2,048.0 kB/s   0:01 elapsed   0 retries";
    // The rate in the user's locale, like the byte counts.
    QTest::newRow("German") << "de_DE" << qint64(131072) << qint64(262144) << qint64(128)
                            << qint64(11378) << 0
                            << "131.072 of 262.144 bytes (50%)   128 blocks   11,5 kB/s   0:12 "
                               "left   0 retries";
}

// QLocale::setDefault is process-wide, so every test here sets it before checking any text.
void TestTransferProgress::texts() {
    QFETCH(QString, locale);
    QFETCH(qint64, bytes);
    QFETCH(qint64, total);
    QFETCH(qint64, blocks);
    QFETCH(qint64, elapsedMs);
    QFETCH(int, retries);
    QLocale::setDefault(QLocale(locale));
    // The four figures are passed as one braced value in the order bytes, announced total, blocks,
    // elapsed milliseconds.
    QTEST(TransferProgress::figuresText({bytes, total, blocks, elapsedMs}, retries), "text");
}

// The row follows a receive of an announced size.
void TestTransferProgress::showsFiguresAndCancels() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    XmodemReceiver::Timing timing;
    timing.quietMs = 50;
    XmodemTransfer t(dir.filePath("data.DATX"), timing);
    QByteArray sent;
    connect(&t, &XmodemTransfer::sendBytes, this, [&](const QByteArray& b) { sent += b; });
    QSignalSpy done(&t, &XmodemTransfer::finished);
    QWidget window;
    TransferProgress progress(&window);
    window.show();
    // 262144 is the announced size the row's "of ... bytes" figures are measured against.
    QVERIFY(t.start(nullptr, 262144));
    // The row shows itself once it follows a transfer; its size hint is taken at that point as the
    // reference for later checks.
    progress.follow(&t);
    QVERIFY(progress.isVisible());
    const QSize row = progress.sizeHint();

    // The 1100 source bytes are sent as a 1024-byte and a 128-byte block, so 1152 bytes arrive
    // (the second block is padded), which is 0.44% of 262144 and shows as 0%.
    t.feed(blocks(source(1100), {1024, 128}));
    // QTRY is needed because the row refreshes its figures on its own schedule rather than at each
    // block; the rate and time left vary, so only the start and end are compared.
    QTRY_VERIFY2(progress.figures().startsWith("1,152 of 262,144 bytes (0%)   2 blocks   "),
                 qPrintable(progress.figures()));
    QVERIFY(progress.figures().endsWith(" 0 retries"));
    // New figures never ask the window for another layout.
    QCOMPARE(progress.sizeHint(), row);

    // Clearing the captured bytes first makes the next comparison hold only what the Cancel click
    // wrote.
    sent.clear();
    QTest::mouseClick(progress.cancelButton(), Qt::LeftButton);
    QCOMPARE(sent, Cancel); // the sender is told at once
    QVERIFY(!progress.cancelButton()->isEnabled());
    // The finished signal comes later than the Cancel bytes; its argument is false for a cancelled
    // transfer, and the row hides itself when it arrives.
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(done[0][0].toBool(), false);
    QVERIFY(!progress.isVisible());
}

// A transfer that ends between two refreshes still leaves its totals in the figures.
void TestTransferProgress::endsWithTheTotals() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    XmodemTransfer t(dir.filePath("data.DATX"));
    QSignalSpy done(&t, &XmodemTransfer::finished);
    TransferProgress progress;
    progress.show();
    // No announced size here, so the figures use the "N bytes" form without a percentage.
    QVERIFY(t.start(nullptr));
    progress.follow(&t);
    // Three full 1024-byte blocks carry the 3000 source bytes, so 3072 bytes are counted; the
    // end-of-transfer marker finishes the transfer within this feed call.
    t.feed(blocks(source(3000), {1024, 1024, 1024}) + EndOfTransfer);
    // finished has already fired once without any event loop turn, which shows the totals are
    // written when the transfer ends, not at the next refresh.
    QCOMPARE(done.size(), 1);
    QVERIFY2(progress.figures().startsWith("3,072 bytes   3 blocks"),
             qPrintable(progress.figures()));
    QVERIFY(!progress.isVisible());
}

QTEST_MAIN(TestTransferProgress)
#include "tst_transferprogress.moc"
