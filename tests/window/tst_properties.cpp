#include "AppSettings.h"
#include "ModalPlayer.h"
#include "PropertiesDialog.h"
#include "SessionDialogs.h"
#include "SessionFixture.h"
#include "StoredSettings.h"
#include "XmodemBlocks.h"
#include "ZorvPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(Prompter::Answer)

namespace {

using Choice = PortPropertiesChoice;

// A session on an in-memory line whose Properties... is asked as the window asks it
// (SessionDialogs): the test acts on the real dialog while it runs, and the session applies
// what it returns.
struct Bench : SessionFixture {
    SessionDialogs dialogs{prompter, nullptr};
    std::function<void(PropertiesDialog&)> act; // the user's part; OK when not set
    // The serial devices the system reports.
    QList<SerialDevice> found{{"/dev/ttyACM0", "USB Serial", "QinHeng", "0012AB", 0x1a86, 0x7523},
                              {"/dev/ttyS0", {}, {}, {}, {}, {}}};
    PortPropertiesStart shown; // what the dialog was given the last time

    // The line as a download leaves it: 9600 baud without flow control.
    Bench(const QString& port, bool open) : SessionFixture(false) {
        session.port().setName(port);
        terminal.switchLineSettings(QStringLiteral("9600,n,8,1"));
        terminal.switchFlowControl(FlowControl(0));
        if (open)
            session.port().open();
        wire.clearSent();
        view.log.clear();
        session.properties().setDeviceFinder([this] { return found; });
        view.properties = [this](const PortPropertiesStart& presets) {
            shown = presets;
            const ModalPlayer<PropertiesDialog> user(
                act ? act : [](PropertiesDialog& d) { d.okButton()->click(); });
            return dialogs.askProperties(presets);
        };
    }
    std::unique_ptr<PropertiesDialog> dialog() {
        QStringList portDevices;
        for (int n = 1; n <= 16; ++n)
            portDevices << QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
        return std::make_unique<PropertiesDialog>(PortPropertiesStart{session.port().name(),
                                                                      session.properties().echo(),
                                                                      portDevices, found},
                                                  prompter);
    }
    // What the store holds now, "key=value" in the order the keys are written.
    static QStringList saved() {
        const AppSettings::Properties p = AppSettings::loadProperties();
        if (p.settings.isEmpty() && p.commPort.isEmpty() && p.flowControl.isEmpty() &&
            p.echo.isEmpty())
            return {};
        return {"Settings=" + p.settings, "CommPort=" + p.commPort, "Handshaking=" + p.flowControl,
                "Echo=" + p.echo};
    }
};
} // namespace

// The port properties dialog, against an in-memory line.
class TestProperties : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void presets_data();
    void presets();
    void okWithoutChange();
    void portChange_data();
    void portChange();
    void refusedPort();
    void choicesApplied();
    void refusedCombination_data();
    void refusedCombination();
    void refusedDuringDownload_data();
    void refusedDuringDownload();
    void cancelAndKeys();
    void savedInTheStore();
    void window();
    void deviceRow();
    void deviceChange_data();
    void deviceChange();
    void refusedAddress();
    void refusedWithoutTheDialog();
    void lineNow_data();
    void lineNow();
    void reconnectChoice_data();
    void reconnectChoice();

private:
    QTemporaryDir m_config;
};

void TestProperties::initTestCase() {
    // Before the first use of the store: the store's folder is fixed from then on.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestProperties::init() {
    storedSettings()->clear();
}

void TestProperties::presets_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<int>("portItem");
    QTest::newRow("COM1, echo off") << "COM1" << false << 0;
    QTest::newRow("COM12 is the twelfth item, echo on") << "COM12" << true << 11;
    QTest::newRow("Com3 as one tool writes it") << "Com3" << false << 2;
}

