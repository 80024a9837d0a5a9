/*
 * Tests the program's command line in two ways. runProgram starts the built executable as a child
 * process without display variables and checks its exit code, standard output and standard error.
 * The parsing pieces (QtOptions::split, CommandLine, PortName, PortListing) are called in-process.
 * Each _data function fills QTest rows for the slot of the same name. portOverridesComOneForTheRun
 * writes COM1 into the settings store and clears it at its end, and the two window tests read
 * /proc/PID/maps or copy the executable.
 */
#include "AppSettings.h"
#include "BuildInfo.h"
#include "CommPort.h"
#include "CommandLine.h"
#include "PortListing.h"
#include "PortName.h"
#include "QtOptions.h"
#include "SerialDevices.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The program's command line: the built zorv-terminal run as a user runs it, and the pure
// parts (the port listing, --port) in-process.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void printing_data();
    void printing();
    void listPortsShowsTheDevicesFound();
    void refused_data();
    void refused();
    void qtOptions_data();
    void qtOptions();
    void portOverridesComOneForTheRun();
    void lineOfTheRun_data();
    void lineOfTheRun();
    void listing_data();
    void listing();
    void listingOfOneDevice();
    void windowFromItsModule();
    void windowModuleMissing();
};

namespace {

// What a child run leaves behind. exitCode stays -1 when the process crashed or was killed, so a
// test expecting 0 or 2 cannot pass by accident.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Without any display: the options that only print must not need one.
Run runProgram(const QStringList& args) {
    QProcess p;
    // Removing these three variables leaves the child no platform or display to reach, so an
    // option that only prints must succeed without one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    // ZORV_TERMINAL is the path of the program under test, as a string macro.
    p.start(QStringLiteral(ZORV_TERMINAL), args);
    // A run that hangs for 30 seconds is killed and then waited for, so its exit status reads as a
    // crash rather than leaving a stray process.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    // A crash or kill is not NormalExit, and exitCode() would be meaningless then, hence -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// A device known only by its path. The five other fields are empty, which the listing shows as
// "-".
SerialDevice device(const QString& path) {
    return {path, {}, {}, {}, {}, {}};
}

} // namespace

void TestCommandLine::printing_data() {
    QTest::addColumn<QStringList>("args");
    // Every string of a row must appear somewhere in standard output, so the --help rows check
    // words of the help text rather than the whole of it.
    QTest::addColumn<QStringList>("shown"); // each on standard output
    // The exact version line, newline included, shared by the rows that print the version.
    const QStringList version{"zorv-terminal " + BuildInfo::Version + "\n"};
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-v") << QStringList{"-v"} << version;
    QTest::newRow("--help") << QStringList{"--help"}
                            << QStringList{"--version", "--list-ports", "--port <DEVICE>",
                                           "section Ports", "ZORV Terminal Session.conf"};
    QTest::newRow("--help tells the jobs")
        << QStringList{"--help"} << QStringList{"--download <FILE>", "--send <LIST>",
                                                "--dump <FILE>",     "--quiet",
                                                "--force",           "silent for 10 seconds",
                                                "2 for wrong usage", "--line <SETTINGS>",
                                                "--flow <MODE>",     "--wake",
                                                "9600,n,8,1",        "after 30 seconds"};
    // -h after --port still prints the help and exits 0. The --list-ports entry of the help text
    // is the evidence.
    QTest::newRow("help wins over --port")
        << QStringList{"--port", "/dev/ttyS0", "-h"} << QStringList{"--list-ports"};
    // Qt's own options are Qt's, whatever else is asked.
    QTest::newRow("-platform before --version")
        << QStringList{"-platform", "offscreen", "--version"} << version;
    // Covers both option forms: one with =, and --display with its value in the next argument.
    QTest::newRow("Qt's options around -v")
        << QStringList{"-style=Fusion", "-reverse", "-v", "--display", ":0"} << version;
    // The help text names Qt's options as well, although they are not the program's own.
    QTest::newRow("--help names Qt's options")
        << QStringList{"-platform", "offscreen", "--help"} << QStringList{"-platform", "-style"};
}

// Exit 0 and nothing on standard error. Each expected string is checked separately, and a failure
// prints the whole output.
void TestCommandLine::printing() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, shown);
    const Run r = runProgram(args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    for (const QString& s : shown)
        QVERIFY2(r.out.contains(s), qPrintable(r.out));
}

