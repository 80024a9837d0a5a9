#include "CatchTerminalError.h"
#include "DeviceProbe.h"
#include "TerminalEngine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

// The control with the real QSerialPort on a pseudo-terminal whose master side the test holds.
class TestSerialLinePty : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensAtGivenSettings();
    void bytesBothWays();
    void speedChangeReachesTheLine();
    void refusedSettingsKeepTheLine();
    void pauseTakesInTextAndDefersNotification();
    void captureHoldsExactlyTheReceivedBytes();
    void failedOpenNamesPortDeviceAndReason_data();
    void failedOpenNamesPortDeviceAndReason();
    void probeGivesTheSystemsReason();
    void linkedDeviceIsLockedByItsOwnName();
    void openErrorsSayWhatToDo();
    void masterClosingIsReportedOnceWithoutSpinning();

private:
    void writeMaster(const QByteArray& bytes);
    QByteArray readMaster(int count, int timeoutMs = 2000);
    termios masterTermios();

    QTemporaryDir m_config;
    int m_master = -1;
    QString m_slave;
};

void TestSerialLinePty::initTestCase() {
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestSerialLinePty::init() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(m_master >= 0);
    QVERIFY(::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0);
    m_slave = QString::fromLocal8Bit(::ptsname(m_master));
}

void TestSerialLinePty::cleanup() {
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void TestSerialLinePty::writeMaster(const QByteArray& bytes) {
    QCOMPARE(::write(m_master, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
}

// Reads from the master while the event loop keeps running (the control writes from it).
QByteArray TestSerialLinePty::readMaster(int count, int timeoutMs) {
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < timeoutMs) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
        }
        QCoreApplication::processEvents();
    }
    return got;
}

termios TestSerialLinePty::masterTermios() {
    termios t{};
    ::tcgetattr(m_master, &t);
    return t;
}

void TestSerialLinePty::opensAtGivenSettings() {
    TerminalEngine terminal;
    // A pseudo-terminal keeps speed and stop bits; the kernel forces 8 bits, no parity.
    terminal.switchLineSettings(QStringLiteral("9600,n,8,2"));
    terminal.open(QStringLiteral("COM9"), m_slave);
    QVERIFY(terminal.isOpen());
    const termios t = masterTermios();
    QCOMPARE(cfgetospeed(&t), speed_t(B9600));
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QVERIFY(t.c_cflag & CSTOPB);

    terminal.switchFlowControl(
        FlowControl(3)); // both RTS/CTS and Xon/Xoff, at once on the open line
    termios h = masterTermios();
    QVERIFY(h.c_cflag & CRTSCTS);
    QVERIFY((h.c_iflag & IXON) && (h.c_iflag & IXOFF));
    terminal.switchFlowControl(FlowControl(0));
    h = masterTermios();
    QVERIFY(!(h.c_cflag & CRTSCTS));
    QVERIFY(!(h.c_iflag & IXON));

    // A pseudo-terminal has no modem lines: not an error, and no line events.
    QCOMPARE(terminal.line()->modemSignals(), -1);
}

void TestSerialLinePty::bytesBothWays() {
    TerminalEngine terminal;
    terminal.open(QStringLiteral("COM9"), m_slave);
    QByteArray all(8192, '\0');
    for (int i = 0; i < all.size(); ++i)
        all[i] = char(i * 7);
    terminal.send(all);
    QCOMPARE(readMaster(int(all.size())), all);
    QTRY_COMPARE(terminal.pendingOutput(), 0);

    writeMaster("STATUS OK\r\n\xb0"
                "C");
    QTRY_COMPARE(terminal.screenText(), QString::fromLatin1("STATUS OK\r\n\xb0"
                                                            "C"));
}

void TestSerialLinePty::speedChangeReachesTheLine() {
    TerminalEngine terminal;
    terminal.open(QStringLiteral("COM9"), m_slave);
    termios t = masterTermios();
    QCOMPARE(cfgetospeed(&t), speed_t(B57600));
    terminal.sendText(QStringLiteral("Y"));
    terminal.switchLineSettings(QStringLiteral("115200,n,8,1"));
    t = masterTermios();
    QCOMPARE(cfgetospeed(&t), speed_t(B115200));
    terminal.sendText(QStringLiteral("\r"));
    QCOMPARE(readMaster(2), QByteArray("Y\r"));
    terminal.switchLineSettings(QStringLiteral("9600,n,8,1"));
    t = masterTermios();
    QCOMPARE(cfgetospeed(&t), speed_t(B9600));
    QCOMPARE(terminal.lineSettings().toString(), QStringLiteral("9600,n,8,1"));
}

