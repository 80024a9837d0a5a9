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
#include <fcntl.h>
#include <sys/resource.h>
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

// The console prompts an instrument may print: zorv-sim's own, another, and none at all. No
// job may wait for a text the instrument does not owe us.
struct PromptCase {
    const char* name;
    QStringList simArgs; // none for the simulator's default
    QByteArray text;     // what the instrument prints
};
const PromptCase Prompts[] = {
    {"default prompt", {}, "ZORV> "},
    {"prompt '> '", {QStringLiteral("--prompt"), QStringLiteral("> ")}, "> "},
    {"no prompt", {QStringLiteral("--prompt=")}, ""}};

// zorv-terminal on a job.
class Job : public JobProcess {
public:
    explicit Job(const QString& com1 = QString(), const QByteArray& settings = "9600,n,8,1")
        : JobProcess(QStringLiteral(ZORV_TERMINAL), com1, settings) {}
};

} // namespace

// A job's exit status; one that hung or crashed is told as such, with what it said.
#define COMPARE_STATUS(status, job, expected)                                                      \
    do {                                                                                           \
        const int status_ = (status);                                                              \
        QVERIFY2(                                                                                  \
            status_ == (expected),                                                                 \
            qPrintable(                                                                            \
                QStringLiteral("expected exit status %1: %2").arg(expected).arg((job).ending()))); \
    } while (false)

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
    void textDump_data();
    void textDump();
    void noInstrument_data();
    void noInstrument();
    void lineOfTheRun_data();
    void lineOfTheRun();
    void asleep_data();
    void asleep();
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

void TestJobsSim::sendList_data() {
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

void TestJobsSim::sendList() {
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

void TestJobsSim::textDump_data() {
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<qint64>("sizeLimit"); // of a file the job writes; 0: none
    QTest::addColumn<int>("status");
    for (const PromptCase& p : Prompts)
        QTest::newRow(p.name) << p.simArgs << qint64(0) << 0;
    // The capture stops at a write error part way: that is a failure, told as the last line,
    // and what came before it stays in the file.
    QTest::newRow("file-size limit") << QStringList{} << qint64(1000) << 1;
}

void TestJobsSim::textDump() {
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
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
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
                 lines.constLast().contains(QStringLiteral("Cannot write the capture file")),
             qPrintable(job.err()));
    QCOMPARE(got.size(), sizeLimit);
}

void TestJobsSim::noInstrument_data() {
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

void TestJobsSim::noInstrument() {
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

void TestJobsSim::lineOfTheRun_data() {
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
void TestJobsSim::lineOfTheRun() {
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

void TestJobsSim::asleep_data() {
    QTest::addColumn<bool>("wake");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::newRow("woken") << true << 0 << "the line is back at 9600 baud";
    QTest::newRow("left asleep") << false << 1 << "--wake";
}

// An instrument found asleep: --wake sends the wake sequence as the wake window does, and the
// job goes on once it answers; without it the job fails and says how to wake it.
void TestJobsSim::asleep() {
    QFETCH(bool, wake);
    QFETCH(int, status);
    QFETCH(QString, told);
    SimFixture sim(args({"--records", "300", "--snooze-after", "1"}));
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTest::qWait(2500); // asleep before the job comes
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
    // The receive runs once the instrument has had the carriage return at 115200.
    QTest::newRow("during the receive") << QByteArray("YY\rC");
    // Asked for its data, the instrument is in its dialogue before any receive: it must still
    // be brought back to 9600, through a receive cancelled as soon as it begins.
    QTest::newRow("after READ.DATA, before the receive") << QByteArray("READ.DATA");
}

// Ctrl+C in a download: the sender is cancelled properly, the earlier file stays, and the job
// waits for the instrument to go back to 9600 baud before it ends.
void TestJobsSim::stoppedByTheUser() {
    QFETCH(QByteArray, signalAfter);
    SimFixture sim(args({"--pace", "--records", "2000"}));
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("data.DATX"));
    QVERIFY(writeFile(target, "an earlier download"));
    Job job;
    job.start({QStringLiteral("--download"), target, QStringLiteral("--port"), sim.device(),
               QStringLiteral("--force")});
    QTRY_VERIFY_WITH_TIMEOUT(sim.receivedBytes().contains(signalAfter) ||
                                 job.process().state() == QProcess::NotRunning,
                             30000);
    QVERIFY2(job.process().state() == QProcess::Running,
             qPrintable(QStringLiteral("the job ended before the instrument heard %1")
                            .arg(QString::fromLatin1(signalAfter.toHex(' ')))));
    QVERIFY2(sim.receivedBytes().contains(signalAfter),
             qPrintable(QStringLiteral("within 30 s the instrument heard only %1")
                            .arg(QString::fromLatin1(sim.receivedBytes().toHex(' ')))));
    ::kill(pid_t(job.process().processId()), SIGINT);
    COMPARE_STATUS(job.finish(60000), job, 1);
    QVERIFY2(job.err().trimmed().endsWith(QStringLiteral("zorv-terminal: Stopped by the user.")),
             qPrintable(job.err()));
    QCOMPARE(readAll(target), QByteArray("an earlier download"));
    QVERIFY2(sim.receivedBytes().contains("\x18\x18"), // the sender was cancelled
             sim.receivedBytes().toHex(' ').right(200).constData());
    QVERIFY(sim.heardAt(115200));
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