// Compares the child's listing with the same text built in-process. The child inherits this
// environment minus the display variables, so both read the same settings file.
void TestCommandLine::listPortsShowsTheDevicesFound() {
    // Whatever this machine has: the same devices and COM ports as found here, from the
    // same settings store (the test's XDG_CONFIG_HOME).
    const Run r = runProgram({"--list-ports"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, PortListing::text(SerialDevices::found(), AppSettings::loadPorts(),
                                      AppSettings::fileName()));
}

void TestCommandLine::refused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown long") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
    QTest::newRow("unknown short") << QStringList{"-x"} << "Unknown option 'x'.";
    // A single dash before a long word is refused like the double-dash form, and the word is
    // quoted without its dash.
    QTest::newRow("unknown with one dash") << QStringList{"-bogus"} << "Unknown option 'bogus'.";
    // -platform is recognised as Qt's and needs a value. Ending on it is refused even after an
    // option that only prints.
    QTest::newRow("Qt's option without its value")
        << QStringList{"--version", "-platform"} << "Missing value after '-platform'.";
    QTest::newRow("unknown beside a good one")
        << QStringList{"--list-ports", "--colour"} << "Unknown option 'colour'.";
    // Qt's help of its own options is not ours to offer: refused, not a window opened.
    QTest::newRow("--help-all") << QStringList{"--help-all"} << "Unknown option 'help-all'.";
    // The message must start with the expected text, so each row checks the start of the reason
    // given.
    QTest::newRow("--port without device")
        << QStringList{"--port"} << "Missing value after '--port'.";
    QTest::newRow("--port empty") << QStringList{"--port="} << "--port needs a device";
    QTest::newRow("--port with a device server address without its port")
        << QStringList{"--port", "rfc2217://192.168.1.20"}
        << "--port: the address has no port; write it as rfc2217://HOST:PORT";
    // Two different jobs and the same job given twice get different wording.
    QTest::newRow("two jobs") << QStringList{"--download", "a.DATX", "--dump", "b.DAT"}
                              << "One job at a time: --download and --dump were both given.";
    QTest::newRow("one job twice") << QStringList{"--send", "a.txt", "--send", "b.txt"}
                                   << "One job at a time: --send was given twice.";
    QTest::newRow("job without its file")
        << QStringList{"--port", "/dev/ttyS0", "--download"} << "Missing value after '--download'.";
    QTest::newRow("job with an empty file")
        << QStringList{"--dump="} << "--dump needs a file name.";
    // --quiet, --force, --line, --flow and --wake modify a job, and are refused when the job they
    // need is absent.
    QTest::newRow("--quiet without a job") << QStringList{"--quiet"} << "--quiet goes with a job";
    QTest::newRow("--force with --send")
        << QStringList{"--send", "a.txt", "--force"} << "--force goes with --download or --dump";
    QTest::newRow("--list-ports with a job")
        << QStringList{"--list-ports", "--dump", "d.DAT"} << "--list-ports and --dump do not go";
    QTest::newRow("stray argument")
        << QStringList{"/dev/ttyUSB0"} << "Unexpected argument '/dev/ttyUSB0'.";
    // This run's line: checked as Properties checks it, before anything is opened.
    QTest::newRow("--line that does not parse")
        << QStringList{"--dump", "d.DAT", "--line", "9600,x,8,1"} << "--line: ";
    // 4 data bits parse as line settings but are refused by LineSettings::unsupported, with the
    // settings quoted. The row above expects only "--line: " because the parser's own message
    // follows.
    QTest::newRow("--line a serial line cannot take")
        << QStringList{"--dump", "d.DAT", "--line", "9600,n,4,1"}
        << "--line: The serial line cannot take 4 data bits (9600,n,4,1).";
    QTest::newRow("--line without a job")
        << QStringList{"--line", "9600,n,8,1"} << "--line goes with a job";
    QTest::newRow("--flow unknown") << QStringList{"--send", "a.txt", "--flow", "dtr"}
                                    << "--flow: \"dtr\" is none of none, xonxoff and rtscts.";
    QTest::newRow("--wake without a job") << QStringList{"--wake"} << "--wake goes with a job";
}

