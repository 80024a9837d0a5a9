/*
 * Drives TerminalEngine over a MemoryWire, an in-memory line whose factory the engine uses to open
 * its line and whose calls (receive, receiveLater, loseDevice, stallOutput, refuseSettings) push
 * input and failures into the engine while it records what was sent, opened and set. Each test
 * builds its own wire and engine, opens the engine with a port name and device, and watches its
 * signals for connection changes, prompts and line events. Prompt and connection notifications
 * must run at once outside a pause, be held while pause() runs and come from the event loop after
 * it, and none may be lost when a handler throws. Further tests cover output queuing and
 * discarding, settings refused without losing the old ones, collectWhile, screen text and raw
 * capture files.
 */
#include "AppSettings.h"
#include "CatchTerminalError.h"
#include "CommPort.h"
#include "MemoryWire.h"
#include "TerminalEngine.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Port name and device for the tests where neither matters.
const QString Com1 = QStringLiteral("COM1");
const QString Device = QStringLiteral("/dev/ttyUSB0");
} // namespace

// The terminal engine over an in-memory line: notifications, output, settings, capture.
class TestTerminalEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void openAndClose();
    void commPortFindsTheDevice();
    void openFailureNamesPortAndReason();
    void notificationsOutsidePauseAreImmediate();
    void notificationDuringPauseWaitsUntilAfter();
    void handlerPauseDoesNotNestHandlers();
    void failingHandlerLosesNoNotification();
    void lineEvents();
    void lossIsReportedOnceAndCloses();
    void discardDropsOnlyWaitingOutput();
    void pausesSeparateWrites();
    void closedLineIgnoresOutput();
    void refusedSettingsKeepOld_data();
    void refusedSettingsKeepOld();
    void settingsApplyAtOnceWhenOpen();
    void flowControl();
    void collectWhileTakesOnlyWhatArrivesMeanwhile();
    void screenText();
    void captureHoldsRawBytes();

private:
    // Made the configuration home in initTestCase, so settings written by a test, as in
    // commPortFindsTheDevice, land here.
    QTemporaryDir m_config;
};

