#include "LiveSession.h"
#include "SimFixture.h"
#include "SimRecords.h"
#include "TestFiles.h"
#include "XmodemTransfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

using test_files::readAll;

// zorv-sim with these options, and a live session on COM1 whose file dialog will name
// `fileName` in a temporary folder.
struct SimRun {
    SimFixture sim;
    QTemporaryDir dir;
    LiveSession s;
    QString target;

    SimRun(const QStringList& options, const QString& fileName)
        : sim(options), target(dir.filePath(fileName)) {}
    // False with why() set when the simulator does not start or does not answer.
    bool start() {
        if (!sim.start())
            return false;
        if (!s.open()) {
            m_why = QStringLiteral("no prompts after connecting: ") + s.seen();
            return false;
        }
        s.prompter.files.enqueue(target);
        return true;
    }
    QString why() const { return m_why.isEmpty() ? sim.error() : m_why; }

private:
    QString m_why;
};

} // namespace

// The session without a window, in a QCoreApplication (this test links no Qt Widgets), against
// zorv-sim on a pseudo-terminal: started and connected as the program does, the binary download
// with its speed switches, and the text dump into a capture.
class TestSessionCoreSim : public QObject {
    Q_OBJECT
private slots:
    void noWindowSystem();
    void download_data();
    void download();
    void downloadWithoutSwitchBack();
    void downloadEndedHere_data();
    void downloadEndedHere();
    void downloadLineLost();
    void textDump();
};

void TestSessionCoreSim::noWindowSystem() {
    QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
}

void TestSessionCoreSim::download_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("clean") << QStringList{};
    QTest::newRow("corrupted block")
        << QStringList{QStringLiteral("--corrupt-block"), QStringLiteral("2")};
    QTest::newRow("repeated block")
        << QStringList{QStringLiteral("--repeat-block"), QStringLiteral("3")};
    // Line noise that looks like the end of the transfer must not end it.
    QTest::newRow("stray EOT before block 3")
        << QStringList{QStringLiteral("--stray-eot"), QStringLiteral("3")};
    QTest::newRow("stray EOT before the first block")
        << QStringList{QStringLiteral("--stray-eot"), QStringLiteral("1")};
    // At the line's own speed the stalled block's first half and its resend are apart.
    const QString pace = QStringLiteral("--pace");
    QTest::newRow("paced, stall in block 2")
        << QStringList{pace, QStringLiteral("--stall-block"), QStringLiteral("2")};
    QTest::newRow("paced, corrupted block")
        << QStringList{pace, QStringLiteral("--corrupt-block"), QStringLiteral("4")};
    QTest::newRow("paced, stray EOT before block 3")
        << QStringList{pace, QStringLiteral("--stray-eot"), QStringLiteral("3")};
}