// flow is the FlowControl value as an int, or -1 when the job's optional flow is unset. line stays
// empty both without --line and with "auto", which sets findSpeed instead.
void TestCommandLine::lineOfTheRun_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("flow"); // -1: not given
    QTest::addColumn<bool>("wake");
    QTest::addColumn<bool>("findSpeed");
    QTest::newRow("nothing given") << QStringList{"--dump", "d"} << "" << -1 << false << false;
    // The flow mode is matched without regard to case: "RtsCts" gives FlowControl::Rts.
    QTest::newRow("all three") << QStringList{"--dump", "d",      "--line", "19200,e,7,1",
                                              "--flow", "RtsCts", "--wake"}
                               << "19200,e,7,1" << int(FlowControl::Rts) << true << false;
    QTest::newRow("no flow control") << QStringList{"--send", "l", "--flow", "none"} << ""
                                     << int(FlowControl::None) << false << false;
    // --flow=xonxoff checks the = form of an option with a value.
    QTest::newRow("xon/xoff") << QStringList{"--download", "f", "--flow=xonxoff"} << ""
                              << int(FlowControl::XonXoff) << false << false;
    QTest::newRow("the speed to be found")
        << QStringList{"--dump", "d", "--line", "auto"} << "" << -1 << false << true;
}
void TestCommandLine::lineOfTheRun() {
    QFETCH(QStringList, args);
    // Parsed in-process. The first entry takes the program name's place, as in argv.
    const CommandLine line(QStringList{"zt"} + args);
    QCOMPARE(line.action(), CommandLine::Action::Job);
    QTEST(line.job().line, "line");
    // The optional flow becomes -1 when unset, so the row can compare plain ints.
    QTEST(line.job().flow ? int(*line.job().flow) : -1, "flow");
    QTEST(line.job().wake, "wake");
    QTEST(line.job().findSpeed, "findSpeed");
}

// Wrong usage exits 2 and leaves standard output empty. Standard error starts with the program
// name and the reason, and points to --help.
void TestCommandLine::refused() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = runProgram(args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith("zorv-terminal: " + message), qPrintable(r.err));
    QVERIFY2(r.err.contains("zorv-terminal --help"), qPrintable(r.err));
}

void TestCommandLine::qtOptions_data() {
    // ours keeps the program name and every argument that is not Qt's. qts collects Qt's options
    // with their values, in the order given.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("ours");
    QTest::addColumn<QStringList>("qts");
    QTest::newRow("none") << QStringList{"zt", "--port", "/dev/ttyS0"}
                          << QStringList{"zt", "--port", "/dev/ttyS0"} << QStringList{};
    QTest::newRow("with values, one or two dashes")
        << QStringList{"zt", "-platform", "xcb", "--style", "Fusion", "-v"}
        << QStringList{"zt", "-v"} << QStringList{"-platform", "xcb", "--style", "Fusion"};
    QTest::newRow("without values and with =")
        << QStringList{"zt", "-reverse", "-stylesheet=a.qss", "--list-ports"}
        << QStringList{"zt", "--list-ports"} << QStringList{"-reverse", "-stylesheet=a.qss"};
    // -qwindowtitle takes the next argument as its value even when that looks like one of ours, so
    // --version goes to Qt here.
    QTest::newRow("a value that looks like an option")
        << QStringList{"zt", "-qwindowtitle", "--version"} << QStringList{"zt"}
        << QStringList{"-qwindowtitle", "--version"};
    // Qt does not accept -platform=xcb, so the argument stays with ours untouched.
    QTest::newRow("Qt does not take = for -platform")
        << QStringList{"zt", "-platform=xcb"} << QStringList{"zt", "-platform=xcb"}
        << QStringList{};
    // After -- nothing is taken as Qt's.
    QTest::newRow("ours only after --") << QStringList{"zt", "--", "-reverse"}
                                        << QStringList{"zt", "--", "-reverse"} << QStringList{};
    // A lone dash stays an argument and does not end the scan: -reverse after it still goes to Qt.
    QTest::newRow("a dash alone is an argument")
        << QStringList{"zt", "-", "-reverse"} << QStringList{"zt", "-"} << QStringList{"-reverse"};
}

void TestCommandLine::qtOptions() {
    QFETCH(QStringList, args);
    const QtOptions::Split split = QtOptions::split(args);
    QTEST(split.ours, "ours");
    QTEST(split.qts, "qts");
    // None of these rows is refused: a missing value after a Qt option is the only failure shown,
    // in refused_data.
    QCOMPARE(split.error, QString());
}

