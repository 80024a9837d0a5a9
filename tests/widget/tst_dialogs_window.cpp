/*
 * Tests that the session window's menu item, toolbar button and command panel button open the
 * Properties and deployment dialogs and apply their results. Each test gets a new window on a new
 * in-memory wire, a scripted prompter and a fake clock, with stored settings and module1() reset.
 * Modal dialogs are driven through whenModal, a timer that finds the active modal dialog while the
 * call that opened it is still blocked. The tests then check the line, the menu check mark, the
 * status bar panels and the stored settings.
 */
#include "AppSettings.h"
#include "CommandPanel.h"
#include "DeploymentDialog.h"
#include "FakeClock.h"
#include "MemoryWire.h"
#include "Module1.h"
#include "PropertiesDialog.h"
#include "ScriptedPrompter.h"
#include "SessionStatusBar.h"
#include "SessionToolBar.h"
#include "SessionWindow.h"
#include "StoredSettings.h"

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
    // seen makes act run only once, for the first matching dialog, even though the timer keeps
    // firing.
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()); d && !seen) {
            seen = true;
            act(*d);
        }
    });
    poll.start(20);
    // open is expected to block in the dialog's modal loop; act must close the dialog for open to
    // return, and the result says whether the dialog was ever seen.
    open();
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
    QString panel(const QString& key) const { return window->statusBarPanels()->panelText(key); }

    QTemporaryDir config;
    std::unique_ptr<MemoryWire> wire;
    ScriptedPrompter prompter;
    FakeClock clock;
    std::unique_ptr<SessionWindow> window;
};

void TestDialogsWindow::initTestCase() {
    // Pointing XDG_CONFIG_HOME at the temporary directory before any settings are read keeps
    // QSettings files out of the user's own configuration.
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}

// Every test starts from empty stored settings, a default Module1, a new prompter, wire and
// window, then runs the window's load step.
void TestDialogsWindow::init() {
    storedSettings()->clear();
    module1() = Module1{};
    prompter = ScriptedPrompter{};
    wire = std::make_unique<MemoryWire>();
    window = std::make_unique<SessionWindow>(&prompter, &clock, wire->factory());
    // The program ender is made a no-op so nothing the window does can end the test run.
    window->setProgramEnder([] {});
    window->Form_Load();
}

// The window is destroyed first, while the wire its terminal was built on still exists.
void TestDialogsWindow::cleanup() {
    window.reset();
    wire.reset();
}

// The line is opened through the menu toggle; sent bytes and messages are then cleared so each
// test only sees what follows.
void TestDialogsWindow::open() {
    window->mnuOpen_Click();
    QVERIFY(window->comm().lineOpen());
    wire->clearSent();
    prompter.messages.clear();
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
                window->toolBar()->button(QStringLiteral("Properties"))->trigger();
            else
                window->menuItem(QStringLiteral("mnuProperties"))->trigger();
        },
        [](PropertiesDialog& d) {
            // Index 1 in the port list is the one the test expects to read back as COM2.
            d.cboPort->setCurrentIndex(1);
            d.cmdOK->click();
        });
    QVERIFY(shown);
    // Applying the dialog switches the port, reopens the line, keeps the Open item checked,
    // updates the settings panel and stores the port, and writes nothing on the line.
    QCOMPARE(window->comm().commPort(), QStringLiteral("COM2"));
    QVERIFY(window->comm().lineOpen());
    QVERIFY(window->menuItem(QStringLiteral("mnuOpen"))->isChecked());
    QCOMPARE(panel(QStringLiteral("Settings")), QStringLiteral("Settings: 57600,N,8,1"));
    QCOMPARE(storedSettings()->value("Properties/CommPort").toString(), QStringLiteral("COM2"));
    QVERIFY(wire->sent().isEmpty());
}

void TestDialogsWindow::refusedPortShowsClosedWindow() {
    open();
    // failOpen makes the next open of the line fail with the given text, so the port chosen in the
    // dialog cannot be opened.
    wire->failOpen(QStringLiteral("no such device"));
    QVERIFY(whenModal<PropertiesDialog>(
        [&] { window->menuItem(QStringLiteral("mnuProperties"))->trigger(); },
        [](PropertiesDialog& d) {
            d.cboPort->setCurrentIndex(6);
            d.cmdOK->click();
        }));
    // The failure shows as one warning carrying the wire's error text, and the window falls back
    // to the closed state with the connect clock stopped.
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(prompter.messages[0].text.contains(QStringLiteral("no such device")));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Warning);
    QVERIFY(!window->comm().lineOpen());
    QVERIFY(!window->menuItem(QStringLiteral("mnuOpen"))->isChecked());
    QCOMPARE(panel(QStringLiteral("Status")), QStringLiteral("Status: "));
    QVERIFY(!window->connectClock().timer().isActive());
}

void TestDialogsWindow::configureFromPanel() {
    QPushButton* button = window->commandPanel()->button(QStringLiteral("cmdConfigZORV"));
    // With the line closed the panel button shows only the guard and sends nothing.
    button->click(); // line closed: the guard only
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral(
                 "These options are not available until a Terminal session is Connected")});
    QVERIFY(wire->sent().isEmpty());

    open();
    // The reply arrives 450 ms later, after the query has been written, so it is read as the
    // serial number shown in the dialog.
    wire->receiveLater(450, "NEPH.SN 345  \r\n>");
    QString serial;
    QVERIFY(whenModal<DeploymentDialog>([&] { button->click(); },
                                        [&](DeploymentDialog& d) {
                                            serial = d.Text4->text();
                                            d.ConfigNot->click();
                                        }));
    QCOMPARE(serial, QStringLiteral("345"));
    QCOMPARE(wire->sent(), QByteArray("NEPH.SN\r"));
}

QTEST_MAIN(TestDialogsWindow)
#include "tst_dialogs_window.moc"
