#include "AppSettings.h"
#include "CommandPanel.h"
#include "FakeClock.h"
#include "PaceRecorder.h"
#include "QuietLine.h"
#include "ScriptedPrompter.h"
#include "SessionStatusBar.h"
#include "SessionWindow.h"
#include "SimFixture.h"
#include "SimRecords.h"
#include "WaitUntil.h"
#include "WakeWindow.h"
#include "WindowFixture.h"
#include "ZorvEngine.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
// Starts the window and connects it to the instrument at its console speed, 9600 baud.
bool connectAtConsoleSpeed(WindowFixture& f) {
    f.window.load();
    f.session.toggleConnection();
    if (!f.session.terminal().isOpen())
        return false;
    f.session.terminal().switchLineSettings(QStringLiteral("9600,n,8,1"));
    return true;
}
} // namespace

// The session window on COM1, the simulated instrument at the other end of a real
// pseudo-terminal: connect, each panel command, and the instrument's answer on the screen.
class TestSessionSim : public QObject {
    Q_OBJECT
private slots:
    void panelCommand_data();
    void panelCommand();
    void hangUpShowsClosedState();
    void unplugWaitsWithoutABox();
    void downloadThatCannotStartFreesTheLine();
    void alertLeftOpenDoesNotHoldTheDownload();
    void wakeWindowWakesTheInstrument();
};

void TestSessionSim::panelCommand_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("sent"); // what the instrument received after connecting
    QTest::addColumn<QString>("answer");  // what its answer shows on the screen
    QTest::newRow("Stop Logging Data")
        << "cmdSendInterrupt" << QByteArray("\x03\x03\r\r") << "ZORV>";
    QTest::newRow("Show Status") << "cmdShowStatus" << QByteArray("STATUS\r")
                                 << "NUMBER RECORDS IS";
    QTest::newRow("ShowTime") << "cmdShowTime" << QByteArray("TIME\r") << "ZORV> TIME";
    QTest::newRow("Set Date") << "cmdSetDate" << QByteArray("DATE= 03 07 2025\r")
                              << "DATE SET 03/07/2025";
    QTest::newRow("Set Time") << "cmdSetTime" << QByteArray("TIME= 14 30 01\r")
                              << "TIME SET 14:30:01";
    QTest::newRow("Log Now") << "cmdLogNow" << QByteArray("GO.LOG\r")
                             << "LOGGING STARTS IN 5 SECONDS";
    QTest::newRow("View Data") << "cmdViewData" << QByteArray("REWIND\rSTATUS\rREAD 5\r")
                               << "READ POINTER AT BLOCK 1";
}

void TestSessionSim::panelCommand() {
    QFETCH(QString, button);
    QFETCH(QByteArray, sent);
    QFETCH(QString, answer);
    SimFixture sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    WindowFixture f(WindowFixture::Line::Serial); // the clock stands at 2025-03-07 14:30:00
    SessionWindow& window = f.window;
    ScriptedPrompter& prompter = f.prompter;
    window.load();
    window.show();

    f.session.toggleConnection();
    QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.texts().join(u'\n')));
    QVERIFY(f.session.terminal().isOpen());
    sim.waitToHear("\r\r\r");
    QCOMPARE(sim.receivedBytes(), QByteArray("\r\r\r"));

    f.button(button)->click();
    sim.waitToHear("\r\r\r" + sent);
    QCOMPARE(sim.receivedBytes(), QByteArray("\r\r\r") + sent);
    QTRY_VERIFY2_WITH_TIMEOUT(f.session.terminal().screenText().contains(answer),
                              qPrintable(f.session.terminal().screenText()), 5000);

    f.action(QStringLiteral("mnuFileExit"))->trigger();
    QCOMPARE(f.ended, 1);
    QVERIFY(!f.session.terminal().isOpen());
}

