#include "JobsSim.h"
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
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace jobs_sim;
using test_files::readAll;
using test_files::writeFile;

namespace {
// In a row's options: the job reaches the simulator through ser2net (RFC 2217).
constexpr const char* ViaServer = "<through ser2net>";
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
    const struct {
        const char* name;
        QStringList faults;
        int status;
        const char* told;
        bool backAt9600;
        bool whole;
        bool everyPrompt; // run with each prompt of Prompts, else with the default only
    } rows[] = {
        {"clean", {}, 0, "the line is back at 9600 baud", true, true, true},
        // --port rfc2217://HOST:PORT: ser2net sets the simulator's line as the job asks.
        {"through a device server", args({"--pace", ViaServer}), 0, "the line is back at 9600 baud",
         true, true, false},
        {"corrupted block", args({"--corrupt-block", "2"}), 0, "5120 bytes into", true, true, true},
        {"paced, stall in block 2", args({"--pace", "--stall-block", "2"}), 0, "back at 9600", true,
         true, false},
        {"block out of sequence", args({"--skip-block", "2"}), 1, "block 3 arrived out of sequence",
         true, false, true},
        {"cancelled by the instrument", args({"--cancel-block", "3"}), 1, "cancel", true, false,
         true},
        // Not waited for: the job names the cause at once.
        {"line hung up in block 2", args({"--pace", "--hangup-block", "2"}), 1,
         "was lost: the device went away (unplugged?).", false, false, true},
        // The data came whole, but where the instrument is now is not known.
        {"no word of going back to 9600", args({"--no-switch-back"}), 1,
         "did not say that it went back to 9600 baud within 10 seconds", false, true, false},
        // It says so, but never answers there: not back in step.
        {"mute after going back to 9600", args({"--mute-after-switch-back"}), 1,
         "did not answer at 9600,n,8,1 after the download within 10 seconds", true, true, false},
    };
    for (const auto& r : rows)
        for (const PromptCase& p : Prompts) {
            const bool byDefault = p.simArgs.isEmpty();
            if (!byDefault && !r.everyPrompt)
                continue;
            const QByteArray name =
                byDefault ? QByteArray(r.name) : QByteArray(r.name) + ", " + p.name;
            QTest::newRow(name.constData())
                << r.faults + p.simArgs << r.status << QString::fromLatin1(r.told) << r.backAt9600
                << r.whole;
        }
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
        !sim.receivedBytes().isEmpty() || job.process().state() == QProcess::NotRunning, 30000);
    if (job.process().state() == QProcess::Running) {
        const QString maps = job.maps();
        QVERIFY(maps.contains(QStringLiteral("libQt6Core")));
        QVERIFY2(!maps.contains(QStringLiteral("libQt6Widgets")), "Qt Widgets is loaded");
        QVERIFY2(!maps.contains(QStringLiteral("libQt6Gui")), "Qt Gui is loaded");
    }

    COMPARE_STATUS(job.finish(), job, status);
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
    COMPARE_STATUS(j.run(options, command), j, status);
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
                             30000);
    QVERIFY2(ja.process().state() == QProcess::Running,
             "the first job ended before the intruder came");
    COMPARE_STATUS(
        intruder.run({QStringLiteral("--download"), dir.filePath(QStringLiteral("c.DATX")),
                      QStringLiteral("--port"), a.device()}),
        intruder, 1);
    QVERIFY2(intruder.err().contains(
                 QStringLiteral("zorv-terminal (process %1)").arg(ja.process().processId())),
             qPrintable(intruder.err()));

    COMPARE_STATUS(ja.finish(), ja, 0);
    COMPARE_STATUS(jb.finish(), jb, 0);
    const QByteArray expected = SimRecords::binaryImage(Records, SimRecords::DefaultSeed);
    for (const char* name : {"a.DATX", "b.DATX"})
        QCOMPARE(readAll(dir.filePath(QString::fromLatin1(name))).left(expected.size()), expected);
    QCOMPARE(a.lastSpeed(), 9600);
    QCOMPARE(b.lastSpeed(), 9600);
}

void TestJobsSim::stoppedByTheUser_data() {
    QTest::addColumn<QByteArray>("signalAfter"); // once the simulator has heard this
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("options"); // of the job, besides the download's own
    QTest::addColumn<int>("stops");           // how many signals, one after the other
    QTest::addColumn<QString>("last");        // the last line, from its start
    const QString stopped = QStringLiteral("zorv-terminal: Stopped by the user.");
    // The receive runs once the instrument has had the carriage return at 115200.
    QTest::newRow("during the receive")
        << QByteArray("YY\rC") << SIGINT << QStringList() << 1 << stopped;
    // READ.DATA on its way, its carriage return not yet sent: it stays unsent, or, once it has
    // gone, the instrument's question is declined; either way it never leaves 9600.
    QTest::newRow("after READ.DATA, before the receive")
        << QByteArray("READ.DATA") << SIGINT << QStringList() << 1 << stopped;
    // A termination, or a hang-up (the technician's ssh session dropped), stops it the same way.
    QTest::newRow("terminated during the receive")
        << QByteArray("YY\rC") << SIGTERM << QStringList() << 1 << stopped;
    QTest::newRow("hung up during the receive")
        << QByteArray("YY\rC") << SIGHUP << QStringList() << 1 << stopped;
    // Our ACK of block 1: the blocks that came are kept, and --quiet still names where.
    QTest::newRow("in block 2, --quiet")
        << QByteArray("\x06") << SIGINT << QStringList{QStringLiteral("--quiet")} << 1 << stopped;
    // A second signal ends it without waiting, and still names where the blocks are.
    QTest::newRow("twice in block 2")
        << QByteArray("\x06") << SIGINT << QStringList() << 2 << stopped;
    // The data was whole (the last EOT answered); the instrument never said it went back.
    QTest::newRow("once the data was whole")
        << QByteArray("\x15\x06") << SIGTERM << QStringList{QStringLiteral("--no-switch-back")} << 1
        << QStringLiteral("zorv-terminal: Stopped by the user after the download was complete: "
                          "the data is in ");
}

