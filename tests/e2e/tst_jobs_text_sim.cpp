#include "JobsSim.h"
#include "SimFixture.h"
#include "SimRecords.h"
#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace jobs_sim;
using test_files::readAll;
using test_files::writeFile;

// zorv-terminal's jobs on text against zorv-sim: command lists and text dumps, an instrument
// that is not there, silent, endless or asleep, and the line of the run.
class TestJobsTextSim : public QObject {
    Q_OBJECT
private slots:
    void sendList_data();
    void sendList();
    void textDump_data();
    void textDump();
    void noInstrument_data();
    void noInstrument();
    void lineOfTheRun_data();
    void lineOfTheRun();
    void asleep_data();
    void asleep();
};

void TestJobsTextSim::sendList_data() {
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QByteArray>("prompt");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("heard"); // by the instrument, after the connect sequence
    QTest::addColumn<QString>("told");
    for (const PromptCase& p : Prompts)
        QTest::newRow((QByteArray("checks, ") + p.name).constData())
            << p.simArgs << p.text
            << QByteArray("# before each deployment\nSTATUS\n\ndate\nREAD 2\n") << 0
            << QByteArray("STATUS\rDATE\rREAD 2\r") << "all 3 commands of list.txt sent";
    QTest::newRow("a stray carriage return")
        << QStringList{} << QByteArray("ZORV> ") << QByteArray("STATUS\nDATE\rREAD 2\n") << 1
        << QByteArray() << "line 2";
}

void TestJobsTextSim::sendList() {
    QFETCH(QStringList, simArgs);
    QFETCH(QByteArray, prompt);
    QFETCH(QByteArray, list);
    QFETCH(int, status);
    QFETCH(QByteArray, heard);
    QFETCH(QString, told);
    SimFixture sim(QStringList{QStringLiteral("--records"), QString::number(Records)} + simArgs);
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QVERIFY(writeFile(path, list));
    Job job(sim.device()); // COM1 as the settings store maps it
    COMPARE_STATUS(job.run({QStringLiteral("--send"), path}), job, status);
    QVERIFY2(job.err().trimmed().split(QLatin1Char('\n')).constLast().contains(told),
             qPrintable(job.err()));
    QCOMPARE(sim.receivedBytes().mid(3), heard);
    if (status == 0) {
        // What the instrument answered, on standard output, as a text file of the platform.
        const QByteArray out = job.out();
        QVERIFY2(out.contains("NUMBER RECORDS IS"), out.constData());
        QVERIFY(out.contains("00002 01/01/2026"));
        QVERIFY2(!out.contains('\r') && out.endsWith('\n'), out.constData());
        if (!prompt.trimmed().isEmpty())
            QVERIFY2(out.trimmed().endsWith(prompt.trimmed()), out.constData());
        QCOMPARE(sim.lastSpeed(), 9600);
    }
}

void TestJobsTextSim::textDump_data() {
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<qint64>("sizeLimit"); // of a file the job writes; 0: none
    QTest::addColumn<int>("status");
    for (const PromptCase& p : Prompts)
        QTest::newRow(p.name) << p.simArgs << qint64(0) << 0;
    // The capture stops at a write error part way: that is a failure, told as the last line,
    // and what came before it stays in the file.
    QTest::newRow("file-size limit") << QStringList{} << qint64(1000) << 1;
}

void TestJobsTextSim::textDump() {
    QFETCH(QStringList, simArgs);
    QFETCH(qint64, sizeLimit);
    QFETCH(int, status);
    SimFixture sim(QStringList{QStringLiteral("--records"), QString::number(Records)} + simArgs);
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("dump.DAT"));
    Job job;
    if (sizeLimit > 0)
        job.process().setChildProcessModifier([sizeLimit] {
            const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit); // the job ignores SIGXFSZ itself, as it must
        });
    COMPARE_STATUS(job.run({QStringLiteral("--dump"), target, QStringLiteral("--port"),
                            sim.device(), QStringLiteral("--quiet")}),
                   job, status);
    const QByteArray dump = SimRecords::textDump(Records, SimRecords::DefaultSeed);
    const QByteArray got = readAll(target);
    QVERIFY(got.startsWith("TEXT.DUMP"));
    QCOMPARE(sim.receivedBytes(), QByteArray("\r\r\rTEXT.DUMP\r"));
    if (status == 0) {
        QCOMPARE(job.err(), QString()); // --quiet: nothing at all when all went well
        QVERIFY2(got.contains(dump.left(dump.size() - 2)), qPrintable(QString::number(got.size())));
        return;
    }
    const QStringList lines = job.err().trimmed().split(QLatin1Char('\n'));
    QVERIFY2(lines.constLast().startsWith(QStringLiteral("zorv-terminal: ")) &&
                 lines.constLast().contains(QStringLiteral("Cannot write the capture file")) &&
                 lines.constLast().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(job.err()));
    QCOMPARE(got.size(), sizeLimit);
}

