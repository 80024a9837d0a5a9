/*
 * Runs zorv-terminal jobs against zorv-sim when the instrument's console speed differs from the
 * line. A wrong speed must fail with a garbled-text reason after only the connect sequence, and
 * --line auto must try speeds in order until one answers in clean text. Job hands JobProcess the
 * line settings the job finds stored. heardBySpeed turns the simulator's log into one entry per
 * run of bytes at one baud, so a row can pin down the exact order of speeds tried. Each slot runs
 * one job to completion, then checks its exit status, its standard error and what the simulator
 * heard.
 */
#include "JobProcess.h"
#include "SimFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// zorv-terminal on a job, with these line settings stored.
class Job : public JobProcess {
public:
    // stored is what the job finds as its stored line settings, such as "19200,n,8,1".
    explicit Job(const QByteArray& stored)
        : JobProcess(QStringLiteral(ZORV_TERMINAL), QString(), stored) {}
};

QString lastLine(const QString& err) {
    // Trimming first keeps a trailing newline from making the last element empty.
    return err.trimmed().split(QLatin1Char('\n')).constLast();
}

// What the simulator heard, as "bytes@speed" for each run of bytes at one speed.
QStringList heardBySpeed(const SimFixture& sim) {
    // For example, "\r" at 9600 then "\r\r\r\rTEXT.DUMP\r" at 19200 gives "\\r@9600" and
    // "\\r\\r\\r\\rTEXT.DUMP\\r@19200".
    QStringList runs;
    int speed = -1;
    QByteArray bytes;
    // Writes carriage returns as a visible \r so rows can spell them out; an empty run adds
    // nothing, which covers the first change away from the starting speed of -1.
    auto flush = [&] {
        if (!bytes.isEmpty())
            runs << QString::fromLatin1(bytes.replace('\r', "\\r")) + QLatin1Char('@') +
                        QString::number(speed);
        bytes.clear();
    };
    for (const SimFixture::Received& r : sim.receivedLog()) {
        // A change of baud closes the run that was collected at the old speed.
        if (r.baud != speed)
            flush();
        speed = r.baud;
        bytes += r.byte;
    }
    // The last run has no later speed change to close it.
    flush();
    return runs;
}

} // namespace

// Jobs against an instrument whose console speaks another speed than the line: a job that
// hears garbage says so, and --line auto finds the speed.
class TestJobsSpeed : public QObject {
    Q_OBJECT
private slots:
    void garbled_data();
    void garbled();
    void lineAuto_data();
    void lineAuto();
};

// The line at 19200 (stored, or given for the run), the instrument at 9600: the job fails with
// the reason, and begins nothing on the instrument.
void TestJobsSpeed::garbled_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("download, stored") << "--download" << QByteArray("19200,n,8,1") << QStringList{};
    QTest::newRow("dump, --line") << "--dump" << QByteArray("9600,n,8,1")
                                  << QStringList{"--line", "19200,n,8,1"};
    QTest::newRow("send, stored") << "--send" << QByteArray("19200,n,8,1") << QStringList{};
}

void TestJobsSpeed::garbled() {
    QFETCH(QString, job);
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, options);
    // The console is at 9600 while every row's line is at 19200, whether stored or given with
    // --line.
    SimFixture sim({QStringLiteral("--console-speed"), QStringLiteral("9600")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("data"));
    if (job == QStringLiteral("--send")) {
        file = dir.filePath(QStringLiteral("checks.txt"));
        QVERIFY(test_files::writeFile(file, "STATUS\n"));
    }
    Job j(stored);
    QCOMPARE(j.run(QStringList{job, file, QStringLiteral("--port"), sim.device()} + options), 1);
    QCOMPARE(lastLine(j.err()),
             QStringLiteral("zorv-terminal: What arrives looks garbled: is the line speed right? "
                            "The line is at 19200,n,8,1; the instrument's console speaks "
                            "9600,n,8,1."));
    // The job stops after the three carriage returns, before sending the job's own command.
    QCOMPARE(sim.receivedBytes(), QByteArray("\r\r\r")); // the connect sequence, and no more
    QVERIFY2(j.out().isEmpty(), j.out().constData());
    // --send reads the file the test wrote, so only the other jobs must leave no file behind.
    if (job != QStringLiteral("--send"))
        QVERIFY(!QFile::exists(file));
}

void TestJobsSpeed::lineAuto_data() {
    QTest::addColumn<QString>("console"); // the instrument's console speed; "" none answers
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told"); // a line on standard error (%1: the device)
    QTest::addColumn<QStringList>("heard");
    // When no speed gives clean text, each of the five speeds gets a single carriage return and
    // nothing more.
    const QStringList tried{"\\r@9600", "\\r@19200", "\\r@38400", "\\r@57600", "\\r@115200"};
    QTest::newRow("at 9600") << "9600" << 0
                             << "zorv-terminal: The instrument on %1 (COM1) answers at 9600,n,8,1."
                             << QStringList{"\\r\\r\\r\\rTEXT.DUMP\\r@9600"};
    QTest::newRow("at 19200")
        << "19200" << 0 << "zorv-terminal: The instrument on %1 (COM1) answers at 19200,n,8,1."
        << QStringList{"\\r@9600", "\\r\\r\\r\\rTEXT.DUMP\\r@19200"};
    QTest::newRow("at 4800, garbage at every speed")
        << "4800" << 1
        << "zorv-terminal: The instrument on %1 (COM1) answered at none of 9600, 19200, 38400, "
           "57600 or 115200 baud in clean text: check its parity, data and stop bits, or give "
           "its settings with --line."
        << tried;
    QTest::newRow("nobody") << "" << 1
                            << "zorv-terminal: No answer from the instrument on %1 (COM1) at "
                               "9600, 19200, 38400, 57600 or 115200 baud."
                            << QStringList{};
}

void TestJobsSpeed::lineAuto() {
    QFETCH(QString, console);
    QFETCH(int, status);
    QFETCH(QString, told);
    QFETCH(QStringList, heard);
    // Built in every row, but started only when a console speed is given; the 9600 here is not
    // used when nothing answers.
    SimFixture sim({QStringLiteral("--console-speed"), console.isEmpty() ? "9600" : console});
    int master = -1;
    QString device;
    if (console.isEmpty()) { // a pseudo-terminal nobody answers on
        // The master stays open until the job ends, so the device exists but nothing ever answers
        // on it.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        device = QString::fromLocal8Bit(::ptsname(master));
    } else {
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        device = sim.device();
    }
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("dump.DAT"));
    // Every row's heard list begins at 9600, so the stored 57600 does not decide where the trials
    // start.
    Job j("57600,n,8,1"); // what --line auto leaves aside
    const int exit = j.run({QStringLiteral("--dump"), target, QStringLiteral("--port"), device,
                            QStringLiteral("--line"), QStringLiteral("auto")});
    if (master >= 0)
        ::close(master);
    QCOMPARE(exit, status);
    const QStringList lines = j.err().trimmed().split(QLatin1Char('\n'));
    // The expected line may appear anywhere in standard error, not only last.
    QVERIFY2(lines.contains(told.arg(device)), qPrintable(j.err()));
    if (!console.isEmpty())
        QCOMPARE(heardBySpeed(sim), heard);
    // A dump file exists exactly when the job succeeded.
    QCOMPARE(QFile::exists(target), status == 0);
}

QTEST_GUILESS_MAIN(TestJobsSpeed)
#include "tst_jobs_speed.moc"
