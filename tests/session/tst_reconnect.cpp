#include "DeviceFolderWatch.h"
#include "ReconnectFixture.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