void TestJobsTextSim::noInstrument_data() {
    // "silent": a pseudo-terminal nobody answers on; "chatter": one that never stops talking.
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("told");
    QTest::newRow("no device") << "/dev/ttyNoSuchAdapter"
                               << "No device at /dev/ttyNoSuchAdapter";
    QTest::newRow("silent") << "silent"
                            << "No answer from the instrument on %1 (COM1) at 9600,n,8,1 within "
                               "10 seconds.";
    // However much arrives, the wait for the instrument has an end.
    QTest::newRow("never quiet") << "chatter"
                                 << "The instrument on %1 (COM1) did not become ready within 30 "
                                    "seconds: it kept sending without a pause.";
}

void TestJobsTextSim::noInstrument() {
    QFETCH(QString, device);
    QFETCH(QString, told);
    const bool chatter = device == QStringLiteral("chatter");
    int master = -1;
    if (device == QStringLiteral("silent") || chatter) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        device = QString::fromLocal8Bit(::ptsname(master));
        told = told.arg(device);
    }
    Job job;
    job.start({QStringLiteral("--download"), QDir::temp().filePath(QStringLiteral("never.DATX")),
               QStringLiteral("--port"), device});
    QDeadlineTimer deadline(120000);
    while (job.process().state() == QProcess::Running && !deadline.hasExpired()) {
        job.process().waitForFinished(100);
        char buffer[256];
        while (master >= 0 && ::read(master, buffer, sizeof buffer) > 0) {
        }
        if (chatter) // a line of noise every 100 ms, for ever
            (void)!::write(master, "NOISE NOISE NOISE NOISE\r\n", 25);
    }
    const int status = job.finish(1000);
    if (master >= 0)
        ::close(master);
    COMPARE_STATUS(status, job, 1);
    QVERIFY2(job.err().trimmed().split(QLatin1Char('\n')).constLast().contains(told),
             qPrintable(job.err()));
    QVERIFY(!QFile::exists(QDir::temp().filePath(QStringLiteral("never.DATX"))));
}

void TestJobsTextSim::lineOfTheRun_data() {
    QTest::addColumn<QByteArray>("stored"); // Settings in the store; empty: none
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("heardAt");       // the speed of the first byte the instrument heard
    QTest::addColumn<QString>("firstLine"); // of standard error; empty: no note expected
    // A first-day technician: nothing stored, nothing given.
    QTest::newRow("nothing stored, nothing given")
        << QByteArray() << QStringList{} << 9600
        << "at 9600,n,8,1, the instrument's console speed: no --line given and none stored.";
    QTest::newRow("--line over the store")
        << QByteArray("57600,n,8,1") << args({"--line", "9600,n,8,1", "--flow", "none"}) << 9600
        << "";
    QTest::newRow("the store") << QByteArray("19200,n,8,1") << QStringList{} << 19200 << "";
}

// The line of a job: --line and --flow for this run, else the store, else the console speed;
// nothing of it is stored.
void TestJobsTextSim::lineOfTheRun() {
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, options);
    QFETCH(int, heardAt);
    QFETCH(QString, firstLine);
    SimFixture sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QVERIFY(writeFile(path, "STATUS\n"));
    Job job(QString(), stored);
    COMPARE_STATUS(job.run(QStringList{QStringLiteral("--send"), path, QStringLiteral("--port"),
                                       sim.device()} +
                           options),
                   job, 0);
    const QList<SimFixture::Received> log = sim.receivedLog();
    QVERIFY(!log.isEmpty());
    QCOMPARE(log.constFirst().baud, heardAt);
    const QString first = job.err().split(QLatin1Char('\n')).constFirst();
    if (firstLine.isEmpty())
        QVERIFY2(!job.err().contains(QStringLiteral("console speed")), qPrintable(job.err()));
    else
        QVERIFY2(first.startsWith(QStringLiteral("zorv-terminal: ")) && first.contains(firstLine),
                 qPrintable(job.err()));
}

void TestJobsTextSim::asleep_data() {
    QTest::addColumn<bool>("wake");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::newRow("woken") << true << 0 << "the line is back at 9600 baud";
    QTest::newRow("left asleep") << false << 1 << "--wake";
}

// An instrument found asleep: --wake sends the wake sequence as the wake window does, and the
// job goes on once it answers; without it the job fails and says how to wake it.
void TestJobsTextSim::asleep() {
    QFETCH(bool, wake);
    QFETCH(int, status);
    QFETCH(QString, told);
    SimFixture sim(args({"--records", "300", "--snooze-after", "1"}));
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QCOMPARE(sim.nextEvent(30000), QStringLiteral("asleep")); // before the job comes
    QTemporaryDir dir;
    Job job;
    QStringList options{QStringLiteral("--download"), dir.filePath(QStringLiteral("data.DATX")),
                        QStringLiteral("--port"), sim.device()};
    if (wake)
        options << QStringLiteral("--wake");
    COMPARE_STATUS(job.run(options), job, status);
    QVERIFY2(job.err().trimmed().split(QLatin1Char('\n')).constLast().contains(told),
             qPrintable(job.err()));
    QCOMPARE(sim.receivedBytes().contains("\x03"), wake);
    QCOMPARE(sim.receivedBytes().contains("READ.DATA"), wake);
}

QTEST_GUILESS_MAIN(TestJobsTextSim)
#include "tst_jobs_text_sim.moc"
