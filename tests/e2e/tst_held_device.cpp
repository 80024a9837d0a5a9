#include "DeviceProbe.h"
#include "OpenFailure.h"
#include "OtherProgram.h"
#include "SerialLine.h"
#include "SimFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// What the person is told when the line opens on `device`; "opened" when it does.
QString opening(SerialLine& line, const QString& device) {
    OpenFailure failure;
    if (line.open(device, LineSettings{}, FlowControl::None, &failure))
        return QStringLiteral("opened");
    return failure.message(QStringLiteral("COM1"), device);
}
} // namespace

// A device held by another program is refused with its name and process; while the line holds
// a device, other terminal programs see it held. With the real minicom and tio.
class TstHeldDevice : public QObject {
    Q_OBJECT

private slots:
    void namesTheProgramThatHoldsIt_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("shows"); // on its screen once it holds the device
        QTest::newRow("minicom") << QStringList{"minicom", "-b", "9600", "-o", "-D"}
                                 << "Press CTRL-A Z for help";
        QTest::newRow("tio") << QStringList{"tio", "-b", "9600"} << "Connected";
    }
    void namesTheProgramThatHoldsIt() {
        QFETCH(QStringList, command);
        QFETCH(QString, shows);
        SimFixture sim; // holds the master: the other end, never named
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        OtherProgram other;
        QVERIFY2(other.startInTmux(command << sim.device()), qPrintable(other.error()));
        QVERIFY2(other.waitForScreen(shows), qPrintable(other.screen()));

        SerialLine line;
        const QString program = command.first();
        QCOMPARE(opening(line, sim.device()),
                 QStringLiteral("%1 (COM1) is open in %2 (process %3). Close %2, or its "
                                "connection to the device, then connect again.")
                     .arg(sim.device(), program)
                     .arg(other.pid()));
        other.stop();
        QTRY_COMPARE(opening(line, sim.device()), QStringLiteral("opened"));
    }

    // tio takes the usual lock and sees ours; as another user it is refused even sooner,
    // by the exclusive mode Qt sets on the device.
    void tioRefusesTheDeviceWeHold() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("tio")).isEmpty(),
                 "tio is missing: ./scripts/test installs it");
        SimFixture sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        SerialLine line;
        QCOMPARE(opening(line, sim.device()), QStringLiteral("opened"));
        const auto runTio = [&](int* exitCode) {
            QProcess tio;
            tio.setProcessChannelMode(QProcess::MergedChannels);
            tio.start(QStringLiteral("tio"), {QStringLiteral("-n"), sim.device()});
            tio.closeWriteChannel(); // without a terminal: it ends at the end of its input
            if (!tio.waitForFinished(10000))
                tio.kill();
            *exitCode = tio.exitStatus() == QProcess::NormalExit ? tio.exitCode() : -1;
            return QString::fromLocal8Bit(tio.readAll());
        };
        int exitCode = 0;
        const QString refused = runTio(&exitCode);
        QCOMPARE(exitCode, 1);
        QVERIFY2(refused.contains(QStringLiteral("locked by another process")) ||
                     refused.contains(QStringLiteral("Device or resource busy")),
                 qPrintable(refused));
        line.close();
        const QString connected = runTio(&exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY2(connected.contains(QStringLiteral("Connected")), qPrintable(connected));
    }

    // The device's other end, socat, keeps it open and hands it to the program it starts:
    // neither stands in the way.
    void opensWhereOnlyTheOtherEndHoldsIt() {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("ttySOCAT"));
        QProcess socat;
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + device,
                                              QStringLiteral("EXEC:sleep 120")});
        QVERIFY2(socat.waitForStarted(), "socat is missing: ./scripts/test installs it");
        QTRY_VERIFY(QFile::exists(device));
        SerialLine line;
        QCOMPARE(opening(line, device), QStringLiteral("opened"));
        line.close();
        socat.kill();
        socat.waitForFinished();
    }

    // "In use" only where a lock is really held; otherwise the system's reason.
    void saysWhyItDoesNotOpen_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message"); // %1: device, %2: Qt's lock file, %3: a process
        QTest::newRow("the usual lock held")
            << "flock"
            << "%1 (COM1) is in use by another program. Close that program, or its "
               "connection to the device, then connect again.";
        QTest::newRow("Qt's lock taken by another process")
            << "qt lock"
            << "%1 (COM1) is open in sleep (process %3). Close sleep, or its "
               "connection to the device, then connect again.";
        QTest::newRow("a name too long") << "long name"
                                         << "Cannot open %1 (COM1): File name too long";
        QTest::newRow("a lock file name too long")
            << "long lock name"
            << "Cannot open %1 (COM1): cannot make its lock file %2: File "
               "name too long";
    }
    void saysWhyItDoesNotOpen() {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        SimFixture sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QTemporaryDir dir;
        QString device = sim.device();
        int lockHolder = -1;
        QProcess sleep;
        if (situation == "flock") {
            // Taken here on a description of its own: a lock that no process scan names.
            lockHolder = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
            QVERIFY(lockHolder >= 0);
            QCOMPARE(::flock(lockHolder, LOCK_EX | LOCK_NB), 0);
        } else if (situation == "qt lock") {
            // As a program of another user holds it, whose descriptors cannot be looked into:
            // only its lock file names it.
            sleep.start(QStringLiteral("sleep"), {QStringLiteral("120")});
            QVERIFY(sleep.waitForStarted());
            QFile lock(DeviceProbe::qtLockFile(device));
            QVERIFY2(lock.open(QIODevice::NewOnly), qPrintable(lock.fileName()));
            lock.write(QByteArray::number(sleep.processId()) + "\nsleep\n" +
                       QSysInfo::machineHostName().toLocal8Bit() + "\n");
        } else if (situation == "long name") {
            device = dir.filePath(QString(300, QLatin1Char('n')));
        } else {
            // Each part of the path is short enough, but Qt's lock file is named after all
            // of it.
            const QString folder = dir.filePath(QString(200, QLatin1Char('f')));
            QVERIFY(QDir().mkpath(folder));
            device = folder + QLatin1Char('/') + QString(100, QLatin1Char('t'));
            QVERIFY(QFile::link(sim.device(), device));
        }
        SerialLine line;
        message.replace(QLatin1String("%3"), QString::number(sleep.processId()));
        message.replace(QLatin1String("%2"), DeviceProbe::qtLockFile(device));
        QCOMPARE(opening(line, device), message.replace(QLatin1String("%1"), device));
        if (lockHolder >= 0)
            ::close(lockHolder);
        if (sleep.processId() > 0) {
            QFile::remove(DeviceProbe::qtLockFile(device));
            sleep.kill();
            sleep.waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(TstHeldDevice)
#include "tst_held_device.moc"