void TestSessionCoreSim::download() {
    QFETCH(QStringList, faults);
    const int records = 300; // 4800 bytes: four 1024-byte blocks and a padded fifth
    SimRun run(QStringList{QStringLiteral("--records"), QString::number(records)} + faults,
               QStringLiteral("data.DATX"));
    QVERIFY2(run.start(), qPrintable(run.why()));
    LiveSession& s = run.s;
    const QString& target = run.target;
    s.downloadActions.transferData();
    QCOMPARE(int(s.download.armed()), 1);

    // Each step in the time it takes on a loaded machine, ended early by a warning: the
    // dialogue up to the receive takes about two seconds, the transfer one or two more.
    QVERIFY2(s.waitForDialogue([&] { return s.terminal.receiving() || s.finished; }, 10000),
             qPrintable(QStringLiteral("no receive started; ") + s.seen()));
    QVERIFY2(s.waitFor([&] { return s.finished; }, 20000),
             qPrintable(QStringLiteral("the receive did not end; ") + s.seen()));
    QVERIFY2(s.finishedOk, qPrintable(s.seen()));
    QVERIFY2(s.waitFor([&] { return !s.download.armed(); }, 5000),
             qPrintable(QStringLiteral("no switch back to 9600; ") + s.seen()));
    QVERIFY2(s.failures().isEmpty(), qPrintable(s.failures().join('\n')));

    const QByteArray expected = SimRecords::binaryImage(records, SimRecords::DefaultSeed);
    const QByteArray got = readAll(target);
    QVERIFY(got.size() >= expected.size());
    QCOMPARE(got.left(expected.size()), expected);
    QCOMPARE(got.size() % 1024, 0);
    QCOMPARE(got.mid(expected.size()), QByteArray(got.size() - expected.size(), '\x1A'));

    QCOMPARE(s.terminal.lineSettings().toString(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(int(s.terminal.flowControl()), 0);
    QCOMPARE(s.panels.settings, QStringLiteral("Settings: 9600,n,8,1"));
    QVERIFY(s.prompter.messages.isEmpty());

    // After the connect sequence, the instrument took "READ.DATA", both answers and the
    // carriage return at 115200, and talks at 9600 again afterwards.
    const QByteArray heard = run.sim.receivedBytes();
    QVERIFY(heard.startsWith("\r\r\rREAD.DATA\rYY\r"));
    QTRY_VERIFY_WITH_TIMEOUT(s.terminal.screenText().trimmed().endsWith(QStringLiteral("ZORV>")),
                             5000);
}

void TestSessionCoreSim::downloadWithoutSwitchBack() {
    // The download stays armed at 115200 when the instrument never says it goes back.
    SimRun run(
        {QStringLiteral("--records"), QStringLiteral("100"), QStringLiteral("--no-switch-back")},
        QStringLiteral("data.DATX"));
    QVERIFY2(run.start(), qPrintable(run.why()));
    LiveSession& s = run.s;
    const QString& target = run.target;
    s.downloadActions.transferData();
    QVERIFY2(s.waitForDialogue([&] { return s.terminal.receiving() || s.finished; }, 10000),
             qPrintable(QStringLiteral("no receive started; ") + s.seen()));
    QVERIFY2(s.waitFor([&] { return s.finished; }, 20000), qPrintable(s.seen()));
    QVERIFY2(s.finishedOk, qPrintable(s.seen()));
    QTest::qWait(1000); // time enough for an announcement that does not come
    QCOMPARE(int(s.download.armed()), 1);
    QCOMPARE(s.terminal.lineSettings().toString(), QStringLiteral("115200,n,8,1"));
    QCOMPARE(s.panels.settings, QStringLiteral("Settings: 115200,n,8,1"));
    QCOMPARE(readAll(target).left(1600), SimRecords::binaryImage(100, SimRecords::DefaultSeed));
}

void TestSessionCoreSim::downloadEndedHere_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("userCancels"); // at block 2, on the progress row
    QTest::addColumn<QString>("reason");
    QTest::newRow("cancel at block 2") << QStringList{} << true << "cancelled by the user";
    QTest::newRow("block out of sequence")
        << QStringList{QStringLiteral("--skip-block"), QStringLiteral("2")} << false
        << "block 3 arrived out of sequence";
}

// A download that we end: the instrument's "Setting to 9600 baud" after our cancel still reaches
// the responder, so the line follows the instrument back to 9600 and the next command is
// understood.
void TestSessionCoreSim::downloadEndedHere() {
    QFETCH(QStringList, faults);
    QFETCH(bool, userCancels);
    QFETCH(QString, reason);
    SimRun run(
        QStringList{QStringLiteral("--pace"), QStringLiteral("--records"), QStringLiteral("2000")} +
            faults,
        QStringLiteral("data.DATX"));
    QVERIFY2(run.start(), qPrintable(run.why()));
    LiveSession& s = run.s;
    QPointer<XmodemTransfer> transfer;
    QObject::connect(&s.terminal, &TerminalEngine::receiveStarted, &s.terminal,
                     [&](XmodemTransfer* started) { transfer = started; });
    s.downloadActions.transferData();
    QVERIFY2(s.waitForDialogue([&] { return s.terminal.receiving() || s.finished; }, 10000),
             qPrintable(QStringLiteral("no receive started; ") + s.seen()));
    if (userCancels) { // as the progress row's Cancel does
        QVERIFY(transfer);
        QVERIFY2(s.waitFor([&] { return s.finished || transfer->progress().blocks >= 1; }, 5000),
                 qPrintable(QStringLiteral("no block came; ") + s.seen()));
        s.terminal.cancelReceive();
    }

    QVERIFY2(s.waitFor([&] { return s.finished; }, 5000), qPrintable(s.seen()));
    QVERIFY(!s.finishedOk);
    QVERIFY2(s.finishMessage.contains(reason), qPrintable(s.finishMessage));
    QVERIFY2(s.waitFor([&] { return !s.download.armed(); }, 3000),
             qPrintable(QStringLiteral("no switch back to 9600; ") + s.seen()));
    QCOMPARE(s.terminal.lineSettings().toString(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(s.panels.settings, QStringLiteral("Settings: 9600,n,8,1"));
    QVERIFY(!QFile::exists(run.target));
    QVERIFY2(s.failures().isEmpty(), qPrintable(s.failures().join('\n')));

    s.session.commands().showStatus();
    QVERIFY2(
        s.waitFor(
            [&] { return s.terminal.screenText().contains(QStringLiteral("NUMBER RECORDS IS")); },
            5000),
        qPrintable(s.seen()));
}

// The line drops in the middle of a block: the download is over, and the line is set to the
// instrument's console speed, so that Connect to it again just works.
void TestSessionCoreSim::downloadLineLost() {
    SimRun run({QStringLiteral("--pace"), QStringLiteral("--hangup-block"), QStringLiteral("2")},
               QStringLiteral("data.DATX"));
    QVERIFY2(run.start(), qPrintable(run.why()));
    LiveSession& s = run.s;
    s.session.reconnection().setEnabledEndingWait(false); // told in a box; Connect by hand
    s.downloadActions.transferData();
    QVERIFY2(s.waitForDialogue([&] { return s.terminal.receiving() || s.finished; }, 10000),
             qPrintable(QStringLiteral("no receive started; ") + s.seen()));
    QTRY_VERIFY2_WITH_TIMEOUT(s.finished, qPrintable(s.seen()), 10000);
    QVERIFY(!s.finishedOk);
    QVERIFY2(s.finishMessage.contains(QStringLiteral("the line was lost")),
             qPrintable(s.finishMessage));
    QTRY_VERIFY_WITH_TIMEOUT(!s.terminal.isOpen(), 3000);
    QCOMPARE(int(s.download.armed()), 0);
    QCOMPARE(s.terminal.lineSettings().toString(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(s.failures().size(), 1); // the loss, told once

    SimFixture again; // the instrument back on its cable, at its console speed
    QVERIFY2(again.start(), qPrintable(again.error()));
    s.session.toggleConnection();
    QVERIFY(s.terminal.isOpen());
    QCOMPARE(s.panels.settings, QStringLiteral("Settings: 9600,n,8,1"));
    s.session.commands().showStatus();
    // The loss was a warning, so no waitFor here.
    QTRY_VERIFY2_WITH_TIMEOUT(s.terminal.screenText().contains(QStringLiteral("NUMBER RECORDS IS")),
                              qPrintable(s.seen()), 5000);
}

void TestSessionCoreSim::textDump() {
    const int records = 500;
    SimRun run({QStringLiteral("--records"), QString::number(records)}, QStringLiteral("dump.DAT"));
    QVERIFY2(run.start(), qPrintable(run.why()));
    LiveSession& s = run.s;
    const QString& target = run.target;
    s.capture.saveTextData();
    QCOMPARE(int(s.capture.textDumpActive()), 1);
    QVERIFY(s.capturing);

    // Unpaced, the instrument sends the dump at once.
    QVERIFY2(s.waitFor([&] { return !s.capture.capturing(); }, 15000), qPrintable(s.seen()));
    QCOMPARE(int(s.capture.textDumpActive()), 0);
    QVERIFY(!s.capturing);
    QCOMPARE(s.prompter.texts(),
             QStringList{QStringLiteral("Data has been saved to file ") + target});
    const QByteArray dump = SimRecords::textDump(records, SimRecords::DefaultSeed);
    const QByteArray got = readAll(target);
    QVERIFY2(got.contains(dump.left(dump.size() - 2)),
             qPrintable(QStringLiteral("%1 of %2 bytes").arg(got.size()).arg(dump.size())));
    QVERIFY(got.startsWith("TEXT.DUMP"));
}

QTEST_GUILESS_MAIN(TestSessionCoreSim)
#include "tst_session_core_sim.moc"