void TestProperties::presets() {
    QFETCH(QString, port);
    QFETCH(bool, echo);
    QFETCH(int, portItem);
    Bench b(port, false);
    b.session.properties().setEcho(echo);
    auto d = b.dialog();
    QCOMPARE(d->portList()->count(), 16);
    QCOMPARE(d->portList()->currentIndex(), portItem);
    QCOMPARE(d->portList()->currentText(), QStringLiteral("Com%1").arg(portItem + 1));
    // Never the line's own 9600 without flow control.
    QCOMPARE(d->speedList()->currentText(), QStringLiteral("57600"));
    QCOMPARE(d->parityList()->currentText(), QStringLiteral("None"));
    QCOMPARE(d->dataBitsList()->currentText(), QStringLiteral("8"));
    QCOMPARE(d->stopBitsList()->currentText(), QStringLiteral("1"));
    QVERIFY(d->flowOption(FlowControl::XonXoff)->isChecked());
    QCOMPARE(d->choice().flow, FlowControl::XonXoff);
    QVERIFY(d->echoOption(echo ? 1 : 0)->isChecked());
    QCOMPARE(d->choice().echo, echo);
}

void TestProperties::okWithoutChange() {
    Bench b(QStringLiteral("COM1"), true);
    b.session.properties().setEcho(false);
    const int opens = b.wire.openCount();
    b.session.properties().run();
    QCOMPARE(b.view.propertiesAsked, 1);
    QCOMPARE(b.terminal.lineSettings().toString(), QStringLiteral("57600,N,8,1"));
    QCOMPARE(int(b.terminal.flowControl()), 1);
    QCOMPARE(b.wire.settings().speed, 57600);
    QCOMPARE(b.wire.flowControl(), FlowControl::XonXoff);
    QCOMPARE(b.wire.openCount(), opens); // the same port: the line is left alone
    QVERIFY(b.terminal.isOpen());
    QCOMPARE(b.view.log, QStringList{"settings:57600,N,8,1"});
    QCOMPARE(b.saved(),
             (QStringList{"Settings=57600,N,8,1", "CommPort=COM1", "Handshaking=1", "Echo=False"}));
    QVERIFY(b.wire.sent().isEmpty());
    QVERIFY(b.prompter.messages.isEmpty());
}

void TestProperties::portChange_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("to");
    QTest::newRow("open line moves to COM2") << true << "COM1" << 1 << "COM2";
    QTest::newRow("closed line: only the name") << false << "COM1" << 1 << "COM2";
    QTest::newRow("COM12 to Com1, open") << true << "COM12" << 0 << "COM1";
    QTest::newRow("COM12 to Com1, closed") << false << "COM12" << 0 << "COM1";
}

void TestProperties::portChange() {
    QFETCH(bool, open);
    QFETCH(QString, from);
    QFETCH(int, item);
    QFETCH(QString, to);
    Bench b(from, open);
    const int opens = b.wire.openCount();
    const qint64 connectedSince = b.session.connectClock().startedAt().toMSecsSinceEpoch();
    b.act = [&](PropertiesDialog& d) {
        d.portList()->setCurrentIndex(item);
        d.okButton()->click();
    };
    b.session.properties().run();
    QCOMPARE(b.session.port().name(), to);
    QCOMPARE(b.terminal.isOpen(), open);
    QCOMPARE(b.wire.openCount(), opens + (open ? 1 : 0));
    QVERIFY(b.wire.sent().isEmpty()); // no carriage returns after reopening
    QVERIFY(b.prompter.messages.isEmpty());
    // An open line shows itself open on the new port once, never closed on the way; the
    // connect clock goes on.
    QCOMPARE(b.view.log.filter("connection:1").size(), open ? 1 : 0);
    QVERIFY(b.view.log.filter("connection:0").isEmpty());
    if (open) {
        QCOMPARE(b.view.panels.status, "Status: " + to);
        QVERIFY(b.session.connectClock().running());
        QCOMPARE(b.session.connectClock().startedAt().toMSecsSinceEpoch(), connectedSince);
    }
    QCOMPARE(b.saved().value(1), "CommPort=" + to);
}

