/*
 * Tests for TerminalControl over an in-memory MemoryWire, covering opening through the stored
 * port-to-device map, connectionChanged announcements and prompt matching through triggerMatched.
 * They also cover the rule that notifications arising during setPauseMs are held and delivered
 * later from the event loop, plus output queueing and discard, settings and handshaking checks,
 * collectWhile, the screen text, raw capture files and key translation. Failures surface as
 * TerminalError exceptions, caught by catchTerminalError, whose result is checked for presence and
 * then read through code() and text(). Time-based steps use receiveLater and QTimer with small
 * delays and wait with QTRY for deferred effects.
 */
#include "AppSettings.h"
#include "CatchTerminalError.h"
#include "MemoryWire.h"
#include "TerminalControl.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The control over an in-memory line: notifications, output, settings, capture.
class TestTerminalControl : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void openResolvesPortThroughStore();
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
    void handshaking();
    void collectWhileTakesOnlyWhatArrivesMeanwhile();
    void screenText();
    void captureHoldsRawBytes();
    void keys_data();
    void keys();

private:
    QTemporaryDir m_config;
};

void TestTerminalControl::initTestCase() {
    // Never the user's own settings store.
    QVERIFY(m_config.isValid());
    // Set before any store is touched.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestTerminalControl::openResolvesPortThroughStore() {
    { AppSettings::setPortDevice(7, QStringLiteral("/dev/pts/77")); }
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    // A new control starts at 57600,n,8,1 with handshaking 0.
    QCOMPARE(comm.settings(), QStringLiteral("57600,n,8,1"));
    QCOMPARE(comm.handshaking(), 0);
    QSignalSpy announced(&comm, &TerminalControl::connectionChanged);
    comm.setCommPort(QStringLiteral("COM7"));
    comm.setLineOpen(true);
    QVERIFY(comm.lineOpen());
    // line() is non-null only while the line is open.
    QVERIFY(comm.line());
    QCOMPARE(wire.device(), QStringLiteral("/dev/pts/77"));
    QCOMPARE(wire.settings().toString(), QStringLiteral("57600,n,8,1"));
    comm.setLineOpen(false);
    QVERIFY(!comm.lineOpen());
    QVERIFY(!wire.isOpen());
    QVERIFY(!comm.line());
    // Each change is announced once, without a reason: nothing went wrong.
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced.at(0), (QVariantList{true, QString()}));
    QCOMPARE(announced.at(1), (QVariantList{false, QString()}));
    comm.setLineOpen(false); // closed already: no news
    QCOMPARE(announced.count(), 2);
    // COM2 has no mapping set here and opens /dev/ttyUSB1; the open count covers both openings of
    // this wire.
    comm.setCommPort(QStringLiteral("COM2"));
    comm.setLineOpen(true);
    QCOMPARE(wire.device(), QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(wire.openCount(), 2);
}

void TestTerminalControl::openFailureNamesPortAndReason() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setCommPort(QStringLiteral("COM3"));
    // Set before opening, so the first open fails with this text.
    wire.failOpen(QStringLiteral("Cannot open /dev/ttyUSB2: No such file or directory"));
    QSignalSpy announced(&comm, &TerminalControl::connectionChanged);
    const auto e = catchTerminalError([&] { comm.setLineOpen(true); });
    QCOMPARE(announced.count(), 0); // it never opened
    QVERIFY(e);
    // The error names the port, the device and the system reason.
    QCOMPARE(e->code(), int(TerminalError::PortOpenFailed));
    QVERIFY2(e->text().contains(u"COM3") && e->text().contains(u"/dev/ttyUSB2") &&
                 e->text().contains(u"No such file"),
             qPrintable(e->text()));
    QVERIFY(!comm.lineOpen());
}

void TestTerminalControl::notificationsOutsidePauseAreImmediate() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    // Indices follow list order: "OK" is 0 and "SNOOZING" is 1.
    comm.watchPrompts({"OK", "SNOOZING"});
    QList<int> seen;
    connect(&comm, &TerminalControl::triggerMatched, this, [&](int index) { seen.append(index); });
    comm.setLineOpen(true);
    // A partial prompt matches nothing yet; the rest arriving in the next chunk completes it.
    wire.receive("SNOOZ");
    QCOMPARE(seen, QList<int>{});
    wire.receive("ING\r\nOK\r\n");
    // With no pause running, matches are delivered inside receive() in the order they arrive: 1,
    // then 0.
    QCOMPARE(seen, (QList<int>{1, 0}));
}

