#include "AppSettings.h"
#include "DeviceFolderWatch.h"
#include "SessionFixture.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A session whose COM1 is a path in a folder of the test: the device "comes back" when the
// test makes the file, and the in-memory line plays it.
struct ReconnectFixture {
    QTemporaryDir dir;
    QString device;
    std::unique_ptr<SessionFixture> f;

    explicit ReconnectFixture(bool reconnect = true) {
        device = dir.filePath(QStringLiteral("ttyZORV"));
        AppSettings::setPortDevice(1, device);
        AppSettings::saveReconnect(reconnect);
        plugIn();
        f = std::make_unique<SessionFixture>();
    }
    void plugIn() {
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void unplug(const QString& reason = QStringLiteral("the device was unplugged")) {
        QFile::remove(device);
        f->wire.loseDevice(reason);
    }
    QString screen() const { return f->terminal.screenText(); }
};

} // namespace

// Waiting for a lost device and opening the line again when it is back.
class TestReconnect : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lossIsALineAndTheDeviceIsAwaited();
    void returnOpensAsConnectDoes();
    void refusedReturnToldOnce();
    void waitingStaysInView_data();
    void waitingStaysInView();
    void lossEndsATextDump_data();
    void lossEndsATextDump();
    void downloadCutOffIsEndedFirst_data();
    void downloadCutOffIsEndedFirst();
    void disconnectStopsWaiting();
    void anotherDeviceChosenWhileWaiting();
    void settingOffTellsTheLossInABox();

private:
    QTemporaryDir m_config;
};

