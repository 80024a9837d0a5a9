/*
 * Drives the session window through its fixture to check that its menu item, toolbar button and
 * panel button open the Properties and deployment dialogs, and what the session, panels and store
 * show after each. `whenModal` polls for the dialog from a timer, because opening it blocks in the
 * dialog's own event loop. `initTestCase` points the settings store at a temporary folder. `init`
 * then clears the store and builds a fresh fixture for every test. `open` connects the line and
 * clears what connecting left behind, so each check sees only the action under test.
 */
#include "AppSettings.h"
#include "CommandPanel.h"
#include "DeploymentDialog.h"
#include "FakeClock.h"
#include "MemoryWire.h"
#include "PropertiesDialog.h"
#include "ScriptedPrompter.h"
#include "SessionStatusBar.h"
#include "SessionToolBar.h"
#include "SessionWindow.h"
#include "StoredSettings.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
// Runs `act` on the first modal dialog of type T that comes up while `open` runs.
template <typename T>
bool whenModal(const std::function<void()>& open, const std::function<void(T&)>& act) {
    // Keeps `act` to one call, since the timer keeps firing while the dialog is still up.
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()); d && !seen) {
            seen = true;
            act(*d);
        }
    });
    // Started before `open()`, which does not return until the dialog closes; the timeouts are
    // delivered inside the dialog's loop.
    poll.start(20);
    open();
    // False when no dialog of type T became the active modal widget before `open` returned.
    return seen;
}
} // namespace

// The session window's menu item, toolbar button and panel button open the dialogs.
class TestDialogsWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void propertiesFromMenuAndToolbar_data();
    void propertiesFromMenuAndToolbar();
    void refusedPortShowsClosedWindow();
    void configureFromPanel();

private:
    void open();
    QString panel(const QString& key) const { return f->panel(key); }

    QTemporaryDir config;
    std::unique_ptr<WindowFixture> f;
};

void TestDialogsWindow::initTestCase() {
    QVERIFY(config.isValid());
    // Set before the first use of the store, so the settings are written in the temporary folder.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}

void TestDialogsWindow::init() {
    // Cleared before the fixture exists, so `load()` starts from an empty store.
    storedSettings()->clear();
    f = std::make_unique<WindowFixture>();
    f->window.load();
}

void TestDialogsWindow::cleanup() {
    f.reset();
}

void TestDialogsWindow::open() {
    f->session.toggleConnection();
    // Aborts only this helper on failure; the calling test goes on to its own checks.
    QVERIFY(f->session.terminal().isOpen());
    // Clears what connecting sent and told, so later checks see only the dialog's effects.
    f->wire.clearSent();
    f->prompter.messages.clear();
}

void TestDialogsWindow::propertiesFromMenuAndToolbar_data() {
    QTest::addColumn<bool>("toolbar");
    QTest::newRow("menu item") << false;
    QTest::newRow("toolbar button") << true;
}

void TestDialogsWindow::propertiesFromMenuAndToolbar() {
    QFETCH(bool, toolbar);
    open();
    const bool shown = whenModal<PropertiesDialog>(
        [&] {
            if (toolbar)
                f->action(QStringLiteral("Properties"))->trigger();
            else
                f->action(QStringLiteral("mnuProperties"))->trigger();
        },
        [](PropertiesDialog& d) {
            // Items count from 0: item 1 is the second port, COM2, checked below.
            d.portList()->setCurrentIndex(1);
            d.okButton()->click();
        });
    QVERIFY(shown);
    QCOMPARE(f->session.port().name(), QStringLiteral("COM2"));
    QVERIFY(f->session.terminal().isOpen());
    QVERIFY(f->action(QStringLiteral("mnuOpen"))->isChecked());
    QCOMPARE(panel(QStringLiteral("Settings")), QStringLiteral("Settings: 57600,N,8,1"));
    QCOMPARE(storedSettings()->value("Properties/CommPort").toString(), QStringLiteral("COM2"));
    // Moving an open line to another port sends nothing to the instrument.
    QVERIFY(f->wire.sent().isEmpty());
}

void TestDialogsWindow::refusedPortShowsClosedWindow() {
    open();
    // Every later open of the line fails with this text, so the port chosen below is refused.
    f->wire.failOpen(QStringLiteral("no such device"));
    QVERIFY(
        whenModal<PropertiesDialog>([&] { f->action(QStringLiteral("mnuProperties"))->trigger(); },
                                    [](PropertiesDialog& d) {
                                        d.portList()->setCurrentIndex(6);
                                        d.okButton()->click();
                                    }));
    QCOMPARE(f->prompter.messages.size(), 1);
    QVERIFY(f->prompter.messages[0].text.contains(QStringLiteral("no such device")));
    QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Warning);
    QVERIFY(!f->session.terminal().isOpen());
    QVERIFY(!f->action(QStringLiteral("mnuOpen"))->isChecked());
    QCOMPARE(panel(QStringLiteral("Status")), QStringLiteral("Status: "));
    // The connect clock's timer stops along with the closed line.
    QVERIFY(!f->session.connectClock().timer().isActive());
}

void TestDialogsWindow::configureFromPanel() {
    QPushButton* button = f->button(QStringLiteral("cmdConfigZORV"));
    button->click(); // line closed: the guard only
    QCOMPARE(f->prompter.texts(),
             QStringList{QStringLiteral(
                 "These options are not available until a Terminal session is Connected")});
    QVERIFY(f->wire.sent().isEmpty());

    open();
    // The instrument's reply comes 450 ms after the click, while the deployment dialog is being
    // prepared; its serial field reads "345" from it, with the trailing spaces dropped.
    f->wire.receiveLater(450, "NEPH.SN 345  \r\n>");
    QString serial;
    QVERIFY(whenModal<DeploymentDialog>([&] { button->click(); },
                                        [&](DeploymentDialog& d) {
                                            serial = d.serialBox()->text();
                                            d.cancelButton()->click();
                                        }));
    QCOMPARE(serial, QStringLiteral("345"));
    // Only the serial number query goes out, ended by a carriage return.
    QCOMPARE(f->wire.sent(), QByteArray("NEPH.SN\r"));
}

QTEST_MAIN(TestDialogsWindow)
#include "tst_dialogs_window.moc"