// Writes a COM1 mapping to the settings store and clears it with an empty device at the end. A
// failing check returns early and leaves the entry behind.
void TestCommandLine::portOverridesComOneForTheRun() {
    AppSettings::setPortDevice(1, "/dev/ttyS0");
    const auto comOne = [](const CommandLine& line) {
        // COM1 is resolved through the port map CommPort builds from the run's --port device, or
        // from the store when there is none.
        return PortName::device("COM1", CommPort::portMap(line.port()));
    };

    const CommandLine plain({"zorv-terminal"});
    QCOMPARE(plain.action(), CommandLine::Action::Run);
    QCOMPARE(comOne(plain), QStringLiteral("/dev/ttyS0"));

    const CommandLine line({"zorv-terminal", "--port", "/dev/pts/9"});
    QCOMPARE(line.action(), CommandLine::Action::Run);
    QCOMPARE(comOne(line), QStringLiteral("/dev/pts/9"));
    // The --port device holds for the run only; the stored COM1 is unchanged.
    QCOMPARE(AppSettings::loadPorts().value(1), QStringLiteral("/dev/ttyS0")); // not saved

    // A port behind a device server is a device as well.
    const CommandLine network({"zorv-terminal", "--port", "rfc2217://[fe80::20]:4001"});
    QCOMPARE(network.action(), CommandLine::Action::Run);
    // A device-server address is passed through as written, brackets included.
    QCOMPARE(comOne(network), QStringLiteral("rfc2217://[fe80::20]:4001"));
    AppSettings::setPortDevice(1, {});
}

void TestCommandLine::listing_data() {
    QTest::addColumn<QStringList>("paths");    // the devices found
    QTest::addColumn<QStringList>("mapped");   // "COMn=device" entries of section Ports
    QTest::addColumn<QString>("port");         // --port, or empty
    QTest::addColumn<QStringList>("headings"); // the first line of each device, in order
    QTest::addColumn<QString>("hintFor");      // the device the mapping hint names, or empty
    // /dev/ttyS0 has no COM number, so the listing adds the hint: the settings file, a COM1= line
    // for it and the --port command.
    QTest::newRow("mapped and not")
        << QStringList{"/dev/ttyACM0", "/dev/ttyS0"} << QStringList{"COM2=/dev/ttyACM0"} << ""
        << QStringList{"/dev/ttyACM0 (COM2)", "/dev/ttyS0 (no COM port)"} << "/dev/ttyS0";
    QTest::newRow("every device has a port")
        << QStringList{"/dev/ttyACM0"} << QStringList{"COM5=/dev/ttyACM0"} << ""
        << QStringList{"/dev/ttyACM0 (COM5)"} << "";
    // --port gives COM1 to /dev/ttyACM0, displacing the stored /dev/ttyS0.
    QTest::newRow("--port names COM1")
        << QStringList{"/dev/ttyACM0"} << QStringList{"COM1=/dev/ttyS0"} << "/dev/ttyACM0"
        << QStringList{"/dev/ttyACM0 (COM1)"} << "";
#ifndef Q_OS_WIN
    // Outside Windows /dev/ttyUSBn has COM n+1 by default, so /dev/ttyUSB1 is both COM2 and the
    // mapped COM7, listed in ascending order.
    QTest::newRow("defaults, two names for one")
        << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"} << QStringList{"COM7=/dev/ttyUSB1"} << ""
        << QStringList{"/dev/ttyUSB0 (COM1)", "/dev/ttyUSB1 (COM2, COM7)"} << "";
    // --port moves COM1 away from the default of /dev/ttyUSB0, which is left with no COM port and
    // so earns the hint.
    QTest::newRow("--port takes COM1 from its default")
        << QStringList{"/dev/ttyUSB0"} << QStringList{} << "/dev/ttyACM0"
        << QStringList{"/dev/ttyUSB0 (no COM port)"} << "/dev/ttyUSB0";
#endif
}

