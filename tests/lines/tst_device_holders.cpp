/*
 * Checks the pure helpers that find and name whoever holds a device, and the busy message built
 * from them. The tests parse fdinfo, stat, comm and exe text. They also map device numbers to a
 * pseudo-terminal index and pick the rivals from a list of processes. Parsing gives an optional,
 * which each test maps to a marker value so that absence can sit in a table column. The message
 * tests then render OpenFailure in its window, command-line and waiting forms from the same
 * holders.
 */
#include "DeviceHolders.h"
#include "DeviceProbe.h"
#include "OpenFailure.h"

#include <QTest>

// What the process table tells of a held device, read from /proc text, and how it is told.
class TstDeviceHolders : public QObject {
    Q_OBJECT

private slots:
    // Only a tty-index field holding a non-negative number counts. It may be the last line and
    // lack a newline. Since 0 is a real index, absence is told only by the empty optional.
    void ttyIndex_data() {
        QTest::addColumn<QByteArray>("fdinfo");
        QTest::addColumn<int>("index"); // -1: none
        QTest::newRow("a master") << QByteArray("pos:\t0\nflags:\t02100002\nmnt_id:\t23\n"
                                                "ino:\t89\ntty-index:\t7\n")
                                  << 7;
        QTest::newRow("index 0") << QByteArray("pos:\t0\ntty-index:\t0\n") << 0;
        QTest::newRow("last line without newline") << QByteArray("pos:\t0\ntty-index:\t12") << 12;
        QTest::newRow("a plain file")
            << QByteArray("pos:\t0\nflags:\t0100002\nmnt_id:\t23\n") << -1;
        QTest::newRow("no number") << QByteArray("tty-index:\tx\n") << -1;
        QTest::newRow("negative") << QByteArray("tty-index:\t-3\n") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void ttyIndex() {
        QFETCH(QByteArray, fdinfo);
        QFETCH(int, index);
        // value_or(-1) stands for "no index", since every valid index is 0 or more.
        QCOMPARE(DeviceHolders::ttyIndex(fdinfo).value_or(-1), index);
    }

    void ptyIndex_data() {
        QTest::addColumn<unsigned>("major");
        QTest::addColumn<unsigned>("minor");
        QTest::addColumn<int>("index");
        // Only the /dev/pts major gives an index, and that index is the minor itself. Minor 300
        // shows it is not capped at 255. Serial, USB and ptmx numbers give none.
        QTest::newRow("/dev/pts/3") << 136u << 3u << 3;
        QTest::newRow("/dev/pts/300") << 136u << 300u << 300;
        QTest::newRow("/dev/ttyS0") << 4u << 64u << -1;
        QTest::newRow("/dev/ttyUSB0") << 188u << 0u << -1;
        QTest::newRow("/dev/ptmx") << 5u << 2u << -1;
    }
    void ptyIndex() {
        QFETCH(unsigned, major);
        QFETCH(unsigned, minor);
        QFETCH(int, index);
        QCOMPARE(DeviceHolders::ptyIndex(major, minor).value_or(-1), index);
    }

    // comm is cut to 15 bytes. When the exe's base name starts with comm, the longer base name is
    // used. Otherwise comm stands, as for a script run by an interpreter. comm's trailing newline
    // is dropped, an unreadable comm falls back to the exe base name without " (deleted)", and
    // nothing readable gives an empty name.
    void programName_data() {
        QTest::addColumn<QByteArray>("comm");
        QTest::addColumn<QByteArray>("exe");
        QTest::addColumn<QString>("name");
        QTest::newRow("minicom") << QByteArray("minicom\n") << QByteArray("/usr/bin/minicom")
                                 << "minicom";
        QTest::newRow("cut by the kernel")
            << QByteArray("zorv-terminal-s\n") << QByteArray("/opt/zorv/zorv-terminal-session")
            << "zorv-terminal-session";
        QTest::newRow("15 bytes of another name")
            << QByteArray("instrument-shel\n") << QByteArray("/usr/bin/python3.11")
            << "instrument-shel";
        QTest::newRow("a script by its own name")
            << QByteArray("logger.py\n") << QByteArray("/usr/bin/python3.11") << "logger.py";
        QTest::newRow("comm unreadable") << QByteArray() << QByteArray("/usr/bin/tio") << "tio";
        QTest::newRow("program file deleted")
            << QByteArray() << QByteArray("/usr/bin/tio (deleted)") << "tio";
        QTest::newRow("exe unreadable") << QByteArray("tio\n") << QByteArray() << "tio";
        QTest::newRow("nothing readable") << QByteArray() << QByteArray() << "";
    }
    void programName() {
        QFETCH(QByteArray, comm);
        QFETCH(QByteArray, exe);
        QFETCH(QString, name);
        QCOMPARE(DeviceHolders::programName(comm, exe), name);
    }

    // Which of the processes that have the device open are named: the master's holder of the
    // pseudo-terminal that the device is is its other end, and this process is never named.
    void rivals_data() {
        using P = DeviceHolders::Process;
        // Each Process here has a pid and a program name. Judged by the expected results, it also
        // has a flag that is true when the process may be named, the pseudo-terminal indexes whose
        // masters it holds, and its ancestor pids, nearest first.
        QTest::addColumn<QList<P>>("processes");
        QTest::addColumn<int>("ptyIndex"); // -1: not a pseudo-terminal
        QTest::addColumn<QList<qint64>>("named");
        const P minicom{4242, "minicom", true, {}, {320, 1}};
        const P sim{300, "zorv-sim", false, {3}, {}};
        const P socat{310, "socat", true, {3}, {200, 1}};
        const P socatChild{311, "rx", true, {}, {310, 200, 1}};
        const P socatGrandchild{312, "cat", true, {}, {311, 310, 200, 1}};
        const P tmux{320, "tmux: server", true, {1, 2, 4}, {1}};
        const P self{100, "tst", true, {}, {1}};
        const P otherMaster{330, "script", false, {9}, {}};
        // zorv-sim holds master 3 but its flag is false, so only minicom is named.
        QTest::newRow("another program") << QList<P>{sim, minicom} << 3 << QList<qint64>{4242};
        QTest::newRow("master's holder with the device open too")
            << QList<P>{socat} << 3 << QList<qint64>{};
        // The child and grandchild list socat (310) among their ancestors, so they belong to the
        // other end too and are left out.
        QTest::newRow("started by the master's holder")
            << QList<P>{socat, socatChild, socatGrandchild} << 3 << QList<qint64>{};
        // tmux holds masters 1, 2 and 4 but not 3, so neither it nor minicom, which it started, is
        // excused.
        QTest::newRow("started by the holder of another master")
            << QList<P>{tmux, minicom} << 3 << QList<qint64>{320, 4242};
        QTest::newRow("masters of other pseudo-terminals")
            << QList<P>{tmux, socat} << 3 << QList<qint64>{320};
        QTest::newRow("this process") << QList<P>{self} << 3 << QList<qint64>{};
        // Without a pseudo-terminal index no master excuses anyone. Processes with the flag set
        // are named, and the one with it false is not.
        QTest::newRow("not a pseudo-terminal")
            << QList<P>{socat, socatChild, otherMaster} << -1 << QList<qint64>{310, 311};
        // The input order is 4242, 320, 100; the output is 320, 4242. It is sorted by pid, and
        // 100, the pid passed for this process, is dropped.
        QTest::newRow("by process id")
            << QList<P>{minicom, tmux, self} << 3 << QList<qint64>{320, 4242};
    }
    void rivals() {
        QFETCH(QList<DeviceHolders::Process>, processes);
        QFETCH(int, ptyIndex);
        QFETCH(QList<qint64>, named);
        // The -1 marker in the column becomes an empty optional.
        const std::optional<int> index = ptyIndex < 0 ? std::nullopt : std::optional<int>(ptyIndex);
        QList<qint64> pids;
        for (const DeviceHolder& h : DeviceHolders::rivals(processes, index, 100)) {
            pids.append(h.pid);
            // Finds the input process with the same pid, to check that the holder carries its
            // program name over unchanged.
            const auto p = std::find_if(processes.cbegin(), processes.cend(),
                                        [&](const auto& p) { return p.pid == h.pid; });
            QCOMPARE(h.program, p->program);
        }
        QCOMPARE(pids, named);
    }

    // The fields are counted after the name's final closing parenthesis, so spaces and parentheses
    // inside the name do no harm. In "77 (my (odd) prog) R 1", R is the state and 1 the parent.
    // init's parent 0 is a real answer, while text cut before the parent field gives none.
    void parentOf_data() {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<qint64>("parent"); // -1: none
        QTest::newRow("plain") << QByteArray("4242 (minicom) S 4200 4242 4200 34817 4242 4194304 "
                                             "305 0 0 0 2 1 0 0 20 0 1 0 1234 10854400 1040\n")
                               << qint64(4200);
        QTest::newRow("name with spaces and parentheses")
            << QByteArray("77 (my (odd) prog) R 1 77 77 0 -1 4194560\n") << qint64(1);
        QTest::newRow("init") << QByteArray("1 (init) S 0 1 1 0 -1\n") << qint64(0);
        QTest::newRow("cut short") << QByteArray("77 (prog) R") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
    }
    void parentOf() {
        QFETCH(QByteArray, stat);
        QFETCH(qint64, parent);
        QCOMPARE(DeviceHolders::parentOf(stat).value_or(-1), parent);
    }

    // The first number in the text is the owner, whether it is Qt's form on its own line or the
    // UUCP form padded with leading spaces. Anything after it is ignored. Empty or binary text, or
    // a pid of 0, gives no owner.
    void lockOwner_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("pid"); // 0: none
        QTest::newRow("Qt's") << QByteArray("4242\nzorv-terminal\nhost\n") << qint64(4242);
        QTest::newRow("UUCP text") << QByteArray("      4242\n") << qint64(4242);
        QTest::newRow("UUCP with program")
            << QByteArray("      4242 minicom root\n") << qint64(4242);
        QTest::newRow("empty") << QByteArray() << qint64(0);
        QTest::newRow("binary") << QByteArray("\x92\x10\0\0", 4) << qint64(0);
        QTest::newRow("zero") << QByteArray("0\n") << qint64(0);
    }
    void lockOwner() {
        QFETCH(QByteArray, text);
        QFETCH(qint64, pid);
        QCOMPARE(DeviceProbe::lockOwner(text).value_or(0), pid);
    }