void TestTerminalControl::notificationDuringPauseWaitsUntilAfter() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.watchPrompts({"OK", "SNOOZING"});
    bool pausing = false;
    QList<int> seen;
    connect(&comm, &TerminalControl::triggerMatched, this, [&](int index) {
        QVERIFY(!pausing);
        seen.append(index);
    });
    comm.setLineOpen(true);
    // The text arrives 10 ms into the 80 ms pause.
    wire.receiveLater(10, "zzz SNOOZING\r\n");
    // pausing is true only while setPauseMs runs, so a handler called inside the pause fails the
    // check in the handler.
    pausing = true;
    comm.setPauseMs(80);
    pausing = false;
    QVERIFY(comm.screenText().contains(u"SNOOZING")); // taken in during the pause
    QCOMPARE(seen, QList<int>{});                     // not from inside the pause's caller either
    // Delivered afterwards from the event loop.
    QTRY_COMPARE(seen, QList<int>{1});
}

void TestTerminalControl::handlerPauseDoesNotNestHandlers() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.watchPrompts({"OK", "SNOOZING"});
    int depth = 0;
    int deepest = 0;
    QList<int> seen;
    // The handler for OK pauses while SNOOZING arrives; SNOOZING's handler must wait for the first
    // one to return, so the depth never passes 1 and both writes go out in order.
    connect(&comm, &TerminalControl::triggerMatched, this, [&](int index) {
        deepest = std::max(deepest, ++depth);
        seen.append(index);
        if (index == 0) {
            wire.receiveLater(5, "SNOOZING");
            comm.setSendText(QStringLiteral("Y"));
            comm.setPauseMs(40);
            comm.setSendText(QStringLiteral("\r"));
        }
        --depth;
    });
    comm.setLineOpen(true);
    wire.receive("OK");
    QTRY_COMPARE(seen, (QList<int>{0, 1}));
    QCOMPARE(deepest, 1);
    QCOMPARE(wire.sent(), QByteArray("Y\r"));
}

void TestTerminalControl::failingHandlerLosesNoNotification() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.watchPrompts({"OK", "SNOOZING"});
    QList<int> seen;
    connect(&comm, &TerminalControl::triggerMatched, this, [&](int index) {
        seen.append(index);
        if (index == 0)
            throw TerminalError(TerminalError::PortNotOpen, QStringLiteral("handler failed"));
    });
    comm.setLineOpen(true);
    // The throw escapes from receive() even though SNOOZING was already taken in.
    const auto e = catchTerminalError([&] { wire.receive("OK\r\nSNOOZING"); });
    QVERIFY(e); // the failure reaches the caller, as an unhandled one does
    QCOMPARE(seen, QList<int>{0});
    // The held SNOOZING notification is still delivered later.
    QTRY_COMPARE(seen, (QList<int>{0, 1}));
    wire.receive("SNOOZING");
    QCOMPARE(seen, (QList<int>{0, 1, 1})); // delivery goes on as before
}

void TestTerminalControl::lineEvents() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    QList<LineEvent> events;
    connect(&comm, &TerminalControl::lineEvent, this,
            [&](LineEvent event) { events.append(event); });
    comm.setLineOpen(true);
    // A framing error followed by CTS and CD changing together gives three events, in this order.
    wire.lineEvent(LineEvent::FramingError);
    wire.setModemSignals(Line::Cts | Line::Cd);
    QCOMPARE(events, (QList<LineEvent>{LineEvent::FramingError, LineEvent::CtsChange,
                                       LineEvent::CdChange}));
}

