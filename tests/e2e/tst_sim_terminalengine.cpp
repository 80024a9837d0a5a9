#include "SimFixture.h"
#include "SimRecords.h"
#include "TerminalEngine.h"
#include "ZorvEngine.h"
#include "ZorvPrompts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray padded(QByteArray image) {
    const qsizetype rest = image.size() % 1024;
    if (rest)
        image += QByteArray(1024 - rest, 0x1A);
    return image;
}

} // namespace

// The terminal engine on zorv-sim's pseudo-terminal, as the program uses it.
class TestSimTerminalEngine : public QObject {
    Q_OBJECT

    static void connectCom1(TerminalEngine& terminal, const SimFixture& sim) {
        terminal.switchLineSettings(QStringLiteral("9600,n,8,1"));
        terminal.switchFlowControl(FlowControl::None);
        terminal.open(QStringLiteral("COM1"), sim.device());
        terminal.watchPrompts(ZorvProtocol::promptTexts());
    }

private slots:
    // Status, and the serial number read from the screen as the configuration dialog
    // reads it: the six characters after the first "NEPH.SN".
    void statusAndSerialNumber() {
        SimFixture sim({"--records", "77", "--neph-sn", "4711"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TerminalEngine terminal;
        connectCom1(terminal, sim);
        terminal.sendText(QStringLiteral("\r\r\rSTATUS\r"));
        QTRY_VERIFY(terminal.screenText().contains(QStringLiteral("NUMBER RECORDS IS   77\r\n")));
        terminal.sendText(QStringLiteral("NEPH.SN\r"));
        QTRY_VERIFY(terminal.screenText().contains(QStringLiteral("NEPH.SN 4711\r\nZORV> ")));
        const QString text = terminal.screenText();
        const qsizetype p = text.indexOf(QStringLiteral("NEPH.SN"));
        QCOMPARE(text.mid(p + 7, 6).trimmed().toInt(), 4711);
    }

    // The download as the prompt responder drives it: answers, speed switches and the
    // control's own XMODEM-1K receive, byte for byte against the record set; with each
    // fault of the sender the data still arrives whole, or the target is left alone.
    void downloadByReceiveFile_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<bool>("completes");
        QTest::newRow("paced line") << QStringList{"--pace"} << true;
        QTest::newRow("corrupt block 3") << QStringList{"--corrupt-block", "3"} << true;
        QTest::newRow("repeat block 2") << QStringList{"--repeat-block", "2"} << true;
        QTest::newRow("stall at block 4") << QStringList{"--stall-block", "4"} << true;
        QTest::newRow("cancel at block 2") << QStringList{"--cancel-block", "2"} << false;
    }
    void downloadByReceiveFile() {
        QFETCH(QStringList, faults);
        QFETCH(bool, completes);
        const int records = 700; // 11200 bytes: eleven blocks
        SimFixture sim(QStringList{"--records", QString::number(records), "--seed", "4"} + faults);
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("data.DATX"));
        TerminalEngine terminal;
        connectCom1(terminal, sim);
        QList<int> seen;
        QObject::connect(&terminal, &TerminalEngine::promptFound, [&](int i) {
            seen.append(i);
            if (i == 2 || i == 3) {
                terminal.sendText(QStringLiteral("Y"));
            } else if (i == 4) {
                terminal.switchLineSettings(QStringLiteral("115200,n,8,1"));
                terminal.switchFlowControl(FlowControl(0));
                terminal.sendText(QStringLiteral("\r"));
            } else if (i == 5) {
                terminal.receiveInto(file);
            } else if (i == 6) {
                terminal.switchLineSettings(QStringLiteral("9600,n,8,1"));
                terminal.sendText(QStringLiteral("\r"));
            }
        });
        QSignalSpy finished(&terminal, &TerminalEngine::receiveFinished);
        terminal.sendText(QStringLiteral("READ.DATA\r"));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 15000);
        QVERIFY2(finished.first().at(0).toBool() == completes,
                 qPrintable(finished.first().at(1).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(terminal.screenText().endsWith(QStringLiteral("\r\nZORV> ")),
                                 5000);
        QCOMPARE(seen, (QList<int>{2, 3, 4, 5, 6}));

        QFile f(file);
        if (!completes) {
            QVERIFY(!f.exists());
            return;
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), padded(SimRecords::binaryImage(records, 4)));
        // What the instrument received besides the protocol: the answers and the CRs.
        const QByteArray got = sim.receivedBytes();
        QVERIFY(got.startsWith("READ.DATA\rYY\r"));
        QVERIFY(got.endsWith("\x06\r"));
    }
};

QTEST_MAIN(TestSimTerminalEngine)
#include "tst_sim_terminalengine.moc"