// Builds the store from "COMn=device" strings, lists the devices, and keeps only lines starting
// with /dev/. The indented detail lines start with blanks and are skipped.
void TestCommandLine::listing() {
    QFETCH(QStringList, paths);
    QFETCH(QStringList, mapped);
    QFETCH(QString, port);
    QFETCH(QStringList, headings);
    QFETCH(QString, hintFor);
    PortName::PortMap store;
    for (const QString& entry : mapped)
        store.insert(PortName::number(entry.section(u'=', 0, 0)), entry.section(u'=', 1));
    const QString settingsFile = QStringLiteral("/home/tech/.config/ZORV/settings.conf");
    QList<SerialDevice> devices;
    for (const QString& path : paths)
        devices.append(device(path));
    const QString text =
        PortListing::text(devices, PortName::withRunDevice(store, port), settingsFile);
    const QStringList lines = text.split(u'\n');
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith("/dev/"))
            found << line;
    }
    QCOMPARE(found, headings);
    // Only the hint mentions --port, so its presence must match whether a hintFor device is given.
    QCOMPARE(text.contains("--port"), !hintFor.isEmpty());
    if (!hintFor.isEmpty()) {
        QVERIFY2(text.contains(settingsFile), qPrintable(text)); // where to map it
        QVERIFY2(text.contains("COM1=" + hintFor), qPrintable(text));
        QVERIFY2(text.contains("zorv-terminal --port " + hintFor), qPrintable(text));
    }
}

void TestCommandLine::listingOfOneDevice() {
    const PortName::PortMap store{{3, "/dev/ttyACM0"}};
    // Details come in four aligned lines. The USB ID is written as two groups of four lowercase
    // hex digits.
    const SerialDevice adapter{"/dev/ttyACM0", "USB Serial",    "QinHeng Electronics",
                               "0012AB",       quint16(0x1a86), quint16(0x7523)};
    const SerialDevice plain{"/dev/ttyACM1", {}, {}, {}, {}, {}};
    const SerialDevice vendorOnly{"/dev/ttyACM2", {}, {}, {}, quint16(0x0403), {}};
    QCOMPARE(PortListing::text({adapter}, store, {}),
             QStringLiteral("/dev/ttyACM0 (COM3)\n"
                            "    Description:    USB Serial\n"
                            "    Manufacturer:   QinHeng "
                            "Electronics\n"
                            "    Serial number:  0012AB\n"
                            "    USB ID:         1a86:7523\n"));
    const QString text = PortListing::text({plain, vendorOnly}, store, {});
    // A device with no details shows "-" for each of the four fields.
    QVERIFY2(text.contains("/dev/ttyACM1 (no COM port)\n"
                           "    Description:    -\n"
                           "    Manufacturer:   -\n"
                           "    Serial number:  -\n"
                           "    USB ID:         -\n"),
             qPrintable(text));
    QVERIFY2(text.contains("    USB ID:         0403:????\n"), qPrintable(text));
    // No devices at all gives one line of advice instead of any heading.
    QCOMPARE(PortListing::text({}, store, {}),
             QStringLiteral("No serial devices found: plug in the instrument's cable and try "
                            "again.\n"));
}

// Without a job the program loads the window's module, and only then Qt Widgets.
void TestCommandLine::windowFromItsModule() {
    QProcess p;
    p.start(QStringLiteral(ZORV_TERMINAL),
            {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    QVERIFY(p.waitForStarted(5000));
    QString maps;
    auto loaded = [&] {
        QFile f(QStringLiteral("/proc/%1/maps").arg(p.processId()));
        maps = f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
        return maps.contains(QStringLiteral("zorv-terminal-window.so")) &&
               maps.contains(QStringLiteral("libQt6Widgets"));
    };
    // Stops early when the process exits, so the next check fails and prints its standard error
    // instead of waiting out the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(loaded() || p.state() == QProcess::NotRunning, 10000);
    QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
    // Ask politely first, and kill only if it has not ended within 5 seconds.
    p.terminate();
    if (!p.waitForFinished(5000))
        p.kill();
}

// A program whose module is not where it belongs says so, instead of opening nothing.
void TestCommandLine::windowModuleMissing() {
    // The copy sits alone in a temporary directory, so the window module is not found there; it
    // must exit 1 with a message naming the module.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("zorv-terminal"));
    QVERIFY(QFile::copy(QStringLiteral(ZORV_TERMINAL), copy));
    QProcess p;
    p.start(copy, {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.startsWith(QStringLiteral("zorv-terminal: cannot open the window: "
                                           "zorv-terminal-window.so was not found")),
             qPrintable(err));
}

// No QApplication is created here; the tests that need a window get it from the child process.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