void TestTerminalControl::lossIsReportedOnceAndCloses() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    QSignalSpy lost(&comm, &TerminalControl::connectionChanged);
    // Data and the device loss both happen during the 40 ms pause.
    wire.receiveLater(5, "x");
    QTimer::singleShot(10, &wire, [&] { wire.loseDevice(QStringLiteral("unplugged")); });
    comm.setPauseMs(40);
    QCOMPARE(lost.count(), 0); // a handler may show a box: never inside a pause
    // The line is already closed when the pause returns, though not yet announced.
    QVERIFY(!comm.lineOpen());
    QTRY_COMPARE(lost.count(), 1);
    QCOMPARE(lost.at(0).at(0).toBool(), false);
    // The reason names the port, the device and the wire's text.
    QCOMPARE(lost.at(0).at(1).toString(),
             QStringLiteral("The connection to COM1 (%1) was lost: unplugged").arg(wire.device()));
    comm.setSendText(QStringLiteral("A")); // closed now: nothing happens
    QCOMPARE(comm.pendingOutput(), 0);
    comm.setLineOpen(true); // the toggle opens it again
    QVERIFY(comm.lineOpen());
    QCOMPARE(lost.count(), 2); // announced as opened, with no reason
    QCOMPARE(lost.at(1).at(0).toBool(), true);
    QVERIFY(lost.at(1).at(1).toString().isEmpty());
}

void TestTerminalControl::discardDropsOnlyWaitingOutput() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    // Sent before the stall, so it has already left.
    comm.setSendText(QStringLiteral("A"));
    wire.stallOutput(true);
    // With output stalled, the three bytes wait in the control.
    comm.setSendText(QStringLiteral("BCD"));
    QCOMPARE(comm.pendingOutput(), 3);
    comm.discardPendingOutput();
    QCOMPARE(comm.pendingOutput(), 0);
    wire.stallOutput(false);
    comm.setSendText(QStringLiteral("E"));
    comm.discardPendingOutput(); // already handed over: it still goes out
    // Only "A" and "E" reached the wire.
    QCOMPARE(wire.sent(), QByteArray("AE"));
}

void TestTerminalControl::pausesSeparateWrites() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    comm.setSendText(QStringLiteral("A"));
    // The wire time-stamps each write; the second must come at least 29 ms after the first.
    comm.setPauseMs(30);
    comm.setSendText(QStringLiteral("B"));
    const auto writes = wire.writes();
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes[1].bytes, QByteArray("B"));
    QVERIFY2(writes[1].ms - writes[0].ms >= 29, "a pause of 30 ms lies between the writes");
}

// On a closed line every output call does nothing: nothing queued, nothing sent, and the wire is
// never opened.
void TestTerminalControl::closedLineIgnoresOutput() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setSendText(QStringLiteral("STATUS\r"));
    comm.sendBytes("x");
    comm.discardPendingOutput();
    comm.setPauseMs(5);
    QCOMPARE(comm.pendingOutput(), 0);
    QVERIFY(wire.sent().isEmpty());
    QCOMPARE(wire.openCount(), 0);
}

// The first two rows give malformed text; in the third the text parses but the wire is told to
// refuse it with the given reason.
void TestTerminalControl::refusedSettingsKeepOld_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineRefusal");
    QTest::newRow("closed, malformed") << false << "9600,x,8,1"
                                       << "";
    QTest::newRow("open, malformed") << true << "fast,n,8,1"
                                     << "";
    QTest::newRow("open, the port refuses")
        << true << "9600,n,8,1.5"
        << "the port cannot take 1.5 stop bits in \"9600,n,8,1.5\"";
}

void TestTerminalControl::refusedSettingsKeepOld() {
    QFETCH(bool, open);
    QFETCH(QString, text);
    QFETCH(QString, lineRefusal);
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    // Known settings to check against once the bad text is refused.
    comm.setSettings(QStringLiteral("19200,E,7,1"));
    if (open)
        comm.setLineOpen(true);
    wire.refuseSettings(lineRefusal);
    const auto e = catchTerminalError([&] { comm.setSettings(text); });
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::InvalidSettings));
    // The error is InvalidSettings and quotes the refused text.
    QVERIFY2(e->text().contains(text), qPrintable(e->text()));
    // The old settings stay on the control, and on the line when it is open.
    QCOMPARE(comm.settings(), QStringLiteral("19200,E,7,1"));
    if (open)
        QCOMPARE(wire.settings().toString(), QStringLiteral("19200,E,7,1"));
}

void TestTerminalControl::settingsApplyAtOnceWhenOpen() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    comm.setSettings(QStringLiteral("115200,n,8,1"));
    QCOMPARE(wire.settings().toString(), QStringLiteral("115200,n,8,1"));
    QCOMPARE(wire.drainCount(), 1); // what was sent leaves at the old speed
    QCOMPARE(comm.settings(), QStringLiteral("115200,n,8,1"));
}