void TestProperties::refusedPort() {
    Bench b(QStringLiteral("COM1"), true);
    b.wire.failOpen(QStringLiteral("no such device"));
    b.act = [](PropertiesDialog& d) {
        d.portList()->setCurrentIndex(4);
        d.okButton()->click();
    };
    b.session.properties().run();
    QCOMPARE(b.prompter.messages.size(), 1);
    QVERIFY2(b.prompter.messages[0].text.contains("no such device"),
             qPrintable(b.prompter.messages[0].text));
    QCOMPARE(b.prompter.messages[0].icon, Prompter::Icon::Warning);
    QVERIFY(!b.terminal.isOpen());
    // The window shows the line closed, not the connection it had.
    QCOMPARE(b.view.log.filter("connection:0").size(), 1);
    QVERIFY(!b.view.connected);
    QCOMPARE(b.view.panels.status, QStringLiteral("Status: "));
    QVERIFY(!b.session.connectClock().running());
    // The rest of OK still applies and saves.
    QCOMPARE(b.terminal.lineSettings().toString(), QStringLiteral("57600,N,8,1"));
    QCOMPARE(b.saved().value(1), QStringLiteral("CommPort=COM5"));
}

void TestProperties::choicesApplied() {
    Bench b(QStringLiteral("COM1"), false);
    b.session.properties().setEcho(false);
    b.act = [](PropertiesDialog& d) {
        d.speedList()->setCurrentText(QStringLiteral("9600"));
        d.parityList()->setCurrentText(QStringLiteral("Even"));
        d.dataBitsList()->setCurrentText(QStringLiteral("7"));
        d.stopBitsList()->setCurrentText(QStringLiteral("2"));
        d.flowOption(FlowControl::Rts)->click();
        d.echoOption(1)->click();
        QCOMPARE(d.choice().flow, FlowControl::Rts);
        QVERIFY(d.choice().echo);
        d.okButton()->click();
    };
    b.session.properties().run();
    QCOMPARE(b.terminal.lineSettings().toString(), QStringLiteral("9600,E,7,2"));
    QCOMPARE(int(b.terminal.flowControl()), 2);
    QVERIFY(b.session.properties().echo());
    QCOMPARE(b.saved(),
             (QStringList{"Settings=9600,E,7,2", "CommPort=COM1", "Handshaking=2", "Echo=True"}));
    // The echo choice comes back at the next opening; flow control does not.
    auto again = b.dialog();
    QVERIFY(again->echoOption(1)->isChecked());
    QVERIFY(again->flowOption(FlowControl::XonXoff)->isChecked());
}

void TestProperties::refusedCombination_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("stopBits");
    QTest::addColumn<QString>("named");
    QTest::newRow("4 data bits, line closed") << false << "4"
                                              << "1"
                                              << "4 data bits (57600,N,4,1)";
    QTest::newRow("1.5 stop bits with 8, line open")
        << true << "8"
        << "1.5"
        << "1.5 stop bits with 8 data bits (57600,N,8,1.5)";
    QTest::newRow("1.5 stop bits with 7, line closed")
        << false << "7"
        << "1.5"
        << "1.5 stop bits with 7 data bits (57600,N,7,1.5)";
}

