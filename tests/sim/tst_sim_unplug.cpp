#include "SimClient.h"
#include "SimFixture.h"
#include "ZorvEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// zorv-sim pulled out and plugged in again as a USB adapter is, served through its link.
class TstSimUnplug : public QObject {
    Q_OBJECT

private slots:
    // Pulled out, the other side sees a hang-up and the link is gone; plugged in again, the link
    // points at a new pseudo-terminal where the same instrument answers.
    void unplugsAndComesBackByHand() {
        SimFixture sim({"--records", "77"}, SimFixture::Device::Link);
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QCOMPARE(sim.device(), sim.linkPath());
        QVERIFY(QFile::symLinkTarget(sim.linkPath()).startsWith("/dev/pts/"));
        SimClient c;
        QVERIFY(c.open(sim.device()));
        QSignalSpy errors(&c.port, &QSerialPort::errorOccurred);

        sim.unplug();
        QCOMPARE(sim.nextEvent(), QStringLiteral("unplugged"));
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
        const auto error = errors.first().first().value<QSerialPort::SerialPortError>();
        QVERIFY2(error == QSerialPort::ResourceError || error == QSerialPort::ReadError,
                 qPrintable(QString::number(int(error))));
        c.port.close();
        QVERIFY(!QFileInfo(sim.linkPath()).isSymLink());
        QCOMPARE(sim.nextEvent(300), QString()); // out until plugged in

        sim.plugIn();
        const QString back = sim.nextEvent();
        QVERIFY2(back.startsWith("back on /dev/pts/"), qPrintable(back));
        QCOMPARE(QFile::symLinkTarget(sim.linkPath()), back.mid(8));
        QVERIFY(c.open(sim.device()));
        c.send("STATUS\r");
        QVERIFY(c.waitFor("NUMBER RECORDS IS   77\r\n"));

        sim.stop();
        QVERIFY(!QFileInfo(sim.linkPath()).isSymLink());
    }

    // On a clock: out after a time in, back after a time out, as often as asked.
    void unplugsAndComesBackOnItsOwn() {
        SimFixture sim({"--unplug-after", "0.2", "--return-after", "0.2", "--unplugs", "2"},
                       SimFixture::Device::Link);
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(sim.nextEvent(), QStringLiteral("unplugged"));
            QVERIFY(sim.nextEvent().startsWith("back on /dev/pts/"));
        }
        SimClient c;
        QVERIFY(c.open(sim.device()));
        c.send("STATUS\r");
        QVERIFY(c.waitFor("\r\n" + QByteArray(ZorvEngine::Prompt)));
        QCOMPARE(sim.nextEvent(300), QString()); // twice, and no more
    }

    // A link left by an earlier run is replaced; any other file in the way is left alone.
    void linkPath_data() {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("stale link replaced") << false;
        QTest::newRow("other file left alone") << true;
    }
    void linkPath() {
        QFETCH(bool, fileThere);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ttyZORV"));
        if (fileThere) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("notes");
        } else {
            QVERIFY(QFile::link(QStringLiteral("/dev/pts/nothing"), path));
        }
        QProcess sim;
        sim.start(SimFixture::executable(), {"--link", path});
        QVERIFY(sim.waitForStarted());
        if (fileThere) {
            QVERIFY(sim.waitForFinished(5000));
            QCOMPARE(sim.exitCode(), 1);
            QCOMPARE(sim.readAllStandardError(),
                     QByteArray("zorv-sim: cannot make the link " + path.toLocal8Bit() +
                                ": something that is not a link is there\n"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("notes"));
        } else {
            QVERIFY(sim.waitForReadyRead(5000));
            QCOMPARE(sim.readLine().trimmed(), path.toLocal8Bit());
            QVERIFY(QFile::symLinkTarget(path).startsWith("/dev/pts/"));
            sim.closeWriteChannel(); // end of input ends it
            QVERIFY(sim.waitForFinished(5000));
            QVERIFY(!QFileInfo(path).isSymLink());
        }
    }
};

QTEST_GUILESS_MAIN(TstSimUnplug)
#include "tst_sim_unplug.moc"
