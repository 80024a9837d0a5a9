/*
 * Tests for the port properties dialog, driven through Qt Test against a TerminalControl whose
 * lines come from an in-memory MemoryWire, with a scripted prompter and a recorder standing in for
 * the session window. Each test builds a Bench that leaves the line at 9600,n,8,1 without flow
 * control, opens a dialog over the Bench's control, view and prompter, then changes lists, clicks
 * buttons or sends keys. Results are read back from the control, from the wire's open count and
 * sent bytes, from the recorded view calls and from the key=value list the dialog's saveSetting
 * hook fills. initTestCase redirects XDG_CONFIG_HOME to a temporary folder before any store use,
 * and module1().EchoSetting is global state that several tests set before opening a dialog.
 */
#include "AppSettings.h"
#include "MemoryWire.h"
#include "Module1.h"
#include "PropertiesDialog.h"
#include "ScriptedPrompter.h"
#include "SessionView.h"
#include "StoredSettings.h"
#include "TerminalControl.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Records what the dialog changes on the session window.
struct ViewRecorder : SessionView {
    // Each override appends a "kind:value" string, so tests can compare the exact sequence of
    // window updates; bools are formatted by arg as 0 or 1, giving entries such as "menus:1".
    QStringList calls;
    void setStatusPanel(const QString& t) override { calls << "status:" + t; }
    void setSettingsPanel(const QString& t) override { calls << "settings:" + t; }
    void setConnectTimePanel(const QString& t) override { calls << "time:" + t; }
    void setConnectMenus(bool open) override { calls << QStringLiteral("menus:%1").arg(open); }
    void setIndicator(bool c) override { calls << QStringLiteral("indicator:%1").arg(c); }
    // Only the fact of the call is recorded; its arguments are dropped.
    void setCaptureState(bool, const QString&) override { calls << "capture"; }
    void showWakeWindow() override { calls << "wake"; }
};

// Members are built in declaration order, so wire exists before comm's initializer calls
// wire.factory().
struct Bench {
    MemoryWire wire;
    // No parent widget; every line the control opens comes from the wire's factory.
    TerminalControl comm{nullptr, wire.factory()};
    ScriptedPrompter prompter;
    ViewRecorder view;
    QStringList saved; // "key=value" in the order written

    // The line as a download leaves it: 9600 baud without flow control.
    Bench(const QString& port, bool open) {
        // The port is set before any opening, so setLineOpen below opens this port.
        comm.setCommPort(port);
        comm.setSettings(QStringLiteral("9600,n,8,1"));
        comm.setHandshaking(0);
        if (open)
            comm.setLineOpen(true);
        // Drops whatever setup wrote, so a test sees only bytes the dialog causes.
        wire.clearSent();
    }
    // Each call builds a new dialog over the same control, view and prompter, so a second dialog
    // shows what the first one left behind.
    std::unique_ptr<PropertiesDialog> dialog() {
        auto d = std::make_unique<PropertiesDialog>(comm, view, prompter);
        // The hook captures this, so the Bench must outlive the dialog; tests declare the Bench
        // first, so it is destroyed last. Without the hook, as in savedInTheStore, the values land
        // in the stored settings instead.
        d->saveSetting = [this](const QString& key, const QString& value) {
            saved << key + u'=' + value;
        };
        return d;
    }
};
} // namespace

// The port properties dialog, against an in-memory line.
class TestProperties : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void presets_data();
    void presets();
    void okWithoutChange();
    void portChange_data();
    void portChange();
    void refusedPort();
    void choicesApplied();
    void cancelAndKeys();
    void savedInTheStore();
    void window();

private:
    QTemporaryDir m_config;
};

