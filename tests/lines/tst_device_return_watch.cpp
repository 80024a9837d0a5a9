#include "DeviceFolderWatch.h"
#include "DeviceReturnWatch.h"
#include "ServerProbeWatch.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// Telling when a lost device may be back, without polling fast.
class TestDeviceReturnWatch : public QObject {
    Q_OBJECT
private slots:
    void folderToWatch_data() {
        QTest::addColumn<QString>("device"); // under the test's folder
        QTest::addColumn<QString>("folder");
        QTest::newRow("its own folder") << "dev/ttyUSB0"
                                        << "dev";
        QTest::newRow("by-id gone with the last adapter") << "dev/serial/by-id/usb-FTDI-if00"
                                                          << "dev";
    }
    void folderToWatch() {
        QFETCH(QString, device);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dev")));
        QCOMPARE(DeviceFolderWatch::folderToWatch(dir.filePath(device)), dir.filePath(folder));
    }

    // udev makes /dev/serial/by-id and the link again, one after the other: the watch follows
    // the folders as they come and tells once the link names a device.
    void linkMadeAgainInAFolderMadeAgain() {
        QTemporaryDir dir;
        const QString node = dir.filePath(QStringLiteral("ttyUSB0"));
        const QString link = dir.filePath(QStringLiteral("serial/by-id/usb-FTDI-if00"));
        DeviceReturnWatch watch;
        QSignalSpy back(&watch, &DeviceReturnWatch::mayBeBack);
        watch.start(link);
        QVERIFY(watch.active());

        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("serial/by-id")));
        QFile device(node); // the node first, elsewhere: the link is not there yet
        QVERIFY(device.open(QIODevice::WriteOnly));
        QTest::qWait(DeviceFolderWatch::SettleMs + 200);
        QCOMPARE(back.size(), 0);
        QVERIFY(QFile::link(node, link));
        QVERIFY(back.wait(DeviceFolderWatch::RetryMs / 2));
        QCOMPARE(back.size(), 1);

        watch.stop();
        QVERIFY(!watch.active());
        QVERIFY(QFile::link(node, dir.filePath(QStringLiteral("serial/by-id/other"))));
        QTest::qWait(DeviceFolderWatch::SettleMs + 200);
        QCOMPARE(back.size(), 1);
    }

    // A server is tried often in the first minute, then seldom: each try is a connection that
    // some servers answer by raising DTR on the instrument's line.
    void serverRetries_data() {
        QTest::addColumn<qint64>("waitedMs");
        QTest::addColumn<int>("nextMs");
        QTest::newRow("at the start") << qint64(0) << 1500;
        QTest::newRow("the last try of the first minute") << qint64(58500) << 1500;
        QTest::newRow("a minute") << qint64(60000) << 10000;
        QTest::newRow("a day") << qint64(86400000) << 10000;
    }
    void serverRetries() {
        QFETCH(qint64, waitedMs);
        QTEST(ServerProbeWatch::retryAfter(waitedMs), "nextMs");
    }

    // A device server is announced once it accepts a connection again.
    void serverAcceptingAgain() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();
        server.close();
        DeviceReturnWatch watch;
        QSignalSpy back(&watch, &DeviceReturnWatch::mayBeBack);
        watch.start(QStringLiteral("rfc2217://127.0.0.1:%1").arg(port));
        QTest::qWait(ServerProbeWatch::RetryMs + 300); // refused: nothing
        QCOMPARE(back.size(), 0);
        QVERIFY(server.listen(QHostAddress::LocalHost, port));
        QVERIFY(back.wait(2 * ServerProbeWatch::RetryMs + 1000));
    }
};

QTEST_GUILESS_MAIN(TestDeviceReturnWatch)
#include "tst_device_return_watch.moc"