void TestTerminalEngine::initTestCase() {
    // Never the user's own settings store.
    QVERIFY(m_config.isValid());
    // Set before any test reads or writes settings, so QSettings on Linux places its files inside
    // the temporary directory.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestTerminalEngine::openAndClose() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    // A new engine's defaults, before any open: object name, line settings and no flow control.
    QCOMPARE(terminal.objectName(), QStringLiteral("SaxComm1"));
    QCOMPARE(terminal.lineSettings().toString(), QStringLiteral("57600,n,8,1"));
    QCOMPARE(terminal.flowControl(), FlowControl::None);
    QSignalSpy announced(&terminal, &TerminalEngine::connectionChanged);
    terminal.open(QStringLiteral("COM7"), QStringLiteral("/dev/pts/77"));
    QVERIFY(terminal.isOpen());
    QVERIFY(terminal.line());
    // The wire is opened on the device, not the COM name, and gets the engine's current line
    // settings.
    QCOMPARE(wire.device(), QStringLiteral("/dev/pts/77"));
    QCOMPARE(wire.settings().toString(), QStringLiteral("57600,n,8,1"));
    terminal.close();
    QVERIFY(!terminal.isOpen());
    QVERIFY(!wire.isOpen());
    QVERIFY(!terminal.line());
    // Each change is announced once, without a reason: nothing went wrong.
    QCOMPARE(announced.count(), 2);
    // connectionChanged carries (open, reason); the reason stays empty for changes the caller
    // asked for.
    QCOMPARE(announced.at(0), (QVariantList{true, QString()}));
    QCOMPARE(announced.at(1), (QVariantList{false, QString()}));
    terminal.close(); // closed already: no news
    QCOMPARE(announced.count(), 2);
    // Reopening after close opens the wire again on the new device; openCount counts both opens.
    terminal.open(QStringLiteral("COM2"), QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(wire.device(), QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(wire.openCount(), 2);
}

// The session's port finds its device through the settings store, else the default.
void TestTerminalEngine::commPortFindsTheDevice() {
    // Stores a device for port 7 in the temporary settings, so COM7 resolves to it; COM2, with
    // nothing stored, gets /dev/ttyUSB1.
    AppSettings::setPortDevice(7, QStringLiteral("/dev/pts/77"));
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    CommPort port(terminal);
    QCOMPARE(port.name(), QStringLiteral("COM1"));
    port.setName(QStringLiteral("COM7"));
    port.open();
    QCOMPARE(wire.device(), QStringLiteral("/dev/pts/77"));
    // port.open() works through this engine, so the engine is closed here before the port opens
    // again under another name.
    terminal.close();
    port.setName(QStringLiteral("COM2"));
    port.open();
    QCOMPARE(wire.device(), QStringLiteral("/dev/ttyUSB1"));
}

void TestTerminalEngine::openFailureNamesPortAndReason() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    // Makes the next open fail with this reason; the error must carry it along with the port name
    // and device.
    wire.failOpen(QStringLiteral("Cannot open /dev/ttyUSB2: No such file or directory"));
    QSignalSpy announced(&terminal, &TerminalEngine::connectionChanged);
    // catchTerminalError runs the call and hands back the TerminalError it threw, tested for
    // presence and then read through code() and text().
    const auto e = catchTerminalError(
        [&] { terminal.open(QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB2")); });
    QCOMPARE(announced.count(), 0); // it never opened
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::PortOpenFailed));
    QVERIFY2(e->text().contains(u"COM3") && e->text().contains(u"/dev/ttyUSB2") &&
                 e->text().contains(u"No such file"),
             qPrintable(e->text()));
    QVERIFY(!terminal.isOpen());
}

void TestTerminalEngine::notificationsOutsidePauseAreImmediate() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.watchPrompts({"OK", "SNOOZING"});
    QList<int> seen;
    connect(&terminal, &TerminalEngine::promptFound, this, [&](int index) { seen.append(index); });
    terminal.open(Com1, Device);
    // Half of "SNOOZING" matches nothing yet; the next receive completes it and then OK, giving 1
    // then 0 in stream order, each delivered inside receive() because no pause runs.
    wire.receive("SNOOZ");
    QCOMPARE(seen, QList<int>{});
    wire.receive("ING\r\nOK\r\n");
    QCOMPARE(seen, (QList<int>{1, 0}));
}

void TestTerminalEngine::notificationDuringPauseWaitsUntilAfter() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.watchPrompts({"OK", "SNOOZING"});
    bool pausing = false;
    QList<int> seen;
    connect(&terminal, &TerminalEngine::promptFound, this, [&](int index) {
        QVERIFY(!pausing);
        seen.append(index);
    });
    terminal.open(Com1, Device);
    // The bytes are due 10 ms ahead, so they arrive while pause(80) is still waiting.
    wire.receiveLater(10, "zzz SNOOZING\r\n");
    pausing = true;
    // The handler checks pausing; a prompt delivered from inside pause() would make its QVERIFY
    // fail.
    terminal.pause(80);
    pausing = false;
    QVERIFY(terminal.screenText().contains(u"SNOOZING")); // taken in during the pause
    QCOMPARE(seen, QList<int>{}); // not from inside the pause's caller either
    // QTRY_COMPARE runs the event loop until the held prompt is delivered.
    QTRY_COMPARE(seen, QList<int>{1});
}

void TestTerminalEngine::handlerPauseDoesNotNestHandlers() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.watchPrompts({"OK", "SNOOZING"});
    int depth = 0;
    int deepest = 0;
    QList<int> seen;
    connect(&terminal, &TerminalEngine::promptFound, this, [&](int index) {
        // depth counts handler calls on the stack at once; deepest above 1 would mean SNOOZING ran
        // inside the OK handler's pause.
        deepest = std::max(deepest, ++depth);
        seen.append(index);
        if (index == 0) {
            // SNOOZING arrives 5 ms into this handler's pause(40); it must wait until the handler
            // returns and then come from the event loop.
            wire.receiveLater(5, "SNOOZING");
            terminal.sendText(QStringLiteral("Y"));
            terminal.pause(40);
            terminal.sendText(QStringLiteral("\r"));
        }
        --depth;
    });
    terminal.open(Com1, Device);
    wire.receive("OK");
    QTRY_COMPARE(seen, (QList<int>{0, 1}));
    QCOMPARE(deepest, 1);
    // Both writes reached the wire in order, one on each side of the pause.
    QCOMPARE(wire.sent(), QByteArray("Y\r"));
}

void TestTerminalEngine::failingHandlerLosesNoNotification() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.watchPrompts({"OK", "SNOOZING"});
    QList<int> seen;
    connect(&terminal, &TerminalEngine::promptFound, this, [&](int index) {
        seen.append(index);
        if (index == 0)
            throw TerminalError(TerminalError::PortNotOpen, QStringLiteral("handler failed"));
    });
    terminal.open(Com1, Device);
    // OK's handler throws out through receive(); SNOOZING, found in the same chunk, has not run
    // yet and must still come from the event loop.
    const auto e = catchTerminalError([&] { wire.receive("OK\r\nSNOOZING"); });
    QVERIFY(e); // the failure reaches the caller, as an unhandled one does
    QCOMPARE(seen, QList<int>{0});
    QTRY_COMPARE(seen, (QList<int>{0, 1}));
    // After the failure, a fresh prompt is again delivered at once inside receive().
    wire.receive("SNOOZING");
    QCOMPARE(seen, (QList<int>{0, 1, 1})); // delivery goes on as before
}

