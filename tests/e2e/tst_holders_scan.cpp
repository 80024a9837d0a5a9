#include "DeviceHolders.h"
#include "OtherProgram.h"
#include "SimFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Readable when a comparison fails.
QStringList named(const QList<DeviceHolder>& holders) {
    QStringList out;
    for (const DeviceHolder& h : holders)
        out.append(QStringLiteral("%1 (process %2)").arg(h.program).arg(h.pid));
    return out;
}
} // namespace

// The process table scanned for real: the device's other end (the test itself, zorv-sim,
// socat, which keeps the device open too and hands it on to the program it starts) is never
// named; a program that has it open is.
class TstHoldersScan : public QObject {
    Q_OBJECT

private slots:
    void namesOnlyOtherPrograms_data() {
        QTest::addColumn<QString>("end");  // who holds the pseudo-terminal's master
        QTest::addColumn<bool>("viaLink"); // the device is opened through a symbolic link
        QTest::addColumn<bool>("rival");   // another program has it open
        for (const char* end : {"this test", "zorv-sim", "socat"}) {
            for (bool rival : {false, true})
                QTest::addRow("%s, %s", end, rival ? "a rival" : "alone")
                    << QString::fromLatin1(end) << false << rival;
        }
        QTest::newRow("zorv-sim through its link, a rival") << "zorv-sim" << true << true;
        QTest::newRow("a plain file, a rival") << "file" << false << true;
    }
    void namesOnlyOtherPrograms() {
        QFETCH(QString, end);
        QFETCH(bool, viaLink);
        QFETCH(bool, rival);
        QTemporaryDir dir;
        int master = -1;
        SimFixture sim({}, viaLink ? SimFixture::Device::Link : SimFixture::Device::Pty);
        QProcess socat;
        QString device;
        if (end == "this test") {
            // Not inherited by the programs the test starts: they are not the other end.
            master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
            device = QString::fromLocal8Bit(::ptsname(master));
        } else if (end == "zorv-sim") {
            QVERIFY2(sim.start(), qPrintable(sim.error()));
            device = sim.device();
        } else if (end == "socat") {
            device = dir.filePath(QStringLiteral("ttySOCAT"));
            socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + device,
                                                  QStringLiteral("EXEC:sleep 120")});
            QVERIFY2(socat.waitForStarted(), "socat is missing: ./scripts/test installs it");
            QTRY_VERIFY(QFile::exists(device));
        } else {
            device = dir.filePath(QStringLiteral("plain"));
            QFile f(device);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        QCOMPARE(named(DeviceHolders::of(device)), QStringList());
        OtherProgram other;
        if (rival) {
            QVERIFY2(other.holdWithSleep(device), qPrintable(other.error()));
            QCOMPARE(named(DeviceHolders::of(device)),
                     QStringList{QStringLiteral("sleep (process %1)").arg(other.pid())});
        }

        if (master >= 0)
            ::close(master);
        socat.kill();
        socat.waitForFinished();
    }

    // This process holds the device itself: that is not another program.
    void leavesThisProcessOut() {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        const QByteArray slave = ::ptsname(master);
        const int fd = ::open(slave.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(named(DeviceHolders::of(QString::fromLocal8Bit(slave))), QStringList());
        ::close(fd);
        ::close(master);
    }
};

QTEST_GUILESS_MAIN(TstHoldersScan)
#include "tst_holders_scan.moc"