// The line's own rule, at OK: the dialog stays open with the choice; cancelled, nothing of it
// is applied or stored, the port included.
void TestProperties::refusedCombination() {
    QFETCH(bool, open);
    QFETCH(QString, dataBits);
    QFETCH(QString, stopBits);
    QFETCH(QString, named);
    Bench b(QStringLiteral("COM1"), open);
    const int opens = b.wire.openCount();
    bool stayedOpen = false;
    b.act = [&](PropertiesDialog& d) {
        d.portList()->setCurrentIndex(2);
        d.dataBitsList()->setCurrentText(dataBits);
        d.stopBitsList()->setCurrentText(stopBits);
        d.echoOption(1)->click();
        d.flowOption(FlowControl::Rts)->click();
        d.okButton()->click();
        // Told while the user still has the choice in front of them, to correct or cancel.
        QCOMPARE(b.prompter.messages.size(), 1);
        stayedOpen = d.isVisible() && d.result() != QDialog::Accepted;
        const Choice kept = d.choice();
        QCOMPARE(kept.port, 3);
        QCOMPARE(kept.settings, QStringLiteral("57600,N,%1,%2").arg(dataBits, stopBits));
        QCOMPARE(kept.flow, FlowControl::Rts);
        QVERIFY(kept.echo);
        d.cancelButton()->click();
    };
    b.session.properties().run();
    QVERIFY(stayedOpen);
    QCOMPARE(b.prompter.messages.size(), 1);
    QVERIFY2(b.prompter.messages[0].text.contains(named), qPrintable(b.prompter.messages[0].text));
    QCOMPARE(b.prompter.messages[0].icon, Prompter::Icon::Warning);
    QCOMPARE(b.terminal.lineSettings().toString(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(int(b.terminal.flowControl()), 0);
    QCOMPARE(b.session.port().name(), QStringLiteral("COM1"));
    QCOMPARE(b.terminal.isOpen(), open);
    QCOMPARE(b.wire.openCount(), opens);
    QVERIFY(!b.session.properties().echo());
    QVERIFY(b.saved().isEmpty());
    QVERIFY(b.view.log.isEmpty());
}

void TestProperties::refusedDuringDownload_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<Prompter::Answer>("answer"); // to the question, when one is asked
    QTest::addColumn<bool>("opened");             // the dialog was shown and OK pressed
    QTest::addColumn<QString>("told");            // the first message, from its start
    QTest::addColumn<QByteArray>("answered");     // what went to the instrument after READ.DATA
    const QString running = QStringLiteral("The port properties cannot be changed while a "
                                           "download is running. Nothing was changed.");
    const QString waiting = QStringLiteral("A download is waiting for the instrument. Cancel it "
                                           "and open Properties?");
    QTest::newRow("receiving by hand: refused")
        << "by hand" << Prompter::Answer::Yes << false << running << QByteArray("C");
    // The instrument asked for the faster speed and the line went to it: the download runs.
    QTest::newRow("at speed: refused")
        << "at speed" << Prompter::Answer::Yes << false << running << QByteArray("YY\r");
    // READ.DATA went out and nothing came back: the user may give the download up, and the
    // instrument's question, when it comes, is declined.
    QTest::newRow("waiting, given up: Properties opens, the question declined")
        << "waiting" << Prompter::Answer::Yes << true << waiting << QByteArray("N");
    QTest::newRow("waiting, kept: nothing opens, the question answered")
        << "waiting" << Prompter::Answer::No << false << waiting << QByteArray("Y");
    // The instrument goes on while the question is open: by the time Yes comes back, the
    // download runs, and is not given up.
    QTest::newRow("began behind the question: refused after all")
        << "begins meanwhile" << Prompter::Answer::Yes << false << waiting << QByteArray("YY\rC");
    // The receive ended, and the instrument never said it went back: the line is the user's.
    QTest::newRow("received, no way back: Properties opens")
        << "received" << Prompter::Answer::Yes << true << QString()
        << QByteArray("YY\rC\x06\x15\x06");
}

// While the line is at the download's settings OK would store them for the next start, and a
// change would break the download: refused. A download that only waits for the instrument can be
// given up; the answer is looked at against the state as it is when it comes back.
void TestProperties::refusedDuringDownload() {
    QFETCH(QString, state);
    QFETCH(Prompter::Answer, answer);
    QFETCH(bool, opened);
    QFETCH(QString, told);
    QFETCH(QByteArray, answered);
    Bench b(QStringLiteral("COM1"), true);
    b.terminal.watchPrompts(ZorvProtocol::promptTexts()); // as Connect does
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("data.DATX"));
    const QByteArray data(1024, 'd');
    if (state == u"by hand") {
        b.terminal.switchLineSettings(QStringLiteral("115200,n,8,1"));
        b.terminal.receiveInto(target);
    } else { // Transfer Data
        b.prompter.files.enqueue(target);
        b.session.downloadActions().transferData();
        QCOMPARE(b.wire.sent(), QByteArray("READ.DATA\r"));
        b.wire.clearSent();
        if (state == u"at speed" || state == u"received") {
            b.wire.receive("\r\nSend 1024 bytes ? (Y/N)");
            b.wire.receive("Y\r\nGo to 115.2 kbaud? (Y/N)");
            b.wire.receive("Y\r\nEnter CR when ready");
        }
        if (state == u"received") {
            b.wire.receive("\r\nStart XMODEM 1K reception now.\r\n");
            b.wire.receive(xmodem_test::blocks(data, {1024}) + xmodem_test::EndOfTransfer);
            QVERIFY(!b.terminal.receiving());
            QCOMPARE(b.session.download().state(), Download::State::Received);
        }
    }
    if (state == u"begins meanwhile") {
        b.prompter.whileShown = [&](const ScriptedPrompter::Asked&) {
            b.wire.receive("\r\nSend 1024 bytes ? (Y/N)");
            b.wire.receive("Y\r\nGo to 115.2 kbaud? (Y/N)");
            b.wire.receive("Y\r\nEnter CR when ready");
            b.wire.receive("\r\nStart XMODEM 1K reception now.\r\n");
            b.prompter.whileShown = nullptr;
        };
    }
    const QString before = b.terminal.lineSettings().toString();
    b.prompter.answers.enqueue(answer);
    b.session.properties().run();
    if (state == u"waiting") // the instrument's question comes after all
        b.wire.receive("\r\nSend 1024 bytes ? (Y/N)");
    QTRY_COMPARE(b.wire.sent(), answered);

    QCOMPARE(b.view.propertiesAsked, opened ? 1 : 0);
    if (told.isEmpty()) {
        QVERIFY2(b.prompter.messages.isEmpty(), qPrintable(b.prompter.texts().join('\n')));
    } else {
        QVERIFY(!b.prompter.messages.isEmpty());
        QCOMPARE(b.prompter.messages[0].text, told);
        const bool asked = told == QStringLiteral("A download is waiting for the instrument. "
                                                  "Cancel it and open Properties?");
        QCOMPARE(b.prompter.messages[0].icon,
                 asked ? Prompter::Icon::Question : Prompter::Icon::Warning);
        // Yes gives something up: Enter answers No.
        QCOMPARE(b.prompter.messages[0].buttons,
                 asked ? Prompter::Buttons::YesNoDefaultNo : Prompter::Buttons::Ok);
        QCOMPARE(b.prompter.messages.size(), state == u"begins meanwhile" ? 2 : 1);
        if (state == u"begins meanwhile")
            QVERIFY(b.prompter.messages[1].text.startsWith(QStringLiteral("The port properties "
                                                                          "cannot be changed")));
    }
    QCOMPARE(b.terminal.receiving(), state == u"by hand" || state == u"begins meanwhile");
    if (opened) { // the dialog's OK applied and stored what it showed, and the download is over
        QVERIFY(!b.saved().isEmpty());
        QVERIFY(!b.session.download().armed());
    } else {
        // Nothing of Properties applied: the line is as the download left it.
        QCOMPARE(b.terminal.lineSettings().toString(),
                 state == u"begins meanwhile" ? QStringLiteral("115200,n,8,1") : before);
        QVERIFY(b.saved().isEmpty());
        QCOMPARE(b.session.download().armed(), state != u"by hand");
    }
    b.terminal.cancelReceive();
}

