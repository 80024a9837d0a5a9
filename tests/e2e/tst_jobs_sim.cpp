#include "JobProcess.h"
#include "Ser2netFixture.h"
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
#include <unistd.h>

using test_files::readAll;
using test_files::writeFile;

namespace {

constexpr int Records = 300; // 4800 bytes: four 1024-byte blocks and a padded fifth
// In a row's options: the job reaches the simulator through ser2net (RFC 2217).
constexpr const char* ViaServer = "<through ser2net>";

QStringList args(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list)
        out << QString::fromLatin1(s);
    return out;
}

// zorv-terminal on a job.
class Job : public JobProcess {
public:
    explicit Job(const QString& com1 = QString())
        : JobProcess(QStringLiteral(ZORV_TERMINAL), com1) {}
};

} // namespace

// zorv-terminal's jobs without a window, run as a script runs them, against zorv-sim: the file,
// the exit status, the one line on standard error, and the speed the instrument heard last.
class TestJobsSim : public QObject {
    Q_OBJECT
private slots:
    void download_data();
    void download();
    void target_data();
    void target();
    void sendList_data();
    void sendList();
    void textDump();
    void textDumpRefusedByTheFile();
    void noInstrument_data();
    void noInstrument();
    void sideBySide();
    void stoppedByTheUser_data();
    void stoppedByTheUser();
    void progressOnATerminal();
};

void TestJobsSim::download_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");    // on standard error
    QTest::addColumn<bool>("backAt9600"); // the instrument heard our last byte at 9600
    QTest::addColumn<bool>("whole");      // the file holds the data
    QTest::newRow("clean") << QStringList{} << 0 << "the line is back at 9600 baud" << true << true;
    // --port rfc2217://HOST:PORT: ser2net sets the simulator's line as the job asks.
    QTest::newRow("through a device server")
        << args({"--pace", ViaServer}) << 0 << "the line is back at 9600 baud" << true << true;
    QTest::newRow("corrupted block")
        << args({"--corrupt-block", "2"}) << 0 << "5120 bytes into" << true << true;
    QTest::newRow("paced, stall in block 2")
        << args({"--pace", "--stall-block", "2"}) << 0 << "back at 9600" << true << true;
    QTest::newRow("block out of sequence")
        << args({"--skip-block", "2"}) << 1 << "block 3 arrived out of sequence" << true << false;
    QTest::newRow("cancelled by the instrument")
        << args({"--cancel-block", "3"}) << 1 << "cancel" << true << false;
    QTest::newRow("line hung up in block 2")
        << args({"--pace", "--hangup-block", "2"}) << 1 << "lost" << false << false;
    // The data came whole, but where the instrument is now is not known.
    QTest::newRow("no word of going back to 9600")
        << args({"--no-switch-back"}) << 1
        << "did not say that it went back to 9600 baud within 10 seconds" << false << true;
}

void TestJobsSim::download() {
    QFETCH(QStringList, faults);
    QFETCH(int, status);
    QFETCH(QString, told);
    QFETCH(bool, backAt9600);
    QFETCH(bool, whole);
    const bool viaServer = faults.removeAll(QString::fromLatin1(ViaServer)) > 0;
    SimFixture sim(args({"--records", "300"}) + faults);
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    Ser2netFixture server(sim.device());
    if (viaServer && Ser2netFixture::executable().isEmpty())
        QSKIP("ser2net is not installed");
    if (viaServer)
        QVERIFY2(server.start(), qPrintable(server.error()));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("data.DATX"));
    Job job;
    job.start({QStringLiteral("--download"), target, QStringLiteral("--port"),
               viaServer ? server.address() : sim.device()});

    // Meanwhile: no widgets and no window system in the job, not even as a library.
    QTRY_VERIFY_WITH_TIMEOUT(
        !sim.receivedBytes().isEmpty() || job.process().state() == QProcess::NotRunning, 10000);
    if (job.process().state() == QProcess::Running) {
        const QString maps = job.maps();
        QVERIFY(maps.contains(QStringLiteral("libQt6Core")));
        QVERIFY2(!maps.contains(QStringLiteral("libQt6Widgets")), "Qt Widgets is loaded");
        QVERIFY2(!maps.contains(QStringLiteral("libQt6Gui")), "Qt Gui is loaded");
    }

    QCOMPARE(job.finish(), status);
    // Each line is the program's; a failure is the last one.
    QCOMPARE(job.err().count(QLatin1Char('\n')),
             job.err().count(QStringLiteral("zorv-terminal: ")));
    QVERIFY2(job.err().contains(told), qPrintable(job.err()));
    QVERIFY2(job.out().isEmpty(), job.out().constData());
    QVERIFY(sim.receivedBytes().startsWith("\r\r\rREAD.DATA\rYY\r"));
    QVERIFY(sim.heardAt(115200)); // the download's answer went at the download's speed
    if (backAt9600)
        QCOMPARE(sim.lastSpeed(), 9600);
    if (whole) {
        const QByteArray expected = SimRecords::binaryImage(Records, SimRecords::DefaultSeed);
        const QByteArray got = readAll(target);
        QCOMPARE(got.left(expected.size()), expected);
        QCOMPARE(got.mid(expected.size()), QByteArray(5120 - expected.size(), '\x1A'));
    } else {
        QVERIFY(!QFile::exists(target));
    }
    if (status != 0) // the reason is the last line
        QVERIFY2(job.err().trimmed().split(QLatin1Char('\n')).constLast().contains(told),
                 qPrintable(job.err()));
}