void TestProperties::initTestCase() {
    // Before the first use of the store: the store's folder is fixed from then on.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

// portItem is the zero-based list index expected for the port, e.g. COM12 gives 11; the mixed-case
// "Com3" row expects item 2, so case does not matter when the dialog matches the port.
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
    module1().EchoSetting = echo;
    auto d = b.dialog();
    // Sixteen ports are offered, Com1 through Com16.
    QCOMPARE(d->cboPort->count(), 16);
    QCOMPARE(d->cboPort->currentIndex(), portItem);
    // The item text is "Com" plus index + 1, whatever case the port was written in: index 11 reads
    // "Com12".
    QCOMPARE(d->cboPort->currentText(), QStringLiteral("Com%1").arg(portItem + 1));
    // Never the line's own 9600 without flow control.
    QCOMPARE(d->cboSpeed->currentText(), QStringLiteral("57600"));
    QCOMPARE(d->cboParity->currentText(), QStringLiteral("None"));
    QCOMPARE(d->cboDataBits->currentText(), QStringLiteral("8"));
    QCOMPARE(d->cboStopBits->currentText(), QStringLiteral("1"));
    // Flow option 1 is preselected and FlowChoice mirrors it.
    QVERIFY(d->optFlow[1]->isChecked());
    QCOMPARE(d->FlowChoice, qint16(1));
    // Echo on is radio 1, echo off radio 0.
    QVERIFY(d->optEcho[echo ? 1 : 0]->isChecked());
    QCOMPARE(d->EchoChoice, echo);
}

void TestProperties::okWithoutChange() {
    Bench b(QStringLiteral("COM1"), true);
    module1().EchoSetting = false;
    auto d = b.dialog();
    // Taken after the dialog is built, so any reopen caused by OK shows up as a higher count.
    const int opens = b.wire.openCount();
    d->cmdOK->click();
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // OK writes the preset with an upper-case N, although the Bench set a lower-case "n".
    QCOMPARE(b.comm.settings(), QStringLiteral("57600,N,8,1"));
    QCOMPARE(b.comm.handshaking(), 1);
    QCOMPARE(b.wire.settings().speed, 57600);
    // Handshaking value 1 reaches the open line as XonXoff.
    QCOMPARE(b.wire.handshaking(), Handshaking::XonXoff);
    QCOMPARE(b.wire.openCount(), opens); // the same port: the line is left alone
    QVERIFY(b.comm.lineOpen());
    // With the port unchanged, only the Settings panel is rewritten: no menu, indicator or status
    // updates.
    QCOMPARE(b.view.calls, QStringList{"settings:Settings: 57600,N,8,1"});
    // Saves come in a fixed order, Settings, CommPort, Handshaking, Echo, with echo written as
    // "False" or "True".
    QCOMPARE(b.saved,
             (QStringList{"Settings=57600,N,8,1", "CommPort=COM1", "Handshaking=1", "Echo=False"}));
    QVERIFY(b.wire.sent().isEmpty());
    QVERIFY(b.prompter.messages.isEmpty());
}

// item is the list index chosen in the dialog and to is the port name the control should end up
// with, in upper case even though the list shows "Com".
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
    auto d = b.dialog();
    const int opens = b.wire.openCount();
    // Index 1 is Com2 and index 0 is Com1.
    d->cboPort->setCurrentIndex(item);
    d->cmdOK->click();
    QCOMPARE(b.comm.commPort(), to);
    QCOMPARE(b.comm.lineOpen(), open);
    // Only an open line is reopened on the new port, adding one open; a closed line just takes the
    // new name.
    QCOMPARE(b.wire.openCount(), opens + (open ? 1 : 0));
    QVERIFY(b.wire.sent().isEmpty()); // no carriage returns after reopening
    QVERIFY(b.prompter.messages.isEmpty());
    // The menus are set to connected only when the line was open, and they are never set to
    // disconnected during the move.
    QCOMPARE(b.view.calls.contains("menus:1"), open);
    QVERIFY(!b.view.calls.contains("menus:0"));
    // Entry 1 is CommPort, following the save order Settings, CommPort, Handshaking, Echo.
    QCOMPARE(b.saved.value(1), "CommPort=" + to);
}

void TestProperties::refusedPort() {
    Bench b(QStringLiteral("COM1"), true);
    auto d = b.dialog();
    // Set before OK so that reopening on the new port fails with this reason.
    b.wire.failOpen(QStringLiteral("no such device"));
    // Index 4 is Com5.
    d->cboPort->setCurrentIndex(4);
    d->cmdOK->click();
    // One warning box, carrying the wire's reason text.
    QCOMPARE(b.prompter.messages.size(), 1);
    QVERIFY2(b.prompter.messages[0].text.contains("no such device"),
             qPrintable(b.prompter.messages[0].text));
    QCOMPARE(b.prompter.messages[0].icon, Prompter::Icon::Warning);
    // After the failure the line stays closed; it is not reopened on COM1.
    QVERIFY(!b.comm.lineOpen());
    // The window shows the line closed, not the connection it had.
    QVERIFY(b.view.calls.contains("menus:0"));
    QVERIFY(b.view.calls.contains("indicator:0"));
    QVERIFY(b.view.calls.contains("status:Status: "));
    // The rest of OK still applies and saves.
    QCOMPARE(b.comm.settings(), QStringLiteral("57600,N,8,1"));
    // The chosen port is saved even though it could not be opened.
    QCOMPARE(b.saved.value(1), QStringLiteral("CommPort=COM5"));
}