void TestSessionSim::hangUpShowsClosedState() {
    // The cable is pulled, with reconnecting off: the window shows the closed state, says so
    // once, and a capture in progress keeps what arrived before.
    SimFixture sim({QStringLiteral("--hangup-after"), QStringLiteral("1.5")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    AppSettings::saveReconnect(false);
    WindowFixture f(WindowFixture::Line::Serial);
    SessionWindow& window = f.window;
    ScriptedPrompter& prompter = f.prompter;
    window.load();
    f.session.toggleConnection();
    QVERIFY(f.session.terminal().isOpen());
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("data.DAT"));
    f.session.terminal().startCapture(capture);
    f.button(QStringLiteral("cmdShowStatus"))->click();

    QTRY_VERIFY_WITH_TIMEOUT(!f.session.terminal().isOpen(), 5000);
    QTRY_COMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Warning);
    QCOMPARE(prompter.messages[0].text,
             QStringLiteral("The connection to COM1 (%1) was lost: the device went away "
                            "(unplugged?)\nZORV Terminal Session disconnected")
                 .arg(sim.device()));
    QVERIFY(!f.action(QStringLiteral("mnuOpen"))->isChecked());
    QVERIFY(!f.action(QStringLiteral("mnuSendText"))->isEnabled());
    QCOMPARE(f.panel(QStringLiteral("Status")), QStringLiteral("Status: "));
    QTest::qWait(300);
    QCOMPARE(prompter.messages.size(), 1);
    QFile file(capture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("NUMBER RECORDS IS"));
}

void TestSessionSim::unplugWaitsWithoutABox() {
    // Pulled out with reconnecting on: no box, the Status panel says what is awaited, and the
    // window shows the line open again once the adapter is back.
    SimFixture sim({}, SimFixture::Device::Link);
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    WindowFixture f(WindowFixture::Line::Serial);
    f.window.load();
    f.session.toggleConnection();
    QVERIFY(f.session.terminal().isOpen());
    f.prompter.messages.clear();

    sim.unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!f.session.terminal().isOpen(), 5000);
    QTRY_COMPARE(f.panel(QStringLiteral("Status")),
                 QStringLiteral("Status: Waiting for COM1 (%1) to come back").arg(sim.device()));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(f.prompter.messages.isEmpty());
    QVERIFY(!f.action(QStringLiteral("mnuOpen"))->isChecked());

    sim.plugIn();
    QTRY_VERIFY_WITH_TIMEOUT(f.action(QStringLiteral("mnuOpen"))->isChecked(), 5000);
    QCOMPARE(f.panel(QStringLiteral("Status")), QStringLiteral("Status: COM1"));
    QVERIFY(f.prompter.messages.isEmpty());
}