void TestJobsSim::target_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("setUp"); // what is at the target before
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::newRow("download over a file")
        << "--download"
        << "file" << false << 1 << "exists; give --force to replace it";
    QTest::newRow("download over a file, --force") << "--download"
                                                   << "file" << true << 0 << "";
    QTest::newRow("dump over a file")
        << "--dump"
        << "file" << false << 1 << "exists; give --force to replace it";
    QTest::newRow("dump over a file, --force") << "--dump"
                                               << "file" << true << 0 << "";
    QTest::newRow("download, folder is a file")
        << "--download"
        << "folder is a file" << false << 1 << "Cannot write into";
    QTest::newRow("dump, folder missing") << "--dump"
                                          << "folder missing" << false << 1 << "Cannot write into";
    QTest::newRow("download, read-only folder")
        << "--download"
        << "read-only folder" << false << 1 << "Permission denied";
}

// An existing file is replaced only when asked, and a target that cannot be written is told
// before the instrument is asked for anything.
void TestJobsSim::target() {
    QFETCH(QString, job);
    QFETCH(QString, setUp);
    QFETCH(bool, force);
    QFETCH(int, status);
    QFETCH(QString, told);
    SimFixture sim({QStringLiteral("--records"), QString::number(Records)});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    QString target = dir.filePath(QStringLiteral("data"));
    QStringList command;
    const QByteArray old = "an earlier download";
    if (setUp == QStringLiteral("file")) {
        QVERIFY(writeFile(target, old));
    } else if (setUp == QStringLiteral("folder is a file")) {
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
        target = dir.filePath(QStringLiteral("plain/data"));
    } else if (setUp == QStringLiteral("folder missing")) {
        target = dir.filePath(QStringLiteral("missing/data"));
    } else {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ro")));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                  QFile::ExeOther);
        target = dir.filePath(QStringLiteral("ro/data"));
        if (::geteuid() == 0) // root writes anywhere: the job runs as nobody
            command = args({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    QStringList options{job, target, QStringLiteral("--port"), sim.device()};
    if (force)
        options << QStringLiteral("--force");
    Job j;
    QCOMPARE(j.run(options, command), status);
    if (status == 0) {
        QVERIFY(readAll(target) != old);
        QCOMPARE(sim.lastSpeed(), 9600);
        return;
    }
    const QStringList lines = j.err().trimmed().split(QLatin1Char('\n'));
    QVERIFY2(lines.constLast().startsWith(QStringLiteral("zorv-terminal: ")) &&
                 lines.constLast().contains(told),
             qPrintable(j.err()));
    QVERIFY(sim.receivedBytes().isEmpty()); // the device was never opened
    if (setUp == QStringLiteral("file"))
        QCOMPARE(readAll(target), old);
    else
        QVERIFY(!QFile::exists(target));
}

void TestJobsSim::sendList_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("heard"); // by the instrument, after the connect sequence
    QTest::addColumn<QString>("told");
    QTest::newRow("checks") << QByteArray("# before each deployment\nSTATUS\n\ndate\nREAD 2\n") << 0
                            << QByteArray("STATUS\rDATE\rREAD 2\r")
                            << "all 3 commands of list.txt sent";
    QTest::newRow("a stray carriage return")
        << QByteArray("STATUS\nDATE\rREAD 2\n") << 1 << QByteArray() << "line 2";
}

void TestJobsSim::sendList() {
    QFETCH(QByteArray, list);
    QFETCH(int, status);
    QFETCH(QByteArray, heard);
    QFETCH(QString, told);
    SimFixture sim({QStringLiteral("--records"), QString::number(Records)});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QVERIFY(writeFile(path, list));
    Job job(sim.device()); // COM1 as the settings store maps it
    QCOMPARE(job.run({QStringLiteral("--send"), path}), status);
    QVERIFY2(job.err().trimmed().split(QLatin1Char('\n')).constLast().contains(told),
             qPrintable(job.err()));
    QCOMPARE(sim.receivedBytes().mid(3), heard);
    if (status == 0) {
        // What the instrument answered, on standard output, up to its last prompt.
        QVERIFY2(job.out().contains("NUMBER RECORDS IS"), job.out().constData());
        QVERIFY(job.out().contains("00002 01/01/2026"));
        QVERIFY(job.out().trimmed().endsWith("ZORV>"));
        QCOMPARE(sim.lastSpeed(), 9600);
    }
}

void TestJobsSim::textDump() {
    SimFixture sim({QStringLiteral("--records"), QString::number(Records)});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("dump.DAT"));
    Job job;
    QCOMPARE(job.run({QStringLiteral("--dump"), target, QStringLiteral("--port"), sim.device(),
                      QStringLiteral("--quiet")}),
             0);
    QCOMPARE(job.err(), QString()); // --quiet: nothing at all when all went well
    const QByteArray dump = SimRecords::textDump(Records, SimRecords::DefaultSeed);
    const QByteArray got = readAll(target);
    QVERIFY(got.startsWith("TEXT.DUMP"));
    QVERIFY2(got.contains(dump.left(dump.size() - 2)), qPrintable(QString::number(got.size())));
    QCOMPARE(sim.receivedBytes(), QByteArray("\r\r\rTEXT.DUMP\r"));
}

// A file-size limit stops the dump part way: the job is not killed by the signal, it says why
// the file took no more as its last line and exits 1.
void TestJobsSim::textDumpRefusedByTheFile() {
    SimFixture sim({QStringLiteral("--records"), QString::number(Records)});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("dump.DAT"));
    Job job;
    QCOMPARE(job.run({QStringLiteral("--dump"), target, QStringLiteral("--port"), sim.device()},
                     {QStringLiteral("prlimit"), QStringLiteral("--fsize=2048")}),
             1);
    const QString last = job.err().trimmed().split(QLatin1Char('\n')).constLast();
    QVERIFY2(last.contains(target) && last.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(job.err()));
    QCOMPARE(readAll(target).size(), 2048);
}