void TestProperties::choicesApplied() {
    Bench b(QStringLiteral("COM1"), false);
    module1().EchoSetting = false;
    auto d = b.dialog();
    // setCurrentText selects matching items, since the lists are not editable.
    d->cboSpeed->setCurrentText(QStringLiteral("9600"));
    d->cboParity->setCurrentText(QStringLiteral("Even"));
    d->cboDataBits->setCurrentText(QStringLiteral("7"));
    d->cboStopBits->setCurrentText(QStringLiteral("1.5"));
    d->optFlow[2]->click();
    d->optEcho[1]->click();
    QCOMPARE(d->FlowChoice, qint16(2));
    QVERIFY(d->EchoChoice);
    d->cmdOK->click();
    // "Even" parity is written as the letter E: 9600,E,7,1.5.
    QCOMPARE(b.comm.settings(), QStringLiteral("9600,E,7,1.5"));
    QCOMPARE(b.comm.handshaking(), 2);
    // The echo choice is stored in the shared module1() state, which the next dialog reads back.
    QVERIFY(module1().EchoSetting);
    QCOMPARE(b.saved,
             (QStringList{"Settings=9600,E,7,1.5", "CommPort=COM1", "Handshaking=2", "Echo=True"}));
    // The echo choice comes back at the next opening; flow control does not.
    auto again = b.dialog();
    QVERIFY(again->optEcho[1]->isChecked());
    QVERIFY(again->optFlow[1]->isChecked());
}

void TestProperties::cancelAndKeys() {
    Bench b(QStringLiteral("COM1"), true);
    module1().EchoSetting = false;
    auto d = b.dialog();
    // Shown and exposed so the key events below reach a visible window.
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    d->optEcho[1]->click();
    d->cboPort->setCurrentIndex(3);
    QTest::keyClick(d.get(), Qt::Key_Escape); // answers nothing
    QVERIFY(d->isVisible());
    // Cancel rejects and applies nothing: the settings keep the Bench's lower-case text, the port
    // stays COM1, echo stays off, and neither saves nor view calls happen.
    d->cmdCancel->click();
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(b.comm.settings(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(b.comm.commPort(), QStringLiteral("COM1"));
    QVERIFY(!module1().EchoSetting);
    QVERIFY(b.saved.isEmpty() && b.view.calls.isEmpty());

    auto e = b.dialog();
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.get()));
    // The key goes to the speed list, yet the dialog is accepted because OK is the default button.
    QTest::keyClick(e->cboSpeed, Qt::Key_Return); // Enter presses OK
    QCOMPARE(e->result(), int(QDialog::Accepted));
    QCOMPARE(b.comm.settings(), QStringLiteral("57600,N,8,1"));
}

void TestProperties::savedInTheStore() {
    Bench b(QStringLiteral("COM1"), false);
    module1().EchoSetting = true;
    // Built without the Bench's hook, so OK writes to the stored settings in the temporary XDG
    // folder.
    PropertiesDialog d(b.comm, b.view, b.prompter);
    d.cmdOK->click();
    auto store = storedSettings();
    // Values sit in the "Properties" group; handshaking reads back as "1" and echo as "True".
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
    QCOMPARE(d->size(), QSize(401, 284)); // 6012 by 4260 units at 96 dpi
    QCOMPARE(d->tabSettings->count(), 1);
    QCOMPARE(d->tabSettings->tabText(0), QStringLiteral("Properties"));
    QVERIFY(!d->windowIcon().isNull());
    QVERIFY(d->cmdOK->isDefault());
    // The window has no minimize or maximize buttons.
    QVERIFY(!(d->windowFlags() & Qt::WindowMinMaxButtonsHint));
    // No list is editable, so only offered items can be chosen.
    for (QComboBox* list : {d->cboPort, d->cboSpeed, d->cboDataBits, d->cboParity, d->cboStopBits})
        QVERIFY(!list->isEditable());
}

QTEST_MAIN(TestProperties)
#include "tst_properties.moc"