void TestTerminalEngine::lineEvents() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    QList<LineEvent> events;
    connect(&terminal, &TerminalEngine::lineEvent, this,
            [&](LineEvent event) { events.append(event); });
    terminal.open(Com1, Device);
    wire.lineEvent(LineEvent::FramingError);
    // Raising CTS and CD together gives one event per changed signal, after the framing error and
    // in that order.
    wire.setModemSignals(Line::Cts | Line::Cd);
    QCOMPARE(events, (QList<LineEvent>{LineEvent::FramingError, LineEvent::CtsChange,
                                       LineEvent::CdChange}));
}

void TestTerminalEngine::lossIsReportedOnceAndCloses() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(Com1, Device);
    QSignalSpy lost(&terminal, &TerminalEngine::connectionChanged);
    wire.receiveLater(5, "x");
    // The device is lost 10 ms into the 40 ms pause, after the "x" due at 5 ms; the engine closes
    // at once but announces the loss only after the pause.
    QTimer::singleShot(10, &wire, [&] { wire.loseDevice(QStringLiteral("unplugged")); });
    terminal.pause(40);
    QCOMPARE(lost.count(), 0); // a handler may show a box: never inside a pause
    QVERIFY(!terminal.isOpen());
    QTRY_COMPARE(lost.count(), 1);
    QCOMPARE(lost.at(0).at(0).toBool(), false);
    QCOMPARE(lost.at(0).at(1).toString(),
             QStringLiteral("The connection to COM1 (%1) was lost: unplugged").arg(wire.device()));
    terminal.sendText(QStringLiteral("A")); // closed now: nothing happens
    // Output on a closed line is dropped instead of queued.
    QCOMPARE(terminal.pendingOutput(), 0);
    terminal.open(Com1, Device); // the toggle opens it again
    QVERIFY(terminal.isOpen());
    QCOMPARE(lost.count(), 2); // announced as opened, with no reason
    QCOMPARE(lost.at(1).at(0).toBool(), true);
    QVERIFY(lost.at(1).at(1).toString().isEmpty());
}

void TestTerminalEngine::discardDropsOnlyWaitingOutput() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(Com1, Device);
    terminal.sendText(QStringLiteral("A"));
    // With output stalled, "BCD" stays in the engine's queue as 3 bytes; "A" went out before the
    // stall.
    wire.stallOutput(true);
    terminal.sendText(QStringLiteral("BCD"));
    QCOMPARE(terminal.pendingOutput(), 3);
    terminal.discardOutput();
    QCOMPARE(terminal.pendingOutput(), 0);
    wire.stallOutput(false);
    terminal.sendText(QStringLiteral("E"));
    terminal.discardOutput(); // already handed over: it still goes out
    // Only A and E reached the wire; BCD was discarded while still waiting.
    QCOMPARE(wire.sent(), QByteArray("AE"));
}

void TestTerminalEngine::pausesSeparateWrites() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(Com1, Device);
    terminal.sendText(QStringLiteral("A"));
    terminal.pause(30);
    terminal.sendText(QStringLiteral("B"));
    const auto writes = wire.writes();
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes[1].bytes, QByteArray("B"));
    // writes() lists each write with its bytes and a time in ms; the pause of 30 ms must lie
    // between the two.
    QVERIFY2(writes[1].ms - writes[0].ms >= 29, "a pause of 30 ms lies between the writes");
}

void TestTerminalEngine::closedLineIgnoresOutput() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    // On a never-opened engine, sending, discarding and pausing do nothing and throw nothing, and
    // nothing opens the wire.
    terminal.sendText(QStringLiteral("STATUS\r"));
    terminal.send("x");
    terminal.discardOutput();
    terminal.pause(5);
    QCOMPARE(terminal.pendingOutput(), 0);
    QVERIFY(wire.sent().isEmpty());
    QCOMPARE(wire.openCount(), 0);
}

void TestTerminalEngine::refusedSettingsKeepOld_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineRefusal");
    // In the first two rows the text itself is malformed; in the third it parses and the wire
    // refuses it with this message.
    QTest::newRow("closed, malformed") << false << "9600,x,8,1"
                                       << "";
    QTest::newRow("open, malformed") << true << "fast,n,8,1"
                                     << "";
    QTest::newRow("open, the port refuses")
        << true << "9600,n,8,1.5"
        << "the port cannot take 1.5 stop bits in \"9600,n,8,1.5\"";
}

