#include "AppSettings.h"
#include "DeviceFolderWatch.h"
#include "LiveSession.h"
#include "SimFixture.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {
const QString Capturing = QStringLiteral("capture");
const QString Downloading = QStringLiteral("download");
} // namespace

// zorv-sim served through its link, pulled out and plugged in again as a USB adapter is: the
// session waits for it without a box and opens the line again as soon as it is back (well
// before the watch's slow retry would), and the instrument answers within seconds, also when
// the adapter went in the middle of a download.
class TestReconnectSim : public QObject {
    Q_OBJECT
private slots:
    void unplugAndReturn_data();
    void unplugAndReturn();
};

void TestReconnectSim::unplugAndReturn_data() {
    QTest::addColumn<QString>("during");
    QTest::newRow("idle") << QString();
    QTest::newRow("during a capture") << Capturing;
    QTest::newRow("during a download") << Downloading;
}

void TestReconnectSim::unplugAndReturn() {
    QFETCH(QString, during);
    SimFixture sim({QStringLiteral("--pace"), QStringLiteral("--records"), QStringLiteral("4000")},
                   SimFixture::Device::Link);
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.DAT"));
    LiveSession s;
    s.open();
    QVERIFY(s.terminal.isOpen());
    if (during == Capturing) {
        s.prompter.files.enqueue(file);
        s.capture.openLogFile();
        QVERIFY(s.capturing);
    } else if (during == Downloading) {
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the last deployment");
        earlier.close();
        QPointer<XmodemTransfer> transfer;
        QObject::connect(&s.terminal, &TerminalEngine::receiveStarted, &s.terminal,
                         [&](XmodemTransfer* started) { transfer = started; });
        s.prompter.files.enqueue(file);
        s.downloadActions.transferData(); // Yes to replacing it once the download is complete
        QCOMPARE(s.prompter.texts(), QStringList{QStringLiteral("Replace existing file - ") + file +
                                                 QStringLiteral("?")});
        s.prompter.messages.clear();
        QTRY_VERIFY_WITH_TIMEOUT(s.terminal.receiving() && transfer, 10000);
        // Pulled out in block 2.
        QTRY_VERIFY_WITH_TIMEOUT(transfer && transfer->progress().blocks >= 1, 10000);
    }

    // The watch, and its slow retry, begin with the loss, after this.
    QElapsedTimer sinceLoss;
    sinceLoss.start();
    sim.unplug();
    QCOMPARE(sim.nextEvent(), QStringLiteral("unplugged"));
    QTRY_VERIFY_WITH_TIMEOUT(!s.terminal.isOpen(), 5000);
    QTRY_VERIFY(s.session.reconnection().waiting());
    QVERIFY2(s.prompter.messages.isEmpty(), qPrintable(s.prompter.texts().join('\n')));
    QVERIFY(!s.connected);
    QCOMPARE(s.panels.status,
             QStringLiteral("Status: Waiting for COM1 (%1) to come back").arg(sim.device()));
    QVERIFY(s.terminal.screenText().contains(
        QStringLiteral("The connection to COM1 (%1) was lost").arg(sim.device())));
    if (during == Downloading) {
        QVERIFY(s.finished);
        QVERIFY(!s.finishedOk);
        QVERIFY(!s.download.armed());
        QCOMPARE(test_files::readAll(file), QByteArray("the last deployment"));
        QCOMPARE(s.terminal.lineSettings().toString(), QStringLiteral("9600,n,8,1"));
    }

    const int prompts = int(s.terminal.screenText().count(QStringLiteral("ZORV>")));
    sim.plugIn();
    QVERIFY(sim.nextEvent().startsWith(QStringLiteral("back on /dev/pts/")));
    QTRY_VERIFY_WITH_TIMEOUT(s.terminal.isOpen(), 5000);
    // Opened by the device's return itself (a few hundred milliseconds): the watch's retry for
    // a refused device would only have come RetryMs after the loss, or 5 % sooner, as a coarse
    // timer may fire.
    QVERIFY2(sinceLoss.elapsed() < DeviceFolderWatch::RetryMs * 9 / 10,
             qPrintable(QStringLiteral("opened %1 ms after the unplug: not by the device's return")
                            .arg(sinceLoss.elapsed())));
    QVERIFY(s.connected);
    // While a download cut off is ended on the instrument, the Status panel says why the line
    // is busy.
    QCOMPARE(s.panels.status, during == Downloading
                                  ? QStringLiteral("Status: Ending the download on the instrument")
                                  : QStringLiteral("Status: COM1"));
    QVERIFY(s.terminal.screenText().contains(
        QStringLiteral("The line to COM1 (%1) is back.").arg(sim.device())));
    QVERIFY2(s.prompter.messages.isEmpty(), qPrintable(s.prompter.texts().join('\n')));
    if (during == Downloading) {
        // The instrument is still in its download, as a real one behind a pulled adapter, and
        // would send into nothing for minutes: it is cancelled at the download's speed and
        // followed back to its console speed.
        QVERIFY(s.terminal.screenText().contains(
            QStringLiteral("A download was running when the line was lost")));
        QTRY_VERIFY_WITH_TIMEOUT(s.terminal.lineSettings().toString() == u"9600,n,8,1", 10000);
        QCOMPARE(s.panels.status, QStringLiteral("Status: COM1"));
        const QList<SimFixture::Received> heard = sim.receivedLog();
        QVERIFY(std::any_of(heard.cbegin(), heard.cend(), [](const SimFixture::Received& r) {
            return r.byte == '\x18' && r.baud == 115200;
        }));
    }
    QCOMPARE(s.panels.settings, QStringLiteral("Settings: 9600,n,8,1"));
    // The connect sequence, each carriage return answered with a prompt at the same speed.
    QTRY_VERIFY_WITH_TIMEOUT(s.terminal.screenText().count(QStringLiteral("ZORV>")) >= prompts + 3,
                             5000);
    s.session.commands().showStatus();
    QTRY_VERIFY_WITH_TIMEOUT(s.terminal.screenText().contains(QStringLiteral("NUMBER RECORDS IS")),
                             5000);
    QVERIFY2(s.prompter.messages.isEmpty(), qPrintable(s.prompter.texts().join('\n')));

    if (during == Capturing) { // one file across the loss and the return
        QVERIFY(s.capturing);
        QTRY_VERIFY(test_files::readAll(file).contains("NUMBER RECORDS IS"));
        const QByteArray text = test_files::readAll(file);
        QVERIFY(text.indexOf("was lost") < text.indexOf("is back."));
        QVERIFY(text.indexOf("is back.") < text.indexOf("NUMBER RECORDS IS"));
    }
}

QTEST_GUILESS_MAIN(TestReconnectSim)
#include "tst_reconnect_sim.moc"