void TestJobsSim::noInstrument_data() {
    QTest::addColumn<QString>("device"); // "silent": a pseudo-terminal nobody answers on
    QTest::addColumn<QString>("told");
    QTest::newRow("no device") << "/dev/ttyNoSuchAdapter"
                               << "No device at /dev/ttyNoSuchAdapter";
    QTest::newRow("silent") << "silent"
                            << "No answer from the instrument on %1 (COM1) at 9600,n,8,1 within "
                               "10 seconds.";
}

void TestJobsSim::noInstrument() {
    QFETCH(QString, device);
    QFETCH(QString, told);
    int master = -1;
    if (device == QStringLiteral("silent")) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        device = QString::fromLocal8Bit(::ptsname(master));
        told = told.arg(device);
    }
    Job job;
    const int status =
        job.run({QStringLiteral("--download"), QDir::temp().filePath(QStringLiteral("never.DATX")),
                 QStringLiteral("--port"), device});
    if (master >= 0)
        ::close(master);
    QCOMPARE(status, 1);
    QVERIFY2(job.err().trimmed().split(QLatin1Char('\n')).constLast().contains(told),
             qPrintable(job.err()));
    QVERIFY(!QFile::exists(QDir::temp().filePath(QStringLiteral("never.DATX"))));
}