void TestSerialLinePty::refusedSettingsKeepTheLine() {
    TerminalEngine terminal;
    terminal.switchLineSettings(QStringLiteral("19200,n,8,2"));
    terminal.open(QStringLiteral("COM9"), m_slave);
    for (const QString& text : {QStringLiteral("9600,n,8,1.5"), QStringLiteral("9600,n,4,1")}) {
        const auto e = catchTerminalError([&] { terminal.switchLineSettings(text); });
        QVERIFY(e);
        QCOMPARE(e->code(), int(TerminalError::InvalidSettings));
        QVERIFY2(e->text().contains(text), qPrintable(e->text()));
        QCOMPARE(terminal.lineSettings().toString(), QStringLiteral("19200,n,8,2"));
        const termios t = masterTermios();
        QCOMPARE(cfgetospeed(&t), speed_t(B19200));
        QVERIFY(t.c_cflag & CSTOPB);
    }
    terminal.sendText(QStringLiteral("still"));
    QCOMPARE(readMaster(5), QByteArray("still"));
}

void TestSerialLinePty::pauseTakesInTextAndDefersNotification() {
    TerminalEngine terminal;
    terminal.watchPrompts({"OK", "SNOOZING"});
    terminal.open(QStringLiteral("COM9"), m_slave);
    QSignalSpy events(&terminal, &TerminalEngine::lineEvent);
    bool pausing = false;
    QList<int> seen;
    connect(&terminal, &TerminalEngine::promptFound, this, [&](int index) {
        QVERIFY(!pausing);
        seen.append(index);
    });
    QTimer::singleShot(20, this, [&] { writeMaster("Logging stopped\r\nSNOOZ"); });
    QTimer::singleShot(60, this, [&] { writeMaster("ING\r\n"); });
    pausing = true;
    terminal.pause(250);
    pausing = false;
    QCOMPARE(terminal.screenText(), QStringLiteral("Logging stopped\r\nSNOOZING\r\n"));
    QCOMPARE(seen, QList<int>{});
    QTRY_COMPARE(seen, QList<int>{1});
    QCOMPARE(events.count(), 0); // nothing on a pseudo-terminal raises a line event
}

void TestSerialLinePty::captureHoldsExactlyTheReceivedBytes() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.DAT"));
    TerminalEngine terminal;
    terminal.open(QStringLiteral("COM9"), m_slave);
    terminal.startCapture(path);
    QByteArray raw;
    for (int i = 0; i < 256; ++i)
        raw.append(char(i));
    raw.append("\r\nRECORD 1 12.5 0.031\r\n");
    writeMaster(raw);
    const auto content = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTRY_COMPARE(content(), raw); // while the capture is still open
    // What has arrived on the line when the capture stops still goes into it.
    writeMaster("tail");
    ::usleep(50'000); // no event handled meanwhile
    terminal.stopCapture();
    QCOMPARE(content(), raw + "tail");
}

void TestSerialLinePty::failedOpenNamesPortDeviceAndReason_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "/nonexistent/ttyZ"
                             << "No device at /nonexistent/ttyZ (COM8). Plug in the instrument's "
                                "cable, or choose its device in ZORV \u203A Properties.";
    // Told before anyone who has it open is looked for: this test has it open.
    QTest::newRow("not a serial device")
        << "/dev/null"
        << "Cannot open /dev/null (COM8): it is a device of another kind, not a serial device";
}

void TestSerialLinePty::failedOpenNamesPortDeviceAndReason() {
    QFETCH(QString, device);
    QFETCH(QString, message);
    QFile held(QStringLiteral("/dev/null"));
    QVERIFY(held.open(QIODevice::ReadOnly));
    TerminalEngine terminal;
    const auto e = catchTerminalError([&] { terminal.open(QStringLiteral("COM8"), device); });
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::PortOpenFailed));
    QCOMPARE(e->text(), message);
    QVERIFY(!terminal.isOpen());
}

// Qt gives no words for a device that went away while it opened: the system is asked again.
// A pseudo-terminal whose master has not unlocked it refuses with an input/output error.
void TestSerialLinePty::probeGivesTheSystemsReason() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0 && ::grantpt(master) == 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    const OpenFailure f = DeviceProbe::whyNotOpened(slave, QSerialPort::UnknownError, QString());
    ::close(master);
    QCOMPARE(f.message(QStringLiteral("COM1"), slave),
             QStringLiteral("Cannot open %1 (COM1): %2")
                 .arg(slave, QString::fromLocal8Bit(std::strerror(EIO))));
}

