#include "AppSettings.h"
#include "DeviceFolderWatch.h"
#include "SessionFixture.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
// and the waiting goes on until it opens.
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
    touchFolder("another");
    QTRY_VERIFY_WITH_TIMEOUT(f.terminal.isOpen(), 5000);
    QVERIFY(f.view.connected);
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