// Two instruments downloaded at once, each by its own process; a third process on a device
// that one of them holds is refused and names the holder.
void TestJobsSim::sideBySide() {
    const QStringList paced{QStringLiteral("--pace"), QStringLiteral("--records"),
                            QString::number(Records)};
    SimFixture a(paced), b(paced);
    QVERIFY2(a.start(), qPrintable(a.error()));
    QVERIFY2(b.start(), qPrintable(b.error()));
    QTemporaryDir dir;
    Job ja, jb, intruder;
    ja.start({QStringLiteral("--download"), dir.filePath(QStringLiteral("a.DATX")),
              QStringLiteral("--port"), a.device()});
    jb.start({QStringLiteral("--download"), dir.filePath(QStringLiteral("b.DATX")),
              QStringLiteral("--port"), b.device()});
    QTRY_VERIFY_WITH_TIMEOUT(a.receivedBytes().contains("READ.DATA") ||
                                 ja.process().state() == QProcess::NotRunning,
                             10000);
    QCOMPARE(intruder.run({QStringLiteral("--download"), dir.filePath(QStringLiteral("c.DATX")),
                           QStringLiteral("--port"), a.device()}),
             1);
    QVERIFY2(intruder.err().contains(
                 QStringLiteral("zorv-terminal (process %1)").arg(ja.process().processId())),
             qPrintable(intruder.err()));

    QCOMPARE(ja.finish(), 0);
    QCOMPARE(jb.finish(), 0);
    const QByteArray expected = SimRecords::binaryImage(Records, SimRecords::DefaultSeed);
    for (const char* name : {"a.DATX", "b.DATX"})
        QCOMPARE(readAll(dir.filePath(QString::fromLatin1(name))).left(expected.size()), expected);
    QCOMPARE(a.lastSpeed(), 9600);
    QCOMPARE(b.lastSpeed(), 9600);
}

void TestJobsSim::stoppedByTheUser_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << SIGINT;
    QTest::newRow("terminated") << SIGTERM;
    QTest::newRow("ssh session dropped") << SIGHUP;
}

// Ctrl+C in the middle of a download: the sender is cancelled properly, the earlier file stays,
// and the job waits for the instrument to go back to 9600 baud before it ends. A termination
// or a hang-up stops it the same way.
void TestJobsSim::stoppedByTheUser() {
    QFETCH(int, signal);
    SimFixture sim(args({"--pace", "--records", "2000"}));
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("data.DATX"));
    QVERIFY(writeFile(target, "an earlier download"));
    Job job;
    job.start({QStringLiteral("--download"), target, QStringLiteral("--port"), sim.device(),
               QStringLiteral("--force")});
    // The receive runs once the instrument has had the carriage return at 115200.
    QTRY_VERIFY_WITH_TIMEOUT(sim.receivedBytes().contains("YY\rC") ||
                                 job.process().state() == QProcess::NotRunning,
                             10000);
    QCOMPARE(job.process().state(), QProcess::Running);
    ::kill(pid_t(job.process().processId()), signal);
    QCOMPARE(job.finish(20000), 1);
    QVERIFY2(job.err().trimmed().endsWith(QStringLiteral("zorv-terminal: Stopped by the user.")),
             qPrintable(job.err()));
    QCOMPARE(readAll(target), QByteArray("an earlier download"));
    QVERIFY(sim.receivedBytes().contains("\x18\x18")); // the sender was cancelled
    QCOMPARE(sim.lastSpeed(), 9600);
}

// On a terminal the progress is a bar redrawn in place, and the outcome a line after it.
void TestJobsSim::progressOnATerminal() {
    SimFixture sim(args({"--pace", "--records", "1000"}));
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
    QTemporaryDir dir;
    Job job;
    job.process().setStandardErrorFile(QString::fromLocal8Bit(::ptsname(master)));
    job.start({QStringLiteral("--download"), dir.filePath(QStringLiteral("data.DATX")),
               QStringLiteral("--port"), sim.device()});
    QByteArray shown;
    char buffer[4096];
    QDeadlineTimer deadline(30000);
    while (job.process().state() == QProcess::Running && !deadline.hasExpired()) {
        job.process().waitForFinished(50);
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, n);
    }
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(master);
    QCOMPARE(job.finish(1000), 0);
    QVERIFY2(shown.contains("\r[#"), shown.constData());
    QVERIFY2(shown.contains("of 16000 bytes  "), shown.constData());
    QVERIFY(shown.contains(" blocks  ") && shown.contains(" kB/s  ") && shown.contains(" left"));
    QVERIFY2(shown.contains("]  100%"), shown.constData());
    QVERIFY2(shown.trimmed().endsWith("the line is back at 9600 baud."), shown.constData());
}

QTEST_GUILESS_MAIN(TestJobsSim)
#include "tst_jobs_sim.moc"
