#include "JobProgress.h"

#include <QTest>

// The progress texts of a job on standard error, for a terminal (bar) and for a log (line).
class TestJobProgress : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
};

void TestJobProgress::texts_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("blocks");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("line");
    QTest::newRow("half way") << qint64(131072) << qint64(262144) << qint64(128) << qint64(11378)
                              << "[############------------]   50%  131072 of 262144 bytes  128 "
                                 "blocks  11.5 kB/s  0:12 left"
                              << "131072 of 262144 bytes (50%), 128 blocks, 11.5 kB/s, 0:12 left";
    // Too early for a rate, and so for the time left.
    QTest::newRow("first moment") << qint64(0) << qint64(262144) << qint64(0) << qint64(100)
                                  << "[------------------------]    0%  0 of 262144 bytes  0 blocks"
                                  << "0 of 262144 bytes (0%), 0 blocks";
    // The last block's padding brings more than announced: counted up to the announced figure.
    QTest::newRow("padding past the total")
        << qint64(5120) << qint64(4800) << qint64(5) << qint64(1000)
        << "[########################]  100%  4800 of 4800 bytes  5 blocks  5.1 kB/s  0:00 left"
        << "4800 of 4800 bytes (100%), 5 blocks, 5.1 kB/s, 0:00 left";
    QTest::newRow("nothing announced") << qint64(2048) << qint64(-1) << qint64(2) << qint64(2000)
                                       << "2048 bytes  2 blocks  1.0 kB/s"
                                       << "2048 bytes, 2 blocks, 1.0 kB/s";
    QTest::newRow("text dump, no blocks")
        << qint64(9600) << qint64(-1) << qint64(-1) << qint64(10000) << "9600 bytes  1.0 kB/s"
        << "9600 bytes, 1.0 kB/s";
}

void TestJobProgress::texts() {
    QFETCH(qint64, bytes);
    QFETCH(qint64, total);
    QFETCH(qint64, blocks);
    QFETCH(qint64, elapsedMs);
    const JobProgress::Figures f{bytes, total, blocks, elapsedMs};
    QTEST(JobProgress::bar(f), "bar");
    QTEST(JobProgress::line(f), "line");
}

QTEST_GUILESS_MAIN(TestJobProgress)
#include "tst_jobprogress.moc"