void TestProperties::cancelAndKeys() {
    Bench b(QStringLiteral("COM1"), true);
    b.session.properties().setEcho(false);
    b.act = [](PropertiesDialog& d) {
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.echoOption(1)->click();
        d.portList()->setCurrentIndex(3);
        QTest::keyClick(&d, Qt::Key_Escape); // answers nothing
        QVERIFY(d.isVisible());
        d.cancelButton()->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
    };
    b.session.properties().run();
    QCOMPARE(b.terminal.lineSettings().toString(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(b.session.port().name(), QStringLiteral("COM1"));
    QVERIFY(!b.session.properties().echo());
    QVERIFY(b.saved().isEmpty() && b.view.log.isEmpty());

    b.act = [](PropertiesDialog& d) {
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClick(d.speedList(), Qt::Key_Return); // Enter presses OK
        QCOMPARE(d.result(), int(QDialog::Accepted));
    };
    b.session.properties().run();
    QCOMPARE(b.terminal.lineSettings().toString(), QStringLiteral("57600,N,8,1"));
}

void TestProperties::savedInTheStore() {
    Bench b(QStringLiteral("COM1"), false);
    b.session.properties().setEcho(true);
    b.session.properties().run();
    auto store = storedSettings();
    QCOMPARE(store->value("Properties/Settings").toString(), QStringLiteral("57600,N,8,1"));
    QCOMPARE(store->value("Properties/CommPort").toString(), QStringLiteral("COM1"));
    QCOMPARE(store->value("Properties/Handshaking").toString(), QStringLiteral("1"));
    QCOMPARE(store->value("Properties/Echo").toString(), QStringLiteral("True"));
}

void TestProperties::window() {
    Bench b(QStringLiteral("COM1"), false);
    auto d = b.dialog();
    d->show();
    QCOMPARE(d->windowTitle(), QStringLiteral("CommPort Properties"));
    QCOMPARE(d->size(), QSize(401, 336)); // 6012 by 4260 units at 96 dpi, device and reconnect rows
    QCOMPARE(d->tabs()->count(), 1);
    QCOMPARE(d->tabs()->tabText(0), QStringLiteral("Properties"));
    QVERIFY(!d->windowIcon().isNull());
    QVERIFY(d->okButton()->isDefault());
    QVERIFY(!(d->windowFlags() & Qt::WindowMinMaxButtonsHint));
    for (QComboBox* list :
         {d->portList(), d->speedList(), d->dataBitsList(), d->parityList(), d->stopBitsList()})
        QVERIFY(!list->isEditable());
    // Everything keeps its design name.
    for (const char* name : {"frmProperties", "tabSettings", "fraSettings", "cboPort", "cboSpeed",
                             "cboDataBits", "cboParity", "cboStopBits", "optEcho1", "optFlow3",
                             "cmdOK", "cmdCancel", "cboDevice", "chkReconnect", "lblLineNow"})
        QVERIFY2(d->objectName() == QLatin1String(name) ||
                     d->findChild<QObject*>(QLatin1String(name)),
                 name);
}

void TestProperties::deviceRow() {
    Bench b(QStringLiteral("COM1"), false);
    auto d = b.dialog();
    // The devices found, with their descriptions; the selected port's device shown.
    QCOMPARE(d->deviceList()->count(), 2);
    QCOMPARE(d->deviceList()->itemText(0), QStringLiteral("/dev/ttyACM0 \u2014 USB Serial"));
    QCOMPARE(d->deviceList()->itemText(1), QStringLiteral("/dev/ttyS0"));
    QVERIFY(d->deviceList()->isEditable());
    QCOMPARE(d->deviceList()->currentText(), QStringLiteral("/dev/ttyUSB0"));
    d->portList()->setCurrentIndex(2);
    QCOMPARE(d->deviceList()->currentText(), QStringLiteral("/dev/ttyUSB2"));
    QCOMPARE(d->choice().device, QStringLiteral("/dev/ttyUSB2"));
    d->deviceList()->setCurrentIndex(0); // one found: its path, not its description
    QCOMPARE(d->choice().device, QStringLiteral("/dev/ttyACM0"));
    d->deviceList()->setEditText(QStringLiteral(" /dev/serial/by-id/usb-FTDI-if00 "));
    QCOMPARE(d->choice().device, QStringLiteral("/dev/serial/by-id/usb-FTDI-if00"));
    QCOMPARE(d->choice().port, 3);
}

void TestProperties::deviceChange_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("portItem");   // the port chosen, from 0
    QTest::addColumn<QString>("device"); // typed; "" keeps what the port stands for
    QTest::addColumn<QString>("storedCom1");
    QTest::addColumn<QString>("storedCom2");
    QTest::addColumn<int>("reopened");
    QTest::newRow("open line moves to the device chosen") << true << 0 << "/dev/ttyACM0"
                                                          << "/dev/ttyACM0"
                                                          << "" << 1;
    QTest::newRow("closed line: only stored") << false << 0 << "/dev/ttyACM0"
                                              << "/dev/ttyACM0"
                                              << "" << 0;
    QTest::newRow("the same device: nothing stored, nothing reopened") << true << 0 << ""
                                                                       << ""
                                                                       << "" << 0;
    QTest::newRow("a port behind a device server") << true << 0 << "rfc2217://192.168.1.20:4001"
                                                   << "rfc2217://192.168.1.20:4001"
                                                   << "" << 1;
    QTest::newRow("another port and its device") << true << 1 << "/dev/rfcomm0"
                                                 << ""
                                                 << "/dev/rfcomm0" << 1;
}

void TestProperties::deviceChange() {
    QFETCH(bool, open);
    QFETCH(int, portItem);
    QFETCH(QString, device);
    QFETCH(int, reopened);
    Bench b(QStringLiteral("COM1"), open);
    const int opens = b.wire.openCount();
    b.act = [&](PropertiesDialog& d) {
        d.portList()->setCurrentIndex(portItem);
        if (!device.isEmpty())
            d.deviceList()->setEditText(device);
        d.okButton()->click();
    };
    b.session.properties().run();
    QCOMPARE(b.shown.devices.size(), 2); // the devices found were offered
    QCOMPARE(b.shown.portDevices.value(0), QStringLiteral("/dev/ttyUSB0"));
    const PortName::PortMap stored = AppSettings::loadPorts();
    QTEST(stored.value(1), "storedCom1");
    QTEST(stored.value(2), "storedCom2");
    QCOMPARE(b.wire.openCount(), opens + reopened);
    QCOMPARE(b.terminal.isOpen(), open);
    if (reopened)
        QCOMPARE(b.wire.device(), device);
    QVERIFY(b.view.log.filter("connection:0").isEmpty());
    QVERIFY(b.prompter.messages.isEmpty());
}

// A device server's address that is not HOST:PORT is refused at OK, not at the next Connect;
// the user corrects it in the dialog, still open, and OK applies it.
void TestProperties::refusedAddress() {
    Bench b(QStringLiteral("COM1"), true);
    const int opens = b.wire.openCount();
    const QString refused = QStringLiteral(
        "The device rfc2217://192.168.1.20 cannot be used: the address has no port; write it as "
        "rfc2217://HOST:PORT, for example rfc2217://192.168.1.20:4001. Nothing was changed: "
        "correct the device.");
    b.act = [&](PropertiesDialog& d) {
        d.deviceList()->setEditText(QStringLiteral("rfc2217://192.168.1.20"));
        d.okButton()->click();
        QCOMPARE(b.prompter.texts(), QStringList{refused});
        QCOMPARE(b.prompter.messages[0].icon, Prompter::Icon::Warning);
        QVERIFY(d.isVisible());
        QCOMPARE(d.deviceList()->currentText(), QStringLiteral("rfc2217://192.168.1.20"));
        // Nothing of the refused choice was applied while the dialog is open.
        QVERIFY(AppSettings::loadPorts().isEmpty());
        QVERIFY(Bench::saved().isEmpty());
        QCOMPARE(b.wire.openCount(), opens);
        d.deviceList()->setEditText(QStringLiteral("rfc2217://192.168.1.20:4001"));
        d.okButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    };
    b.session.properties().run();
    QCOMPARE(b.prompter.texts(), QStringList{refused}); // once
    QCOMPARE(AppSettings::loadPorts().value(1), QStringLiteral("rfc2217://192.168.1.20:4001"));
    QCOMPARE(b.wire.openCount(), opens + 1);
    QCOMPARE(b.wire.device(), QStringLiteral("rfc2217://192.168.1.20:4001"));
}

// A view that answers without the dialog may bring a choice the dialog would have refused:
// it is refused all the same, and nothing of it is applied or stored.
void TestProperties::refusedWithoutTheDialog() {
    Bench b(QStringLiteral("COM1"), true);
    b.view.properties = [](const PortPropertiesStart&) {
        return Choice{2, QStringLiteral("57600,N,4,1"), FlowControl::Rts, true, {}, true};
    };
    b.session.properties().run();
    QCOMPARE(b.prompter.texts(),
             QStringList{QStringLiteral("The serial line cannot take 4 data bits (57600,N,4,1). "
                                        "Nothing was changed: choose other settings.")});
    QCOMPARE(b.session.port().name(), QStringLiteral("COM1"));
    QCOMPARE(b.terminal.lineSettings().toString(), QStringLiteral("9600,n,8,1"));
    QVERIFY(b.saved().isEmpty());
}

void TestProperties::lineNow_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("flow");
    QTest::addColumn<QString>("shown");
    QTest::newRow("open, as a download leaves it")
        << true << "9600,n,8,1" << 0 << "The line now: 9600,N,8,1, no flow control";
    QTest::newRow("open, both flow controls")
        << true << "19200,e,7,2" << 3 << "The line now: 19200,E,7,2, Xon/RTS flow control";
    QTest::newRow("closed") << false << "9600,n,8,1" << 0
                            << "The line is closed: it opens at 9600,N,8,1, no flow control";
}