void TestTerminalControl::handshaking() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    // Set before opening and applied on open: 2 reaches the wire as Rts.
    comm.setHandshaking(2);
    comm.setLineOpen(true);
    QCOMPARE(wire.handshaking(), Handshaking::Rts);
    // While open, a change reaches the wire at once: 0 is None.
    comm.setHandshaking(0);
    QCOMPARE(wire.handshaking(), Handshaking::None);
    // 4 is refused with an exception and the value stays 0.
    QVERIFY_THROWS_EXCEPTION(TerminalError, comm.setHandshaking(4));
    QCOMPARE(comm.handshaking(), 0);
}

void TestTerminalControl::collectWhileTakesOnlyWhatArrivesMeanwhile() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    // Arrives before collectWhile, so it is not collected.
    wire.receive("old reply\r\n");
    // Collects only the bytes taken in while the callable runs, including those arriving during
    // its pause.
    const QByteArray got = comm.collectWhile([&] {
        wire.receiveLater(10, "new reply\r\n");
        comm.setPauseMs(60);
    });
    QCOMPARE(got, QByteArray("new reply\r\n"));
    wire.receive("later\r\n");
    // An empty callable collects nothing, even though "later" had just arrived.
    QCOMPARE(comm.collectWhile([] {}), QByteArray());
    QVERIFY(comm.screenText().contains(u"later")); // the screen still shows everything
}

void TestTerminalControl::screenText() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    wire.receive("NEPH SENSOR S/N IS 1234\r\nOK\r\n");
    // The screen keeps the raw text, line ends included.
    QCOMPARE(comm.screenText(), QStringLiteral("NEPH SENSOR S/N IS 1234\r\nOK\r\n"));
    comm.showEnd();
    // Setting an empty text clears the screen.
    comm.setScreenText(QString());
    QCOMPARE(comm.screenText(), QString());
}

void TestTerminalControl::captureHoldsRawBytes() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.DAT"));
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    // Arrives before the capture starts, so it is never in the file.
    wire.receive("before ");
    comm.setCaptureTo(path);
    QCOMPARE(comm.captureTo(), path);
    // The explicit length of 10 keeps the embedded NUL and the bytes after it.
    const QByteArray raw("a\0b\x1b[1m\xff\r\n", 10);
    wire.receive(raw);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), raw); // on disk while the capture is still open
    // Clearing the target ends the capture, so "after" is not written.
    comm.setCaptureTo(QString());
    QCOMPARE(comm.captureTo(), QString());
    wire.receive("after");
    file.seek(0);
    QCOMPARE(file.readAll(), raw);
    // A capture into an existing file adds to it; replacing is the caller's choice.
    comm.setCaptureTo(path);
    wire.receive("more");
    comm.setCaptureTo(QString());
    file.seek(0);
    QCOMPARE(file.readAll(), raw + "more");

    // The folder does not exist, so starting the capture fails with FileFailed naming the file.
    const auto e = catchTerminalError(
        [&] { comm.setCaptureTo(dir.filePath(QStringLiteral("no/such/folder/x.DAT"))); });
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::FileFailed));
    QVERIFY2(e->text().contains(u"x.DAT"), qPrintable(e->text()));
}

// text is what the key event carries and ascii is the code keyPress must report: Ctrl+C gives 3,
// and Tab gives 9 instead of moving focus.
void TestTerminalControl::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ascii");
    QTest::newRow("letter as typed") << int(Qt::Key_A) << 0 << "a" << int('a');
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "\r" << 13;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << 3;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "\b" << 8;
    QTest::newRow("Tab stays in the terminal") << int(Qt::Key_Tab) << 0 << "\t" << 9;
}

void TestTerminalControl::keys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, ascii);
    // Built with no wire, since only key handling is checked.
    TerminalControl comm;
    comm.show();
    comm.setFocus();
    QSignalSpy keys(&comm, &TerminalControl::keyPress);
    // Keys reach the control through its focus proxy, so the event goes straight there.
    QWidget* target = comm.focusProxy();
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(target, &press);
    // One press gives exactly one keyPress signal.
    QCOMPARE(keys.count(), 1);
    QCOMPARE(keys.at(0).at(0).toInt(), ascii);
}

QTEST_MAIN(TestTerminalControl)
#include "tst_terminalcontrol.moc"