// Ctrl+C in a download: the sender is cancelled properly, the earlier file stays, and the job
// waits for the instrument to go back to 9600 baud before it ends. SIGTERM and SIGHUP too.
void TestJobsSim::stoppedByTheUser() {
    QFETCH(QByteArray, signalAfter);
    QFETCH(int, signal);
    QFETCH(QStringList, options);
    QFETCH(int, stops);
    QFETCH(QString, last);
    const bool whole = signalAfter == "\x15\x06";
    QStringList simOptions = args({"--pace", "--records", whole ? "300" : "2000"});
    if (options.contains(QStringLiteral("--no-switch-back")))
        simOptions << options.takeAt(options.indexOf(QStringLiteral("--no-switch-back")));
    SimFixture sim(simOptions);
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("data.DATX"));
    QVERIFY(writeFile(target, "an earlier download"));
    Job job;
    job.start(QStringList{QStringLiteral("--download"), target, QStringLiteral("--port"),
                          sim.device(), QStringLiteral("--force")} +
              options);
    QTRY_VERIFY_WITH_TIMEOUT(sim.receivedBytes().contains(signalAfter) ||
                                 job.process().state() == QProcess::NotRunning,
                             30000);
    QVERIFY2(job.process().state() == QProcess::Running,
             qPrintable(QStringLiteral("the job ended before the instrument heard %1")
                            .arg(QString::fromLatin1(signalAfter.toHex(' ')))));
    QVERIFY2(sim.receivedBytes().contains(signalAfter),
             qPrintable(QStringLiteral("within 30 s the instrument heard only %1")
                            .arg(QString::fromLatin1(sim.receivedBytes().toHex(' ')))));
    ::kill(pid_t(job.process().processId()), signal);
    if (stops == 2) {
        QTRY_VERIFY(sim.receivedBytes().contains("\x18\x18")); // the first one is at work
        ::kill(pid_t(job.process().processId()), signal);
    }
    COMPARE_STATUS(job.finish(60000), job, 1);
    const QStringList lines = job.err().trimmed().split(QLatin1Char('\n'));
    const QString lastLine = lines.constLast();
    QVERIFY2(lastLine.startsWith(last), qPrintable(job.err()));
    if (options.contains(QStringLiteral("--quiet")))
        QCOMPARE(lines.size(), 1);
    if (whole) { // the target took the data, and the last line says so
        QVERIFY(readAll(target).startsWith(SimRecords::binaryImage(300, SimRecords::DefaultSeed)));
        QVERIFY2(lastLine.contains(QDir::toNativeSeparators(target)), qPrintable(job.err()));
        QVERIFY(!QFile::exists(target + QStringLiteral(".partial")));
        return;
    }
    // The blocks that came before the stop are kept beside the target, and the last line
    // says where.
    const QString partial = target + QStringLiteral(".partial");
    if (signalAfter == "\x06")
        QVERIFY2(QFile::exists(partial), qPrintable(job.err()));
    if (QFile::exists(partial))
        QVERIFY2(lastLine.endsWith(QStringLiteral(" bytes arrived; they are in %1.")
                                       .arg(QDir::toNativeSeparators(partial))),
                 qPrintable(job.err()));
    else
        QCOMPARE(lastLine, last);
    QCOMPARE(readAll(target), QByteArray("an earlier download"));
    const QByteArray heard = sim.receivedBytes();
    if (signalAfter == "READ.DATA") {
        // Never asked, or its question declined: it never left its console speed.
        QVERIFY2(heard.endsWith("READ.DATA") || heard.endsWith("READ.DATA\rN"),
                 heard.toHex(' ').right(200).constData());
        QVERIFY(!sim.heardAt(115200));
    } else {
        QVERIFY2(heard.contains("\x18\x18"), // the sender was cancelled
                 heard.toHex(' ').right(200).constData());
        QVERIFY(sim.heardAt(115200));
    }
    if (stops == 1)
        QCOMPARE(sim.lastSpeed(), 9600);
}

// On a terminal the progress is a bar redrawn in place, and the outcome a line after it.
void TestJobsSim::progressOnATerminal() {
    SimFixture sim(args({"--pace", "--records", "2000"}));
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
    QDeadlineTimer deadline(60000);
    while (job.process().state() == QProcess::Running && !deadline.hasExpired()) {
        job.process().waitForFinished(50);
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, n);
    }
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(master);
    COMPARE_STATUS(job.finish(1000), job, 0);
    QVERIFY2(shown.contains("\r[#"), shown.constData());
    QVERIFY2(shown.contains("of 32000 bytes  "), shown.constData());
    // Redrawn often while it runs (a 3-second download), not only at its end.
    QVERIFY2(shown.count("\r[") >= 4, shown.constData());
    QVERIFY(shown.contains(" blocks  ") && shown.contains(" kB/s  ") && shown.contains(" left"));
    QVERIFY2(shown.contains("]  100%"), shown.constData());
    QVERIFY2(shown.trimmed().endsWith("the line is back at 9600 baud."), shown.constData());
}

QTEST_GUILESS_MAIN(TestJobsSim)
#include "tst_jobs_sim.moc"