void TestTerminalEngine::refusedSettingsKeepOld() {
    QFETCH(bool, open);
    QFETCH(QString, text);
    QFETCH(QString, lineRefusal);
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    // Set while closed; this is the value that must survive every refusal, in the engine and, when
    // open, on the wire.
    terminal.switchLineSettings(QStringLiteral("19200,E,7,1"));
    if (open)
        terminal.open(Com1, Device);
    wire.refuseSettings(lineRefusal);
    const auto e = catchTerminalError([&] { terminal.switchLineSettings(text); });
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::InvalidSettings));
    // The error names the refused text.
    QVERIFY2(e->text().contains(text), qPrintable(e->text()));
    QCOMPARE(terminal.lineSettings().toString(), QStringLiteral("19200,E,7,1"));
    if (open)
        QCOMPARE(wire.settings().toString(), QStringLiteral("19200,E,7,1"));
}

void TestTerminalEngine::settingsApplyAtOnceWhenOpen() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(Com1, Device);
    terminal.switchLineSettings(QStringLiteral("115200,n,8,1"));
    // On an open line the new settings reach the wire at once.
    QCOMPARE(wire.settings().toString(), QStringLiteral("115200,n,8,1"));
    QCOMPARE(wire.drainCount(), 1); // what was sent leaves at the old speed
    QCOMPARE(terminal.lineSettings().toString(), QStringLiteral("115200,n,8,1"));
}

void TestTerminalEngine::flowControl() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    // FlowControl built from plain ints: 2 becomes Rts on open, 0 is None and applied at once to
    // the open line, and 4 is refused with a TerminalError that leaves 0 in place.
    terminal.switchFlowControl(FlowControl(2));
    terminal.open(Com1, Device);
    QCOMPARE(wire.flowControl(), FlowControl::Rts);
    terminal.switchFlowControl(FlowControl(0));
    QCOMPARE(wire.flowControl(), FlowControl::None);
    QVERIFY_THROWS_EXCEPTION(TerminalError, terminal.switchFlowControl(FlowControl(4)));
    QCOMPARE(int(terminal.flowControl()), 0);
}

void TestTerminalEngine::collectWhileTakesOnlyWhatArrivesMeanwhile() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(Com1, Device);
    // Arrives before collectWhile starts, so it shows on the screen but is not in the collected
    // bytes.
    wire.receive("old reply\r\n");
    // collectWhile runs the function and returns only the bytes received while it runs.
    const QByteArray got = terminal.collectWhile([&] {
        wire.receiveLater(10, "new reply\r\n");
        terminal.pause(60);
    });
    QCOMPARE(got, QByteArray("new reply\r\n"));
    wire.receive("later\r\n");
    // Nothing arrives during an empty function, so nothing is returned even though "later" came
    // just before.
    QCOMPARE(terminal.collectWhile([] {}), QByteArray());
    QVERIFY(terminal.screenText().contains(u"later")); // the screen still shows everything
}

void TestTerminalEngine::screenText() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(Com1, Device);
    wire.receive("NEPH SENSOR S/N IS 1234\r\nOK\r\n");
    QCOMPARE(terminal.screenText(), QStringLiteral("NEPH SENSOR S/N IS 1234\r\nOK\r\n"));
    terminal.showEnd();
    // clearScreen leaves the screen text empty.
    terminal.clearScreen();
    QCOMPARE(terminal.screenText(), QString());
}

void TestTerminalEngine::captureHoldsRawBytes() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.DAT"));
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(Com1, Device);
    // Received before the capture starts, so it never reaches the file.
    wire.receive("before ");
    terminal.startCapture(path);
    QCOMPARE(terminal.capturePath(), path);
    // NUL, an escape sequence and 0xFF, with the length 10 given so the NUL does not end the
    // array; the capture must keep them as they came, unlike the screen.
    const QByteArray raw("a\0b\x1b[1m\xff\r\n", 10);
    wire.receive(raw);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), raw); // on disk while the capture is still open
    terminal.stopCapture();
    QCOMPARE(terminal.capturePath(), QString());
    // After stopCapture, further data must not reach the file.
    wire.receive("after");
    file.seek(0);
    QCOMPARE(file.readAll(), raw);
    // A capture into an existing file adds to it; replacing is the caller's choice.
    terminal.startCapture(path);
    wire.receive("more");
    terminal.stopCapture();
    file.seek(0);
    QCOMPARE(file.readAll(), raw + "more");

    const auto e = catchTerminalError(
        [&] { terminal.startCapture(dir.filePath(QStringLiteral("no/such/folder/x.DAT"))); });
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::FileFailed));
    QVERIFY2(e->text().contains(u"x.DAT"), qPrintable(e->text()));
}

QTEST_GUILESS_MAIN(TestTerminalEngine)
#include "tst_terminalengine.moc"