void TestSessionSim::downloadThatCannotStartFreesTheLine() {
    // The chosen target cannot be written when the receive starts (here: its folder went after
    // Transfer Data had checked it). The receive is cancelled on the line at once, the user is
    // told why once, and the instrument's own switch back brings the line to 9600 through the
    // responder.
    SimFixture sim({QStringLiteral("--records"), QStringLiteral("100")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    WindowFixture f(WindowFixture::Line::Serial);
    ScriptedPrompter& prompter = f.prompter;
    QVERIFY(connectAtConsoleSpeed(f));
    const QString folder = dir.filePath(QStringLiteral("cruise"));
    QVERIFY(QDir().mkdir(folder));
    prompter.files.enqueue(folder + QStringLiteral("/data.DATX"));
    f.button(QStringLiteral("cmdXmodemDataDump"))->click();
    QVERIFY(f.session.download().armed());
    QVERIFY(QDir(folder).removeRecursively());

    QTRY_VERIFY2_WITH_TIMEOUT(!f.session.download().armed(),
                              qPrintable(f.session.terminal().screenText().right(300)), 5000);
    QCOMPARE(f.session.terminal().lineSettings().toString(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Warning);
    QVERIFY2(prompter.messages[0].text.contains(dir.path()) &&
                 prompter.messages[0].text.contains(QStringLiteral("cancelled")),
             qPrintable(prompter.messages[0].text));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(sim.receivedBytes().contains("\r\x18\x18\x18\x18\x18"));
    QTRY_VERIFY_WITH_TIMEOUT(
        f.session.terminal().screenText().contains(QStringLiteral("TRANSFER FAILED")), 2000);
    QTest::qWait(300);
    QCOMPARE(prompter.messages.size(), 1);
}

void TestSessionSim::alertLeftOpenDoesNotHoldTheDownload() {
    // A framing-error alert pops up just before "Go to 115.2 kbaud? (Y/N)" and the user leaves
    // it open: the instrument's dialogue is answered from under it and the whole download
    // arrives byte for byte before the alert is answered.
    const int records = 300;
    SimFixture sim({QStringLiteral("--records"), QString::number(records)});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("data.DATX"));
    WindowFixture f(WindowFixture::Line::Serial);
    SessionWindow& window = f.window;
    ScriptedPrompter& prompter = f.prompter;
    QVERIFY(connectAtConsoleSpeed(f));

    bool doneBeforeAnswer = false;
    prompter.whileShown = [&](const ScriptedPrompter::Asked& asked) {
        if (asked.text != QStringLiteral("Framing Error"))
            return;
        QDeadlineTimer deadline(10000); // the download takes about a second
        while (f.session.download().armed() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        doneBeforeAnswer = !f.session.download().armed();
    };
    bool raised = false;
    connect(&f.session.terminal(), &TerminalEngine::promptFound, &window, [&](int index) {
        if (index == 2 && !raised) { // after its "Y" went out
            raised = true;
            emit f.session.terminal().line()->lineEvent(LineEvent::FramingError);
        }
    });
    prompter.files.enqueue(target);
    f.button(QStringLiteral("cmdXmodemDataDump"))->click();

    // Up to the alert the instrument's dialogue: a stalled one ends the wait.
    const QuietLine quiet(f.session.terminal());
    waitUntil([&] { return raised && prompter.messages.size() == 1; }, 15000,
              [&] { return !raised && quiet.stalled(); });
    QVERIFY2(raised && prompter.messages.size() == 1,
             qPrintable(f.session.terminal().screenText().right(300)));
    QVERIFY2(doneBeforeAnswer, qPrintable(f.session.terminal().screenText().right(300)));
    QCOMPARE(prompter.messages[0].title, QStringLiteral("Click Cancel to quit, OK to ignore."));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = SimRecords::binaryImage(records, SimRecords::DefaultSeed);
    QCOMPARE(file.readAll().left(expected.size()), expected);
    QCOMPARE(f.session.terminal().lineSettings().toString(), QStringLiteral("9600,n,8,1"));
}

void TestSessionSim::wakeWindowWakesTheInstrument() {
    // The window's own wake window, brought up by "SNOOZING".
    SimFixture sim({QStringLiteral("--snooze-after"), QStringLiteral("1")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    WindowFixture f(WindowFixture::Line::Serial);
    f.window.load();
    f.session.toggleConnection();
    WakeWindow* wake = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((wake = f.window.findChild<WakeWindow*>()) && wake->isVisible(),
                             10000);
    QCOMPARE(wake->windowTitle(), QStringLiteral("WAKE the Sleeping Sensor"));
    const qsizetype before = sim.receivedLog().size();

    const PaceRecorder pace(f.session.terminal());
    QTest::mouseClick(wake->wakeButton(), Qt::LeftButton);
    QVERIFY(!wake->isVisible());
    QCOMPARE(pace.pauses(), QList<int>{10}); // between the two, as the window's own test shows

    QTRY_VERIFY_WITH_TIMEOUT(
        f.session.terminal().screenText().contains(QString::fromLatin1(ZorvEngine::Banner)), 5000);
    const auto log = sim.receivedLog().mid(before);
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].byte, '\x03');
    QCOMPARE(log[1].byte, '\x03');
}

QTEST_MAIN(TestSessionSim)
#include "tst_session_sim.moc"
