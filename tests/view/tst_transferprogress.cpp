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
    void showsFiguresAndCancels();
    void endsWithTheTotals();
};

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
    QVERIFY(t.start(nullptr));
    progress.follow(&t);
    QVERIFY(progress.isVisible());

    t.feed(blocks(source(1100), {1024, 128}));
    QTRY_VERIFY2(progress.figures().contains("1,152 bytes"), qPrintable(progress.figures()));
    QVERIFY(progress.figures().contains("2 blocks"));
    QVERIFY(progress.figures().contains("0 retries"));

    sent.clear();
    QTest::mouseClick(progress.cancelButton(), Qt::LeftButton);
    QCOMPARE(sent, Cancel); // the sender is told at once
    QVERIFY(!progress.cancelButton()->isEnabled());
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
    QVERIFY(t.start(nullptr));
    progress.follow(&t);
    t.feed(blocks(source(3000), {1024, 1024, 1024}) + EndOfTransfer);
    QCOMPARE(done.size(), 1);
    QVERIFY2(progress.figures().startsWith("3,072 bytes   3 blocks"),
             qPrintable(progress.figures()));
    QVERIFY(!progress.isVisible());
}

QTEST_MAIN(TestTransferProgress)
#include "tst_transferprogress.moc"