// Opened through a symbolic link, the device is locked by its own name too, so that a program
// that honours lock files sees it held; the lock goes with the line.
void TestSerialLinePty::linkedDeviceIsLockedByItsOwnName() {
    const QString lockFile = DeviceProbe::qtLockFile(m_slave);
    if (lockFile.isEmpty())
        QSKIP("no lock folder may be written here");
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyInstrument"));
    QVERIFY(QFile::link(m_slave, link));
    {
        TerminalEngine terminal;
        terminal.open(QStringLiteral("COM9"), link);
        QVERIFY(terminal.isOpen());
        QFile lock(lockFile);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(DeviceProbe::lockOwner(lock.readAll()), std::optional<qint64>(::getpid()));
        QSerialPort other; // takes the lock of the device's own name
        other.setPortName(m_slave);
        QVERIFY(!other.open(QIODevice::ReadWrite));
        terminal.close();
        QVERIFY(!QFile::exists(lockFile));
    }
}

void TestSerialLinePty::openErrorsSayWhatToDo() {
    // Held by another program: the lock that every QSerialPort takes.
    {
        QSerialPort other;
        other.setPortName(m_slave);
        QVERIFY(other.open(QIODevice::ReadWrite));
        TerminalEngine terminal;
        const auto e = catchTerminalError([&] { terminal.open(QStringLiteral("COM9"), m_slave); });
        QVERIFY(e);
        QCOMPARE(e->text(), QStringLiteral("%1 (COM9) is in use by another program. Close that "
                                           "program, or its connection to the device, then "
                                           "connect again.")
                                .arg(m_slave));
    }

    // No permission: another user may not read a pseudo-terminal; root may open anything, so
    // the probe runs as nobody then. The message names the device's own group.
    QString device = m_slave;
    QStringList command{QStringLiteral(OPEN_PROBE), device};
    QTemporaryDir dir;
    if (::geteuid() == 0) {
        command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                              QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")} +
                  command;
    } else { // a file nobody may open, not even its owner
        device = dir.filePath(QStringLiteral("ttyLocked"));
        QFile f(device);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::Permissions()));
        command = QStringList{QStringLiteral(OPEN_PROBE), device};
    }
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(device).constData(), &st), 0);
    const QString group = QString::fromLocal8Bit(::getgrgid(st.st_gid)->gr_name);
    QProcess probe;
    probe.start(command.takeFirst(), command);
    QVERIFY(probe.waitForFinished(10000));
    QCOMPARE(QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed(),
             QStringLiteral("You may not open %1 (COM1): it belongs to the group \"%2\". Join "
                            "that group with\n    sudo usermod -aG %2 $USER\nthen log out and in "
                            "again.")
                 .arg(device, group));
}

static double processCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void TestSerialLinePty::masterClosingIsReportedOnceWithoutSpinning() {
    TerminalEngine terminal;
    terminal.open(QStringLiteral("COM9"), m_slave);
    QSignalSpy lost(&terminal, &TerminalEngine::connectionChanged);
    writeMaster("bye\r\n");
    QTRY_VERIFY(terminal.screenText().contains(u"bye"));
    ::close(m_master);
    m_master = -1;
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY(!terminal.isOpen());
    QVERIFY(!terminal.line());
    // Once, with the port, its device and the real cause: whatever errno QSerialPort happened
    // to see is not news to the user.
    QCOMPARE(lost.at(0).at(0).toBool(), false);
    QCOMPARE(lost.at(0).at(1).toString(),
             QStringLiteral("The connection to COM9 (%1) was lost: the device went away "
                            "(unplugged?)")
                 .arg(m_slave));

    // A spin check, not a speed check: an idle second must cost next to no CPU.
    const double before = processCpuSeconds();
    QTest::qWait(1000);
    const double used = processCpuSeconds() - before;
    QVERIFY2(used < 0.2, qPrintable(QStringLiteral("%1 s of CPU while idle").arg(used)));
    QCOMPARE(lost.count(), 1);
    terminal.sendText(QStringLiteral("x")); // closed: does nothing
}

QTEST_MAIN(TestSerialLinePty)
#include "tst_serialline_pty.moc"