    void busyMessage_data() {
        QTest::addColumn<QList<DeviceHolder>>("holders");
        QTest::addColumn<QString>("message");
        const QString device = QStringLiteral("/dev/ttyUSB0 (COM1)");
        // The device is shown as the path with the port name in parentheses, in the order
        // message() takes them reversed.
        QTest::newRow("unseen") << QList<DeviceHolder>{}
                                << device + " is in use by another program. Close that program, "
                                            "or its connection to the device, then connect again.";
        QTest::newRow("one") << QList<DeviceHolder>{{4242, "minicom"}}
                             << device + " is open in minicom (process 4242). Close minicom, or "
                                         "its connection to the device, then connect again.";
        // A holder with an empty name is called "a program", and the advice says "that program".
        QTest::newRow("one without a name")
            << QList<DeviceHolder>{{4242, ""}}
            << device + " is open in a program (process 4242). Close that program, or its "
                        "connection to the device, then connect again.";
        // Two or more holders switch the advice to the plural "these programs" and "their
        // connections".
        QTest::newRow("two") << QList<DeviceHolder>{{4242, "minicom"}, {4343, "tio"}}
                             << device + " is open in minicom (process 4242) and tio (process "
                                         "4343). Close these programs, or their connections to "
                                         "the device, then connect again.";
        // Three names are joined by a comma and then "and". The "b%1" name checks that a holder's
        // name is put in literally and not taken as a placeholder.
        QTest::newRow("three")
            << QList<DeviceHolder>{{1, "a"}, {2, "b%1"}, {3, "c"}}
            << device + " is open in a (process 1), b%1 (process 2) and c (process 3). Close "
                        "these programs, or their connections to the device, then connect again.";
    }
    void busyMessage() {
        QFETCH(QList<DeviceHolder>, holders);
        QFETCH(QString, message);
        const OpenFailure busy = OpenFailure::busy(holders);
        QCOMPARE(busy.message("COM1", "/dev/ttyUSB0"), message);
        // A job is told what to do on the command line, never in the window.
        QString job = message;
        // The command-line form differs only in its last words.
        job.replace(QStringLiteral("then connect again"), QStringLiteral("then run the job again"));
        QCOMPARE(busy.message("COM1", "/dev/ttyUSB0", OpenFailure::Advice::CommandLine), job);
        // While the window waits for the device, nothing is for the user to press: the line
        // opens once the program lets go.
        const QString connect = QStringLiteral(", then connect again.");
        QVERIFY(message.endsWith(connect));
        // The waiting form keeps the text up to "the device" and replaces the advice tail. For
        // zero or one holder it says "it lets go", and for more it says "they let go".
        const QString waiting =
            message.chopped(connect.size()) +
            (holders.size() > 1 ? QStringLiteral(": the line opens by itself once they let go.")
                                : QStringLiteral(": the line opens by itself once it lets go."));
        QCOMPARE(busy.message("COM1", "/dev/ttyUSB0", OpenFailure::Advice::Waiting), waiting);
    }
    // A missing device gets different advice in the window and in a job: the window points to the
    // Properties choice, the job to the --port option.
    void adviceOfAJob_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("job");
        QTest::newRow("missing")
            << int(OpenFailure::Kind::Missing)
            << "No device at /dev/ttyUSB0 (COM1). Plug in the instrument's cable, or choose its "
               "device in ZORV \u203A Properties."
            << "No device at /dev/ttyUSB0 (COM1). Plug in the instrument's cable, or give its "
               "device with --port.";
        QTest::newRow("busy, unseen")
            << int(OpenFailure::Kind::Busy)
            << "/dev/ttyUSB0 (COM1) is in use by another program. Close that program, or its "
               "connection to the device, then connect again."
            << "/dev/ttyUSB0 (COM1) is in use by another program. Close that program, or its "
               "connection to the device, then run the job again.";
    }
    void adviceOfAJob() {
        QFETCH(int, kind);
        // busy() with no holders gives the "unseen" text.
        const OpenFailure f =
            kind == int(OpenFailure::Kind::Missing) ? OpenFailure::missing() : OpenFailure::busy();
        QTEST(f.message("COM1", "/dev/ttyUSB0"), "window");
        QTEST(f.message("COM1", "/dev/ttyUSB0", OpenFailure::Advice::CommandLine), "job");
    }
};

QTEST_APPLESS_MAIN(TstDeviceHolders)
#include "tst_device_holders.moc"