void TestReconnect::initTestCase() {
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

// No box: the loss is one line in the terminal and in the running capture, the Status panel
// names what is awaited, and the window shows the line closed.
void TestReconnect::lossIsALineAndTheDeviceIsAwaited() {
    ReconnectFixture r;
    SessionFixture& f = *r.f;
    const QString capture = r.dir.filePath(QStringLiteral("data.DAT"));
    f.terminal.startCapture(capture);
    f.wire.receive("RECORD 1\r\n");
    r.unplug();
    QTRY_VERIFY(f.session.reconnection().waiting());

    QVERIFY2(f.prompter.messages.isEmpty(), qPrintable(f.prompter.texts().join('\n')));
    QVERIFY(!f.view.connected);
    QCOMPARE(f.view.panels.status,
             QStringLiteral("Status: Waiting for COM1 (%1) to come back").arg(r.device));
    const QString note = QStringLiteral("The connection to COM1 (%1) was lost: the device was "
                                        "unplugged. Waiting for it to come back.")
                             .arg(r.device);
    QVERIFY2(r.screen().endsWith(note + "\r\n"), qPrintable(r.screen()));
    QCOMPARE(test_files::readAll(capture), QByteArray("RECORD 1\r\n") + note.toLatin1() + "\r\n");
    QCOMPARE(f.terminal.capturePath(), capture);
}

// The device back: the line opens with the settings it had, the window shows it connected,
// the connect sequence goes out as Connect sends it, and a line says so.
void TestReconnect::returnOpensAsConnectDoes() {
    ReconnectFixture r;
    SessionFixture& f = *r.f;
    f.terminal.switchLineSettings(QStringLiteral("9600,e,7,2"));
    f.view.log.clear();
    r.unplug();
    QTRY_VERIFY(f.session.reconnection().waiting());
    f.wire.clearSent();
    r.plugIn();

    QTRY_VERIFY_WITH_TIMEOUT(f.terminal.isOpen(), 5000);
    QVERIFY(!f.session.reconnection().waiting());
    QCOMPARE(f.wire.device(), r.device);
    QCOMPARE(f.wire.settings().toString(), QStringLiteral("9600,e,7,2"));
    QTRY_COMPARE(f.wire.sent(), QByteArray("\r\r\r"));
    QVERIFY(f.view.connected);
    QCOMPARE(f.view.panels.status, QStringLiteral("Status: COM1"));
    QCOMPARE(f.view.panels.settings, QStringLiteral("Settings: 9600,e,7,2"));
    QVERIFY(f.session.connectClock().running());
    QVERIFY(r.screen().contains(QStringLiteral("The line to COM1 (%1) is back.").arg(r.device)));
    QVERIFY(f.prompter.messages.isEmpty());

    // A later loss is waited for again.
    r.unplug(QStringLiteral("again"));
    QTRY_VERIFY(f.session.reconnection().waiting());
    QVERIFY(f.prompter.messages.isEmpty());
}

// Back but refused (held by another program): told once in the terminal and the Status panel,
// and the waiting goes on until it opens: when the other program lets go nothing in the folder
// changes, so the device is tried again on a timer.
void TestReconnect::refusedReturnToldOnce() {
    ReconnectFixture r;
    SessionFixture& f = *r.f;
    r.unplug();
    QTRY_VERIFY(f.session.reconnection().waiting());
    const QString refusal = QStringLiteral("COM1 is open in minicom (process 4242).");
    f.wire.failOpen(refusal);
    r.plugIn();
    QTRY_VERIFY_WITH_TIMEOUT(r.screen().contains(refusal), 5000);
    QCOMPARE(f.view.panels.status,
             QStringLiteral("Status: COM1 (%1) is back but cannot be opened: see the terminal")
                 .arg(r.device));
    // A change in the folder: tried again, refused again, not told again.
    const auto touchFolder = [&](const char* name) {
        QFile other(r.dir.filePath(QString::fromLatin1(name)));
        QVERIFY(other.open(QIODevice::WriteOnly));
    };
    touchFolder("other");
    QTest::qWait(DeviceFolderWatch::SettleMs + 400);
    QCOMPARE(r.screen().count(refusal), 1);
    QVERIFY(f.session.reconnection().waiting());
    QVERIFY(!f.terminal.isOpen());
    QVERIFY(f.prompter.messages.isEmpty());

    f.wire.failOpen(QString()); // the other program let it go
    QTRY_VERIFY2_WITH_TIMEOUT(f.terminal.isOpen(),
                              "not opened once the other program let go: the device is there, "
                              "so the timed retry should have tried it",
                              3 * DeviceFolderWatch::RetryMs + 5000);
    QVERIFY(f.view.connected);
}

void TestReconnect::waitingStaysInView_data() {
    QTest::addColumn<QString>("clearedBy");
    QTest::addColumn<bool>("refused"); // the device is back but held by another program
    QTest::newRow("Timer2 after a change of CTS") << "Timer2" << false;
    QTest::newRow("Timer2 after a refused return") << "Timer2" << true;
    QTest::newRow("a command list cut by the loss") << "list" << false;
}

// Messages pass through the Status panel while the session waits; the waiting stays in view,
// or the window would look simply disconnected while it goes on trying.
void TestReconnect::waitingStaysInView() {
    QFETCH(QString, clearedBy);
    QFETCH(bool, refused);
    ReconnectFixture r;
    SessionFixture& f = *r.f;
    QTimer& timer2 = f.session.lineEvents().statusClearTimer();
    timer2.setInterval(50);
    const QString list = r.dir.filePath(QStringLiteral("list.txt"));
    QVERIFY(test_files::writeFile(list, "STATUS\nDATE\n"));
    if (clearedBy == u"list") {
        f.session.textSender().send(list); // the instrument keeps quiet: the list waits
        QVERIFY(f.session.textSender().running());
    }
    r.unplug();
    QTRY_VERIFY(f.session.reconnection().waiting());
    QString waiting = QStringLiteral("Status: Waiting for COM1 (%1) to come back").arg(r.device);
    if (refused) {
        f.wire.failOpen(QStringLiteral("COM1 is open in minicom (process 4242)."));
        r.plugIn();
        waiting = QStringLiteral("Status: COM1 (%1) is back but cannot be opened: see the terminal")
                      .arg(r.device);
        QTRY_COMPARE_WITH_TIMEOUT(f.view.panels.status, waiting, 5000);
    }
    if (clearedBy == u"list") {
        QTRY_VERIFY_WITH_TIMEOUT(!f.session.textSender().running(), 5000);
        QVERIFY(f.view.log.contains(QStringLiteral("status:Sending 1 of 2: STATUS")));
    } else {
        f.session.lineEvents().handle(LineEvent::CtsChange);
        QCOMPARE(f.view.panels.status, QStringLiteral("Status: Change in CTS Detected"));
        QTRY_VERIFY(!timer2.isActive());
    }
    QCOMPARE(f.view.panels.status, waiting);

    f.session.toggleConnection(); // the waiting ends: the panel empties as the line shows closed
    QVERIFY(!f.session.reconnection().waiting());
    QCOMPARE(f.view.panels.status, QStringLiteral("Status: "));
    f.session.lineEvents().handle(LineEvent::CtsChange);
    QTRY_VERIFY(!timer2.isActive());
    QCOMPARE(f.view.panels.status, QStringLiteral("Status: "));
}

void TestReconnect::lossEndsATextDump_data() {
    QTest::addColumn<bool>("dump"); // else a log opened by hand
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("text dump, reconnecting") << true << true;
    QTest::newRow("text dump, not reconnecting") << true << false;
    QTest::newRow("log opened by hand: the gap is marked") << false << true;
}

// A text dump's file is the instrument's data: a loss ends the dump, and none of the program's
// notes go into it. A log the technician opened goes on, with the loss and the return in it.
void TestReconnect::lossEndsATextDump() {
    QFETCH(bool, dump);
    QFETCH(bool, reconnect);
    ReconnectFixture r(reconnect);
    SessionFixture& f = *r.f;
    const QString capture = r.dir.filePath(QStringLiteral("dump.DAT"));
    f.prompter.files.enqueue(capture);
    if (dump)
        f.capture.saveTextData();
    else
        f.capture.openLogFile();
    QVERIFY(f.capture.capturing());
    f.wire.receive("RECORD 1\r\n");
    r.unplug(QStringLiteral("the device was unplugged"));
    const QString cut =
        QStringLiteral("The text dump into %1 was cut off. The connection to COM1 (%2) was lost: "
                       "the device was unplugged. The file holds 10 bytes.")
            .arg(capture, r.device);
    if (dump) {
        QTRY_VERIFY(f.prompter.texts().contains(cut));
        QCOMPARE(f.prompter.messages[f.prompter.texts().indexOf(cut)].icon,
                 Prompter::Icon::Warning);
        QCOMPARE(f.prompter.messages.size(), reconnect ? 1 : 2); // and the box of the loss
        QVERIFY(!f.capture.capturing());
        QVERIFY(!f.capture.textDumpActive());
        QVERIFY(!f.view.capturing);
        QVERIFY(f.terminal.capturePath().isEmpty());
        QCOMPARE(test_files::readAll(capture), QByteArray("RECORD 1\r\n"));
    } else {
        QTRY_VERIFY(f.session.reconnection().waiting());
        QVERIFY(f.prompter.messages.isEmpty());
        QVERIFY(f.capture.capturing());
        QVERIFY(test_files::readAll(capture).startsWith("RECORD 1\r\nThe connection to COM1"));
    }
    if (!reconnect)
        return;
    QVERIFY(f.session.reconnection().waiting());
    r.plugIn();
    QTRY_VERIFY_WITH_TIMEOUT(f.terminal.isOpen(), 5000);
    QTRY_VERIFY(f.terminal.screenText().contains(QStringLiteral("is back.")));
    f.wire.receive("RECORD 2\r\n");
    const QByteArray kept = test_files::readAll(capture);
    if (dump) {
        QCOMPARE(kept, QByteArray("RECORD 1\r\n"));
        QVERIFY(f.terminal.capturePath().isEmpty());
    } else {
        QVERIFY(kept.contains("is back.\r\n"));
        QVERIFY(kept.endsWith("RECORD 2\r\n"));
    }
}

void TestReconnect::downloadCutOffIsEndedFirst_data() {
    QTest::addColumn<QString>("instrument"); // after the cancel
    QTest::newRow("says it goes back to 9600") << "back";
    QTest::newRow("keeps quiet") << "quiet";
    QTest::newRow("goes on sending") << "sending";
    // READ.DATA went out, unanswered: the instrument never left its console speed.
    QTest::newRow("had not begun: greeted at once") << "not begun";
}

// The adapter went during a download; the instrument, on its own battery, may still be sending
// at 115200: it is cancelled at that speed and followed back to 9600 before it is greeted.
void TestReconnect::downloadCutOffIsEndedFirst() {
    QFETCH(QString, instrument);
    ReconnectFixture r;
    SessionFixture& f = *r.f;
    constexpr int QuietMs = 300, LongestMs = 1500;
    f.session.interruptedDownload().setWaits(QuietMs, LongestMs);
    const QString target = r.dir.filePath(QStringLiteral("data.DATX"));
    f.prompter.files.enqueue(target);
    f.download.transferData();
    const bool begun = instrument != u"not begun";
    if (begun) {
        f.wire.receive("\r\nSend 4800 bytes ? (Y/N)");
        f.wire.receive("Y\r\nGo to 115.2 kbaud? (Y/N)");
        f.wire.receive("Y\r\nEnter CR when ready");
        f.wire.receive("\r\nStart XMODEM 1K reception now.\r\n");
        QVERIFY(f.terminal.receiving());
    }
    r.unplug();
    QTRY_VERIFY(f.session.reconnection().waiting());
    f.wire.clearSent();
    QTimer sending; // blocks the line cannot make sense of at the console speed
    QObject::connect(&sending, &QTimer::timeout, &f.wire,
                     [&] { f.wire.receive(QByteArray(100, '\xa5')); });
    r.plugIn();

    QTRY_VERIFY_WITH_TIMEOUT(f.terminal.isOpen(), 5000);
    if (!begun) {
        QVERIFY(!f.session.interruptedDownload().ending());
        QTRY_COMPARE(f.wire.sent(), QByteArray("\r\r\r"));
        QCOMPARE(f.wire.settings().toString(), QStringLiteral("9600,n,8,1"));
        QVERIFY(!f.download.armed());
        return;
    }
    QVERIFY(f.session.interruptedDownload().ending());
    QCOMPARE(f.wire.settings().toString(), QStringLiteral("115200,n,8,1"));
    QCOMPARE(f.wire.sent(), QByteArray(5, '\x18') + QByteArray(5, '\b'));
    const QString note = QStringLiteral("A download was running when the line was lost: it is "
                                        "cancelled on the instrument at 115200 baud, then the "
                                        "line goes back to 9600 baud.");
    QVERIFY2(f.terminal.screenText().contains(note), qPrintable(f.terminal.screenText()));
    if (instrument == u"back") {
        f.wire.receive("\r\nTRANSFER FAILED: CANCELLED BY THE RECEIVER\r\n\r\nSetting to 9600 "
                       "baud\r\n");
        QVERIFY(!f.session.interruptedDownload().ending()); // at once, not after a quiet time
    } else if (instrument == u"sending") {
        sending.start(QuietMs / 3);
        QTest::qWait(2 * QuietMs); // never quiet: still at the download's speed
        QVERIFY(f.session.interruptedDownload().ending());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!f.session.interruptedDownload().ending(), LongestMs + 5000);
    sending.stop();
    QCOMPARE(f.wire.settings().toString(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(f.view.panels.settings, QStringLiteral("Settings: 9600,n,8,1"));
    // Then greeted as Connect greets it, at the console speed.
    QTRY_COMPARE(f.wire.sent(), QByteArray(5, '\x18') + QByteArray(5, '\b') + "\r\r\r");
    QVERIFY(!f.download.armed());
    QVERIFY(!f.terminal.receiving());
    QVERIFY2(f.prompter.messages.isEmpty(), qPrintable(f.prompter.texts().join('\n')));

    // A later return, with no download cut off, greets at once.
    r.unplug();
    QTRY_VERIFY(f.session.reconnection().waiting());
    f.wire.clearSent();
    r.plugIn();
    QTRY_VERIFY_WITH_TIMEOUT(f.terminal.isOpen(), 5000);
    QVERIFY(!f.session.interruptedDownload().ending());
    QTRY_COMPARE(f.wire.sent(), QByteArray("\r\r\r"));
    QCOMPARE(f.terminal.screenText().count(note), 1);
}

// Disconnect while waiting ends the waiting as the disconnect does, and the line stays closed
// when the device comes back.
void TestReconnect::disconnectStopsWaiting() {
    ReconnectFixture r;
    SessionFixture& f = *r.f;
    r.unplug();
    QTRY_VERIFY(f.session.reconnection().waiting());
    f.session.toggleConnection();
    QVERIFY(!f.session.reconnection().waiting());
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("ZORV Terminal Session disconnected")});
    QVERIFY(!f.view.connected);
    QCOMPARE(f.view.panels.status, QStringLiteral("Status: "));
    const int opens = f.wire.openCount();
    r.plugIn();
    QTest::qWait(DeviceFolderWatch::SettleMs + 300);
    QVERIFY(!f.terminal.isOpen());
    QCOMPARE(f.wire.openCount(), opens);

    f.session.toggleConnection(); // and Connect opens it again
    QVERIFY(f.terminal.isOpen());
}

// Properties gives the port another device while the session waits: that one is awaited.
void TestReconnect::anotherDeviceChosenWhileWaiting() {
    ReconnectFixture r;
    SessionFixture& f = *r.f;
    r.unplug();
    QTRY_VERIFY(f.session.reconnection().waiting());
    const QString other = r.dir.filePath(QStringLiteral("ttyOther"));
    f.view.properties = [&](const PortPropertiesStart&) {
        return PortPropertiesChoice{
            1, QStringLiteral("9600,N,8,1"), FlowControl::XonXoff, false, other, true};
    };
    f.session.properties().run();
    QCOMPARE(f.view.panels.status,
             QStringLiteral("Status: Waiting for COM1 (%1) to come back").arg(other));
    QFile device(other);
    QVERIFY(device.open(QIODevice::WriteOnly));
    QTRY_VERIFY_WITH_TIMEOUT(f.terminal.isOpen(), 5000);
    QCOMPARE(f.wire.device(), other);
}

void TestReconnect::settingOffTellsTheLossInABox() {
    ReconnectFixture r(false);
    SessionFixture& f = *r.f;
    QVERIFY(!f.session.reconnection().enabled());
    r.unplug();
    QTRY_COMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Warning);
    QVERIFY(
        f.prompter.messages[0].text.endsWith(QStringLiteral("ZORV Terminal Session disconnected")));
    QVERIFY(!f.session.reconnection().waiting());
    QCOMPARE(f.view.panels.status, QStringLiteral("Status: "));
}

QTEST_GUILESS_MAIN(TestReconnect)
#include "tst_reconnect.moc"