// The line's own settings beside the presets, so that the user sees what OK changes; the
// presets stay.
void TestProperties::lineNow() {
    QFETCH(bool, open);
    QFETCH(QString, settings);
    QFETCH(int, flow);
    Bench b(QStringLiteral("COM1"), open);
    b.terminal.switchLineSettings(settings);
    b.terminal.switchFlowControl(FlowControl(flow));
    QString shown;
    b.act = [&](PropertiesDialog& d) {
        shown = d.lineNowLabel()->accessibleName();
        // Shown with the flow control's words held together when it wraps.
        QCOMPARE(d.lineNowLabel()->text().replace(QChar::Nbsp, u' ').remove(QChar(0x2060)), shown);
        QCOMPARE(d.speedList()->currentText(), QStringLiteral("57600"));
        QVERIFY(d.flowOption(FlowControl::XonXoff)->isChecked());
        d.cancelButton()->click();
    };
    b.session.properties().run();
    QTEST(shown, "shown");
}

void TestProperties::reconnectChoice_data() {
    QTest::addColumn<QString>("stored"); // Properties/Reconnect before the start
    QTest::addColumn<bool>("shown");     // the check box as the dialog opens
    QTest::addColumn<bool>("click");
    QTest::newRow("on when never stored, turned off") << "" << true << true;
    QTest::newRow("stored off, turned on") << "False" << false << true;
    QTest::newRow("stored on, kept") << "True" << true << false;
}

// "Reconnect when the device returns": shown as stored (on when never stored), applied to the
// session and stored at OK.
void TestProperties::reconnectChoice() {
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    QFETCH(bool, click);
    if (!stored.isEmpty())
        storedSettings()->setValue("Properties/Reconnect", stored);
    Bench b(QStringLiteral("COM1"), false);
    QCOMPARE(b.session.reconnection().enabled(), shown);
    bool checked = !shown;
    b.act = [&](PropertiesDialog& d) {
        checked = d.reconnectBox()->isChecked();
        if (click)
            d.reconnectBox()->click();
        d.okButton()->click();
    };
    b.session.properties().run();
    QCOMPARE(checked, shown);
    const bool chosen = shown != click;
    QCOMPARE(b.session.reconnection().enabled(), chosen);
    QCOMPARE(storedSettings()->value("Properties/Reconnect").toString(),
             chosen ? QStringLiteral("True") : QStringLiteral("False"));
}

QTEST_MAIN(TestProperties)
#include "tst_properties.moc"
