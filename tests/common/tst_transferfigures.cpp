#include "TransferFigures.h"

#include <QTest>

// How far a transfer has come and how long the rest takes, as every progress shows it.
class TestTransferFigures : public QObject {
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void duration_data();
    void duration();
};

void TestTransferFigures::figures_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("secondsLeft");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("left");
    QTest::addColumn<qint64>("shown"); // the bytes shown against the total
    QTest::newRow("half way at 115200 baud")
        << qint64(131072) << qint64(262144) << qint64(11378) << 50 << qint64(12) << "11.5 kB/s"
        << "0:12 left" << qint64(131072);
    // The time left is rounded up: never "0:00 left" while bytes are still to come.
    QTest::newRow("a moment to go")
        << qint64(261000) << qint64(262144) << qint64(22700) << 99 << qint64(1) << "11.5 kB/s"
        << "0:01 left" << qint64(261000);
    QTest::newRow("slow line, hours")
        << qint64(1000) << qint64(10000000) << qint64(1000) << 0 << qint64(9999) << "1.0 kB/s"
        << "2:46:39 left" << qint64(1000);
    // Too early for a rate, and so for the time left.
    QTest::newRow("first moment") << qint64(1024) << qint64(262144) << qint64(100) << 0
                                  << qint64(-1) << ""
                                  << "" << qint64(1024);
    QTest::newRow("nothing yet after a while")
        << qint64(0) << qint64(262144) << qint64(5000) << 0 << qint64(-1) << ""
        << "" << qint64(0);
    // The last block's padding brings more than announced.
    QTest::newRow("padding past the total")
        << qint64(5120) << qint64(4800) << qint64(1000) << 100 << qint64(0) << "5.1 kB/s"
        << "0:00 left" << qint64(4800);
    QTest::newRow("no size announced")
        << qint64(2048) << qint64(-1) << qint64(2000) << -1 << qint64(-1) << "1.0 kB/s"
        << "" << qint64(2048);
    QTest::newRow("an announced size of 0")
        << qint64(0) << qint64(0) << qint64(2000) << -1 << qint64(-1) << ""
        << "" << qint64(0);
}

void TestTransferFigures::figures() {
    QFETCH(qint64, bytes);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsedMs);
    const TransferFigures f{bytes, total, -1, elapsedMs};
    QTEST(f.percent(), "percent");
    QTEST(f.secondsLeft(), "secondsLeft");
    QTEST(f.rateText(), "rate");
    QTEST(f.leftText(), "left");
    QTEST(f.shownBytes(), "shown");
}

void TestTransferFigures::duration_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds") << qint64(15) << "0:15";
    QTest::newRow("minutes") << qint64(723) << "12:03";
    QTest::newRow("hours") << qint64(3723) << "1:02:03";
}

void TestTransferFigures::duration() {
    QFETCH(qint64, seconds);
    QTEST(TransferFigures::duration(seconds), "text");
}

QTEST_GUILESS_MAIN(TestTransferFigures)
#include "tst_transferfigures.moc"
