/*
 * Drives the terminal session window through its menus, toolbar, command panel and timers, and
 * checks the bytes written, their pacing, the connected or closed state and every message box
 * shown. The window runs on an in-memory serial wire, a scripted prompter that records each
 * message and a fake clock. Each test gets a fresh window and wire from init(), and settings are
 * read from a temporary config directory set once in initTestCase(). open() loads the form and
 * connects, then forgets the connect traffic and messages, so later checks see only the command
 * under test. Pacing is checked by comparing the gaps between the wire's write timestamps with the
 * pauses that paced() builds.
 */
#include "AppSettings.h"
#include "CommandPanel.h"
#include "FakeClock.h"
#include "MemoryWire.h"
#include "Module1.h"
#include "PanelCommands.h"
#include "ScriptedPrompter.h"
#include "SessionStatusBar.h"
#include "SessionToolBar.h"
#include "SessionWindow.h"
#include "StoredSettings.h"
#include "Units.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using Prompt = ScriptedPrompter::Asked;
using Answer = Prompter::Answer;

namespace {

// Exact text every panel button and the panel background must show while the line is closed;
// guardWithLineClosed compares it character for character.
const QString Guard =
    QStringLiteral("These options are not available until a Terminal session is Connected");

// Expected traffic: each byte and the pause before it, in ms from the previous byte (for the
// first byte, from the click).
struct Paced {
    QByteArray bytes;
    // Index-aligned with bytes: pauses[i] is the wait before bytes[i], so both lists must stay the
    // same length.
    QList<int> pauses;
};

// A command text as the paced sender sends it: 30 ms before each character, 250 before the
// last; `first` is added to the pause before its first character.
Paced paced(const QByteArray& text, int first = 0) {
    Paced p{text, {}};
    // Adds one pause per byte, so an empty text gives an empty Paced. For "ab\r" with first 500
    // the pauses are 530, 30, 250. A one-character text gets 250 + first, because its only
    // character is both first and last.
    for (int i = 0; i < text.size(); ++i)
        p.pauses << (i == text.size() - 1 ? 250 : 30) + (i == 0 ? first : 0);
    return p;
}

// Joins two expected commands in order. The pauses of b still count from the byte before, so b's
// first pause is the gap after a's last byte.
Paced operator+(Paced a, const Paced& b) {
    a.bytes += b.bytes;
    a.pauses += b.pauses;
    return a;
}

// Pauses are at least what was asked and not much more; overall speed is not judged.
constexpr int Late = 20;

} // namespace

// Registered so Paced can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Paced)

class TestFrmTerminal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelCommand_data();
    void panelCommand();
    void showStatusPausesAfterwards();
    void guardWithLineClosed_data();
    void guardWithLineClosed();
    void panelBackgroundWithLineOpen();

    void connectAndDisconnect_data();
    void connectAndDisconnect();
    void failedOpenShowsClosedState();
    void connectTime();
    void keystrokes();
    void lostDeviceShowsClosedStateOnce();
    void lostDeviceKeepsCapture();
    void deviceLostDuringCommand();

    void startUp_data();
    void startUp();
    void startUpReadsSettingsWrittenByHand_data();
    void startUpReadsSettingsWrittenByHand();

    void exitWithLineClosed();
    void exitWithOutputThatNeverDrains();
    void exitRetryThenIgnore();
    void exitAfterOutputDrains();
    void closeBoxRunsShutDown();

    void design();
    void systemClock();
    void layoutAfterResize_data();
    void layoutAfterResize();
    void tinyAndMinimizedWindow();

private:
    // Loads the form and connects. QVERIFY inside a helper returns only from the helper, so the
    // calling test goes on after a failed open, but the failure is still recorded.
    void open();
    void click(const QString& button);
    // Reads a status-bar panel's text by its key: "Status", "Settings" or "ConnectTime".
    QString panel(const QString& key) const { return window->statusBarPanels()->panelText(key); }
    QAction* menu(const char* name) const { return window->menuItem(QString::fromLatin1(name)); }

    // Lives for the whole test case; its path becomes XDG_CONFIG_HOME, so stored settings are
    // written inside it.
    QTemporaryDir config;
    std::unique_ptr<MemoryWire> wire;
    ScriptedPrompter prompter;
    FakeClock clock;
    std::unique_ptr<SessionWindow> window;
    // Counts calls to the program ender installed in init(), so the exit tests can see whether the
    // program would have ended without quitting the test run.
    int ended = 0;
};

void TestFrmTerminal::initTestCase() {
    QVERIFY(config.isValid());
    // Must happen before anything reads settings, which is why it runs once in initTestCase and
    // not in init.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}

void TestFrmTerminal::init() {
    // Clears the store so settings written by an earlier row cannot leak into this one.
    storedSettings()->clear();
    // module1() hands back shared state by reference; assigning a default Module1 resets
    // EchoSetting, StartDate and the rest before each test.
    module1() = Module1{};
    prompter = ScriptedPrompter{};
    // A fixed clock makes the date and time commands, StartDate and StartTime predictable.
    clock.at = QDateTime(QDate(2025, 3, 7), QTime(14, 30, 0));
    wire = std::make_unique<MemoryWire>();
    // The window is built on the prompter, the clock and the wire's factory, so the wire must
    // exist first.
    window = std::make_unique<SessionWindow>(&prompter, &clock, wire->factory());
    ended = 0;
    // Replaces the real program ending, so exit paths only increment the counter.
    window->setProgramEnder([this] { ++ended; });
}

void TestFrmTerminal::cleanup() {
    // Destroys the window first, then the wire it was built from, which is the reverse of creation
    // in init().
    window.reset();
    wire.reset();
}

void TestFrmTerminal::open() {
    window->Form_Load();
    window->mnuOpen_Click();
    QVERIFY(window->comm().lineOpen());
    // Drops the three CRs sent on connect and any messages, so checks start from an empty wire.
    wire->clearSent();
    prompter.messages.clear();
}

void TestFrmTerminal::click(const QString& button) {
    // A missing button fails with its own name in the message instead of dereferencing null.
    QPushButton* b = window->commandPanel()->button(button);
    QVERIFY2(b, qPrintable(button));
    b->click();
}

// ---- Command panel

void TestFrmTerminal::panelCommand_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<Paced>("expected");
    QTest::addColumn<QStringList>("messages");
    // 600 ms past the second, which exercises how Set Time treats the fraction.
    const QDateTime afternoon(QDate(2025, 3, 7), QTime(14, 30, 0, 600));
    const QDateTime lastSecond(QDate(2025, 12, 31), QTime(23, 59, 59));
    // Caution text View Data shows before sending anything; it is the only row that expects a
    // message.
    const QString caution = PanelCommands::ViewDataCaution;

    // Two commands sent back to back, so the lone CR's pause counts from the 250 ms pause before
    // the first command's final CR.
    QTest::newRow("Stop Logging Data: ETX ETX CR, then a lone CR")
        << "cmdSendInterrupt" << afternoon << paced("\x03\x03\r") + paced("\r") << QStringList();
    QTest::newRow("Show Status") << "cmdShowStatus" << afternoon << paced("STATUS\r")
                                 << QStringList();
    QTest::newRow("ShowDate") << "cmdShowDate" << afternoon << paced("DATE\r") << QStringList();
    QTest::newRow("ShowTime") << "cmdShowTime" << afternoon << paced("TIME\r") << QStringList();
    QTest::newRow("Set Date") << "cmdSetDate" << afternoon << paced("DATE= 03 07 2025\r")
                              << QStringList();
    // At the year's last second, Set Date still sends the current day, while Set Time at the same
    // moment (below) wraps to midnight.
    QTest::newRow("Set Date at the last second of the year")
        << "cmdSetDate" << lastSecond << paced("DATE= 12 31 2025\r") << QStringList();
    // At 14:30:00.600 the sent time is 14 30 01: the milliseconds are dropped and one second is
    // added.
    QTest::newRow("Set Time: whole seconds, one ahead")
        << "cmdSetTime" << afternoon << paced("TIME= 14 30 01\r") << QStringList();
    // 23:59:59 plus one second wraps to 00 00 00, and no date is changed with it.
    QTest::newRow("Set Time at 23:59:59 sends midnight")
        << "cmdSetTime" << lastSecond << paced("TIME= 00 00 00\r") << QStringList();
    QTest::newRow("Log Now") << "cmdLogNow" << afternoon << paced("GO.LOG\r") << QStringList();
    // Pauses: REWIND\r is 30 ×6 then 250; STATUS's first byte waits 30 + 250 = 280; READ 5's first
    // byte waits 30 + 500 = 530.
    QTest::newRow("View Data: caution, then REWIND, STATUS, READ 5")
        << "cmdViewData" << afternoon
        << paced("REWIND\r") + paced("STATUS\r", 250) + paced("READ 5\r", 500)
        << QStringList{caution};
}

void TestFrmTerminal::panelCommand() {
    QFETCH(QString, button);
    QFETCH(QDateTime, now);
    QFETCH(Paced, expected);
    QFETCH(QStringList, messages);
    open();
    clock.at = now;
    // Time is taken from the wire's clock, so the first byte's pause counts from the click.
    const qint64 start = wire->now();
    click(button);

    // The bytes are compared before the timing. The loop pairs write i with pauses[i], so it
    // expects one write per byte.
    QCOMPARE(wire->sent(), expected.bytes);
    QCOMPARE(prompter.texts(), messages);
    const auto writes = wire->writes();
    qint64 previous = start;
    for (int i = 0; i < writes.size(); ++i) {
        const qint64 pause = writes[i].ms - previous;
        previous = writes[i].ms;
        const int want = expected.pauses[i];
        // For want 30 this accepts 29 to 50 ms; the message names the byte index and both times.
        QVERIFY2(pause >= want - 1 && pause <= want + Late,
                 qPrintable(
                     QStringLiteral("byte %1: %2 ms, expected %3 ms").arg(i).arg(pause).arg(want)));
    }
}

void TestFrmTerminal::showStatusPausesAfterwards() {
    open();
    click(QStringLiteral("cmdShowStatus"));
    // The click returns only after the command has finished, so its return time minus the last
    // write gives the wait after the final CR, about 250 ms.
    const qint64 returned = wire->now();
    const qint64 pause = returned - wire->writes().last().ms;
    QVERIFY2(pause >= 249 && pause <= 250 + Late, qPrintable(QString::number(pause)));
}

void TestFrmTerminal::guardWithLineClosed_data() {
    QTest::addColumn<QString>("button");
    // A standalone panel used only to list button names. Each name becomes a data row, and an
    // empty name means the panel background.
    const CommandPanel panel(96);
    const QStringList names = panel.buttonNames();
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
    QTest::newRow("panel background") << QString();
}

void TestFrmTerminal::guardWithLineClosed() {
    QFETCH(QString, button);
    // Only Form_Load, with no connect, so every click below meets the closed-line guard.
    window->Form_Load();
    prompter.messages.clear();
    if (button.isEmpty())
        QTest::mouseClick(window->commandPanel(), Qt::LeftButton, {}, QPoint(2, 2));
    else
        click(button);
    // Exactly one plain OK box with no title, and the click neither opens the line, sends a byte
    // nor discards anything.
    QCOMPARE(prompter.messages.size(), 1);
    const Prompt asked = prompter.messages.first();
    QCOMPARE(asked.text, Guard);
    QCOMPARE(asked.buttons, Prompter::Buttons::Ok);
    QCOMPARE(asked.icon, Prompter::Icon::None);
    QCOMPARE(asked.title, QString());
    QCOMPARE(wire->openCount(), 0);
    QVERIFY(wire->sent().isEmpty());
    QCOMPARE(wire->discardCount(), 0);
}

// With the line open, a click on the panel background does nothing: no guard message and no bytes.
void TestFrmTerminal::panelBackgroundWithLineOpen() {
    open();
    QTest::mouseClick(window->commandPanel(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(prompter.messages.isEmpty());
    QVERIFY(wire->sent().isEmpty());
}

// ---- Connection

void TestFrmTerminal::connectAndDisconnect_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("menu Connect") << "mnuOpen";
    // The same menu item both connects and disconnects, like "mnuOpen".
    QTest::newRow("menu Disconnect toggles too") << "mnuDisconnectZORV";
    QTest::newRow("toolbar Connect") << "Connect";
    QTest::newRow("toolbar Disconnect toggles too") << "Disconnect";
    // The red image connects. The disconnect half switches to the "imgConnected" widget, because a
    // click on the image is what toggles.
    QTest::newRow("red image") << "imgNotConnected";
}

void TestFrmTerminal::connectAndDisconnect() {
    QFETCH(QString, how);
    window->Form_Load();
    // The first letter of how picks the route: 'm' triggers a menu action, 'i' clicks an image
    // widget, and anything else triggers a toolbar action.
    auto toggle = [&] {
        if (how.startsWith(u'm'))
            window->menuItem(how)->trigger();
        else if (how.startsWith(u'i'))
            QTest::mouseClick(window->findChild<QWidget*>(how), Qt::LeftButton);
        else
            window->toolBar()->button(how)->trigger();
    };
    // Connect.
    const qint64 start = wire->now();
    toggle();
    QVERIFY(wire->isOpen());
    QVERIFY(menu("mnuOpen")->isChecked());
    QVERIFY(menu("mnuSendText")->isEnabled());
    QVERIFY(window->toolBar()->indicatorShowsConnected());
    // With no stored Settings, the connection uses the default 57600,n,8,1 on COM1.
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: 57600,n,8,1"));
    QCOMPARE(panel("Status"), QStringLiteral("Status: COM1"));
    QCOMPARE(panel("ConnectTime"), QString());
    QVERIFY(window->connectClock().timer().isActive());
    QCOMPARE(window->comm().triggerDelimiter(), QStringLiteral("|"));
    QCOMPARE(window->comm().triggerList(),
             QStringLiteral("OK|SNOOZING|bytes ? (Y/N)|Go to 115.2 kbaud? (Y/N)|Enter CR when "
                            "ready|Start XMODEM 1K reception now.|Setting to 9600 baud|NEPH "
                            "SENSOR S/N IS"));
    // Connecting sends three CRs paced like paced("\r\r\r"): 30, 30, then 250 ms.
    QCOMPARE(wire->sent(), QByteArray("\r\r\r"));
    const auto w = wire->writes();
    // Gaps are measured from the toggle for the first CR and from the previous write after that.
    const qint64 pauses[] = {w[0].ms - start, w[1].ms - w[0].ms, w[2].ms - w[1].ms};
    const int want[] = {30, 30, 250};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(pauses[i] >= want[i] - 1 && pauses[i] <= want[i] + Late,
                 qPrintable(QString::number(pauses[i])));
    QVERIFY(prompter.messages.isEmpty());

    // Disconnect, the same way.
    if (how.startsWith(u'i'))
        how = QStringLiteral("imgConnected");
    toggle();
    QVERIFY(!wire->isOpen());
    QVERIFY(!menu("mnuOpen")->isChecked());
    QVERIFY(!menu("mnuSendText")->isEnabled());
    QVERIFY(!window->toolBar()->indicatorShowsConnected());
    // After a disconnect the panels keep their label with a trailing space, unlike the bare
    // "Status:" shown at load in design().
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: "));
    QCOMPARE(panel("Status"), QStringLiteral("Status: "));
    QCOMPARE(panel("ConnectTime"), QString());
    QVERIFY(!window->connectClock().timer().isActive());
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("ZORV Terminal Session disconnected")});
    QCOMPARE(prompter.messages.first().icon, Prompter::Icon::None);
    QCOMPARE(prompter.messages.first().buttons, Prompter::Buttons::Ok);
    // Still only the connect CRs: disconnecting writes nothing.
    QCOMPARE(wire->sent(), QByteArray("\r\r\r"));
}

void TestFrmTerminal::failedOpenShowsClosedState() {
    window->Form_Load();
    // The next open fails with this text.
    wire->failOpen(QStringLiteral("COM1 (/dev/ttyUSB0): No such file or directory"));
    window->mnuOpen_Click();
    // Two messages in order: a warning carrying the failure text, then the same disconnected
    // notice as a normal disconnect.
    QCOMPARE(prompter.messages.size(), 2);
    QVERIFY(prompter.messages[0].text.contains(QStringLiteral("No such file")));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Warning);
    QCOMPARE(prompter.messages[1].text, QStringLiteral("ZORV Terminal Session disconnected"));
    QVERIFY(!menu("mnuOpen")->isChecked());
    QVERIFY(!window->toolBar()->indicatorShowsConnected());
    QVERIFY(wire->sent().isEmpty());
}

void TestFrmTerminal::connectTime() {
    open();
    // 1 h 2 min 3 s after connecting, the panel reads "01:02:03 ".
    clock.at = clock.at.addSecs(3600 + 120 + 3);
    window->connectClock().Timer1_Timer();
    QCOMPARE(panel("ConnectTime"), QStringLiteral("01:02:03 "));
    // A further 24 hours gives 25:02:03 of connect time, which still shows as "01:02:03 ", so the
    // hour count wraps at 24.
    clock.at = clock.at.addSecs(24 * 3600);
    window->connectClock().Timer1_Timer();
    QCOMPARE(panel("ConnectTime"), QStringLiteral("01:02:03 "));
}

void TestFrmTerminal::keystrokes() {
    window->Form_Load();
    // A key pressed before connecting is dropped.
    emit window->comm().KeyPress('a');
    QVERIFY(wire->sent().isEmpty());
    open();
    // Letters are sent upper-cased ('a' becomes 'A'), and key code 13 goes out as CR.
    emit window->comm().KeyPress('a');
    emit window->comm().KeyPress('1');
    emit window->comm().KeyPress(13);
    QCOMPARE(wire->sent(), QByteArray("A1\r"));
}

void TestFrmTerminal::lostDeviceShowsClosedStateOnce() {
    open();
    // The loss is reported through the event loop, hence the QTRY wait for the first message.
    wire->loseDevice(QStringLiteral("the adapter was unplugged"));
    QTRY_VERIFY(!prompter.messages.isEmpty());
    // One more round of events gives a second report a chance to appear before asserting there was
    // only one.
    QCoreApplication::processEvents();
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(prompter.messages[0].text.contains(QStringLiteral("the adapter was unplugged")));
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Warning);
    QVERIFY(!menu("mnuOpen")->isChecked());
    QVERIFY(!menu("mnuSendText")->isEnabled());
    QVERIFY(!window->toolBar()->indicatorShowsConnected());
    QCOMPARE(panel("Status"), QStringLiteral("Status: "));
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: "));
    QVERIFY(!window->connectClock().timer().isActive());
    // The next toggle opens the line again, as the menus say it is closed.
    prompter.messages.clear();
    // Because the loss left the window in the closed state, this toggle reopens the line instead
    // of disconnecting.
    window->mnuOpen_Click();
    QVERIFY(wire->isOpen());
    QVERIFY(prompter.messages.isEmpty());
}

void TestFrmTerminal::lostDeviceKeepsCapture() {
    open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.DAT"));
    // Received data is captured to this file while the line is open.
    window->comm().setCaptureTo(path);
    wire->receive("RECORD 1\r\nRECORD 2\r\n");
    wire->loseDevice(QStringLiteral("gone"));
    QTRY_VERIFY(!prompter.messages.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // All bytes received before the loss are in the file as they arrived, CR LF included.
    QCOMPARE(f.readAll(), QByteArray("RECORD 1\r\nRECORD 2\r\n"));
}

void TestFrmTerminal::deviceLostDuringCommand() {
    // The line goes away between the guard and the end of the command: the command ends
    // without a failure, and the window then shows the closed state and says so once.
    open();
    // Fires 100 ms into View Data, while its paced sending is still under way.
    QTimer::singleShot(100, wire.get(), [this] { wire->loseDevice(QStringLiteral("gone")); });
    click(QStringLiteral("cmdViewData"));
    QTRY_COMPARE(prompter.messages.size(), 2); // the caution, then the loss
    QVERIFY(prompter.messages[1].text.contains(QStringLiteral("gone")));
    QVERIFY(!window->comm().lineOpen());
    QVERIFY(!menu("mnuOpen")->isChecked());
    QVERIFY(!window->toolBar()->indicatorShowsConnected());
    // By 100 ms only about three bytes have gone (at 30, 60 and 90 ms), fewer than the 7 bytes of
    // REWIND\r, so sending stops inside the first command.
    QVERIFY(wire->sent().size() < 7);
}

// ---- Start-up

void TestFrmTerminal::startUp_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QString>("sensorType");
    QTest::addColumn<int>("warnings");
    // An empty store gives the default settings, echo off and sensor type "ZORV".
    QTest::newRow("empty store") << QVariantMap{} << "57600,n,8,1" << false << "ZORV" << 0;
    QTest::newRow("stored settings applied")
        << QVariantMap{{"Settings", "9600,E,7,1"}} << "9600,E,7,1" << false << "ZORV" << 0;
    // A stored Handshaking of 0 is ignored; handshaking is 1 in every row.
    QTest::newRow("stored Handshaking 0 still gives 1")
        << QVariantMap{{"Handshaking", "0"}} << "57600,n,8,1" << false << "ZORV" << 0;
    // The port is COM1 in every row, whatever is stored.
    QTest::newRow("stored CommPort COM3 still gives COM1")
        << QVariantMap{{"CommPort", "COM3"}} << "57600,n,8,1" << false << "ZORV" << 0;
    QTest::newRow("Echo True") << QVariantMap{{"Echo", "True"}} << "57600,n,8,1" << true << "ZORV"
                               << 0;
    // Only a recognised truth value turns echo on; "maybe" leaves it off.
    QTest::newRow("Echo not a truth value")
        << QVariantMap{{"Echo", "maybe"}} << "57600,n,8,1" << false << "ZORV" << 0;
    // A bad Settings value gives one warning and keeps the default, while the Echo from the same
    // store is still applied.
    QTest::newRow("invalid Settings: warning, the rest of the start-up runs")
        << QVariantMap{{"Settings", "fast,n,8,1"}, {"Echo", "True"}} << "57600,n,8,1" << true
        << "ZORV" << 1;
}

void TestFrmTerminal::startUp() {
    QFETCH(QVariantMap, stored);
    QFETCH(QString, settings);
    QFETCH(bool, echo);
    QFETCH(QString, sensorType);
    QFETCH(int, warnings);
    {
        // Keys go under the "Properties" group. The block ends the store handle before Form_Load
        // reads it.
        auto store = storedSettings();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            store->setValue(QStringLiteral("Properties/") + it.key(), it.value());
    }
    window->Form_Load();
    QCOMPARE(prompter.messages.size(), warnings);
    if (warnings)
        QCOMPARE(prompter.messages.first().icon, Prompter::Icon::Warning);
    QCOMPARE(window->comm().settings(), settings);
    QCOMPARE(module1().EchoSetting, echo);
    QCOMPARE(window->state().SensorType, sensorType);
    QVERIFY(!window->comm().lineOpen());
    QVERIFY(!window->toolBar()->indicatorShowsConnected());
    QCOMPARE(window->comm().commPort(), QStringLiteral("COM1"));
    QCOMPARE(window->comm().handshaking(), 1);
    // StartDate is the clock's date, StartTime is the clock time plus one hour (14:30 becomes
    // 15:30), and SampleInterval is 5 s.
    QCOMPARE(module1().StartDate, QDate(2025, 3, 7));
    QCOMPARE(module1().StartTime, QTime(15, 30, 0));
    QCOMPARE(module1().SampleInterval, QTime(0, 0, 5));
    QCOMPARE(window->state().CaptureOpen, qint16(0));
    QCOMPARE(window->state().DownloadActive, qint16(0));
}

void TestFrmTerminal::startUpReadsSettingsWrittenByHand_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("settings");
    QTest::newRow("unquoted") << QByteArray("Settings=9600,n,8,1") << "9600,n,8,1";
    QTest::newRow("quoted") << QByteArray("Settings=\"9600,E,7,1\"") << "9600,E,7,1";
}

void TestFrmTerminal::startUpReadsSettingsWrittenByHand() {
    QFETCH(QByteArray, line);
    {
        // Writes the settings file directly, creating its directory first, instead of going
        // through the settings API.
        QFile file(AppSettings::fileName());
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Also sets Echo=True, to show that the rest of the group is still read.
        file.write("[Properties]\n" + line + "\nEcho=True\n");
    }
    window->Form_Load();
    QVERIFY(prompter.messages.isEmpty());
    // Compares against the "settings" column of the current data row; surrounding quotes are not
    // part of the value read.
    QTEST(window->comm().settings(), "settings");
    QVERIFY(module1().EchoSetting);
}

// ---- Shut-down

void TestFrmTerminal::exitWithLineClosed() {
    window->Form_Load();
    // With the line closed, Exit ends at once and asks nothing.
    menu("mnuFileExit")->trigger();
    QCOMPARE(ended, 1);
    QVERIFY(prompter.messages.isEmpty());
}

void TestFrmTerminal::exitWithOutputThatNeverDrains() {
    open();
    // Shortens the wait for output to drain; the wire is stalled, so the pending "X" never leaves.
    window->shutDown().setDeadlineSeconds(1);
    wire->stallOutput(true);
    window->comm().setSendText(QStringLiteral("X"));
    QVERIFY(window->comm().pendingOutput() > 0);
    // Abort cancels the exit: the program does not end, the line stays open and the output is
    // still pending.
    prompter.answers << Answer::Abort;
    menu("mnuFileExit")->trigger();
    QCOMPARE(ended, 0);
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].text, QStringLiteral("Data cannot be sent"));
    QCOMPARE(prompter.messages[0].buttons, Prompter::Buttons::AbortRetryIgnore);
    QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Question);
    QVERIFY(window->comm().lineOpen());
    QVERIFY(window->comm().pendingOutput() > 0);
}

void TestFrmTerminal::exitRetryThenIgnore() {
    open();
    window->shutDown().setDeadlineSeconds(1);
    wire->stallOutput(true);
    window->comm().setSendText(QStringLiteral("X"));
    // Retry waits out another deadline and asks again, so there are two messages; Ignore then ends
    // the program and closes the wire.
    prompter.answers << Answer::Retry << Answer::Ignore;
    menu("mnuFileExit")->trigger();
    QCOMPARE(prompter.messages.size(), 2);
    QCOMPARE(ended, 1);
    QVERIFY(!wire->isOpen());
}

void TestFrmTerminal::exitAfterOutputDrains() {
    open();
    wire->stallOutput(true);
    window->comm().setSendText(QStringLiteral("XY"));
    // Releases output after 100 ms, before the shut-down gives up, so Exit waits, sends "XY",
    // closes the wire and asks nothing.
    QTimer::singleShot(100, wire.get(), [this] { wire->stallOutput(false); });
    menu("mnuFileExit")->trigger();
    QCOMPARE(ended, 1);
    QVERIFY(prompter.messages.isEmpty());
    QCOMPARE(wire->sent(), QByteArray("XY"));
    QVERIFY(!wire->isOpen());
}

void TestFrmTerminal::closeBoxRunsShutDown() {
    open();
    window->shutDown().setDeadlineSeconds(1);
    wire->stallOutput(true);
    window->comm().setSendText(QStringLiteral("X"));
    window->show();
    prompter.answers << Answer::Abort;
    // The close box runs the same shut-down: Abort makes close() return false and leaves the
    // window visible.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QCOMPARE(ended, 0);
    wire->stallOutput(false);
    // Once output can drain, a second close succeeds and the ender runs once.
    QVERIFY(window->close());
    QCOMPARE(ended, 1);
}

// ---- Look, clock and layout

void TestFrmTerminal::design() {
    window->Form_Load();
    QCOMPARE(window->windowTitle(), QStringLiteral("ZORV Terminal Session"));
    QVERIFY(!window->windowIcon().isNull());
    // Parallel lists: an empty caption marks a separator, checked against isSeparator().
    const QStringList items = {"mnuOpenLog", "mnuCloseLog",  "M3",      "mnuSendText",
                               "Bar2",       "mnuFileExit",  "mnuOpen", "mnuDisconnectZORV",
                               "MBar1",      "mnuProperties"};
    const QStringList captions = {"&Open Log File...",
                                  "&Close Log File",
                                  "",
                                  "&Transmit Text File...",
                                  " -",
                                  "E&xit",
                                  "&Connect to ZORV",
                                  "&Disconnect ZORV Session",
                                  "",
                                  "Properties..."};
    // Only "&Close Log File" and "&Transmit Text File..." start disabled.
    const QList<bool> enabled = {true, false, true, false, true, true, true, true, true, true};
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = window->menuItem(items[i]);
        QVERIFY2(a, qPrintable(items[i]));
        QCOMPARE(a->text(), captions[i]);
        QCOMPARE(a->isSeparator(), captions[i].isEmpty());
        QCOMPARE(a->isEnabled(), enabled[i]);
    }
    QVERIFY(!menu("mnuOpen")->isChecked());

    // At load the labels have no trailing space, unlike the "Status: " shown after a disconnect.
    QCOMPARE(panel("Status"), QStringLiteral("Status:"));
    QCOMPARE(panel("Settings"), QStringLiteral("Settings:"));
    QCOMPARE(panel("ConnectTime"), QString());
    QCOMPARE(window->statusBarPanels()->panel("ConnectTime")->toolTip(),
             QStringLiteral("Connect Time"));

    QVERIFY(!window->toolBar()->button("CloseLogFile")->isEnabled());
    QVERIFY(window->toolBar()->button("OpenLogFile")->isEnabled());
    QCOMPARE(window->toolBar()->button("SettingsForXModem")->toolTip(),
             QStringLiteral("Change Comm port settings for XModem data transfer"));
    // Pictures only: a screen reader says each button's and image's tooltip.
    QList<QWidget*> pictures;
    // Toolbar buttons without separators, plus the connected and not-connected images: 9 widgets
    // in all.
    for (QAction* a : window->toolBar()->actions())
        if (!a->isSeparator())
            pictures << window->toolBar()->widgetForAction(a);
    pictures << window->toolBar()->image(true) << window->toolBar()->image(false);
    QCOMPARE(pictures.size(), 9);
    for (QWidget* w : pictures) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        QVERIFY(!w->toolTip().isEmpty());
        // Each picture's accessible name equals its tooltip, so none can be left without a spoken
        // label.
        QCOMPARE(a->text(QAccessible::Name), w->toolTip());
    }

    QPushButton* status = window->commandPanel()->button("cmdShowStatus");
    QCOMPARE(status->text(), QStringLiteral("Show Status"));
    QCOMPARE(status->toolTip(), QStringLiteral("Show ZORV Status"));
    QVERIFY(status->font().bold());
    QCOMPARE(status->font().pointSizeF(), 7.8);
    QVERIFY(status->styleSheet().contains(QStringLiteral("#ffff80")));
    QLineEdit* clockBox = window->commandPanel()->showSysTime();
    QCOMPARE(clockBox->text(), QStringLiteral("ShowSysTime"));
    QCOMPARE(clockBox->toolTip(), QStringLiteral("System Clock Time"));
    QVERIFY(clockBox->alignment() & Qt::AlignRight);

    // Timer2 has a 2000 ms interval and starts stopped; the system clock timer already runs after
    // load.
    QCOMPARE(window->timer2().interval(), 2000);
    QVERIFY(!window->timer2().isActive());
    QVERIFY(window->sysTime().isActive());
    QVERIFY(!window->connectClock().timer().isActive());
}

void TestFrmTerminal::systemClock() {
    window->Form_Load();
    clock.at = QDateTime(QDate(2025, 3, 7), QTime(7, 5, 9, 400));
    window->SysTime_Timer();
    // 07:05:09.400 shows as "07:05:09  UTC", with the milliseconds dropped and two spaces before
    // UTC.
    QCOMPARE(window->commandPanel()->showSysTime()->text(), QStringLiteral("07:05:09  UTC"));
    QVERIFY(window->sysTime().isActive());
}

void TestFrmTerminal::layoutAfterResize_data() {
    QTest::addColumn<QSize>("size");
    // An invalid size means no resize, so the design size is checked.
    QTest::newRow("design") << QSize();
    QTest::newRow("larger") << QSize(900, 640);
    QTest::newRow("narrow") << QSize(120, 500);
}

void TestFrmTerminal::layoutAfterResize() {
    QFETCH(QSize, size);
    window->Form_Load();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (size.isValid())
        window->resize(size);
    // Lets the layout settle. The size actually granted can differ from the request, so every
    // check uses the real client area.
    QTest::qWait(50); // the window may not go below its minimum size; take what it got

    const double dpi = window->dpi();
    // px turns layout units into pixels at the window's dpi; tU and sU are the toolbar and
    // status-bar heights in those units.
    auto px = [dpi](double units) { return Units::toPixels(units, dpi); };
    const QRect client = window->clientArea();
    const int T = window->toolBar()->height();
    const int S = window->statusBarPanels()->height();
    QVERIFY(T > 10);
    QVERIFY(S > 10);
    auto inClient = [&](QWidget* w) {
        return QRect(w->mapTo(window.get(), QPoint(0, 0)) - client.topLeft(), w->size());
    };
    const QRect terminal = inClient(&window->comm());
    const double tU = Units::fromPixels(T, dpi), sU = Units::fromPixels(S, dpi);
    // The terminal sits 5 units from the left and the toolbar height plus 25 units from the top,
    // spans the client width and ends at the status bar, within 1 px for rounding.
    QVERIFY(qAbs(terminal.left() - px(5)) <= 1);
    QVERIFY(qAbs(terminal.top() - px(tU + 25)) <= 1);
    QCOMPARE(terminal.width(), client.width());
    QVERIFY(qAbs(terminal.bottom() + 1 - (client.height() - S)) <= 1);

    const QRect panel = inClient(window->commandPanel());
    const int panelW = window->commandPanel()->width();
    // The panel's left edge is 1.175 panel widths in from the right, so a 200 px panel starts 235
    // px from the right edge.
    QVERIFY(qAbs(panel.left() - (client.width() - qRound(panelW * 1.175))) <= 1);
    // Top = status-bar height + half the toolbar height + 25 units.
    QVERIFY(qAbs(panel.top() - px(sU + tU / 2 + 25)) <= 1);

    QWidget* frame1 = window->toolBar()->indicatorFrame();
    // The indicator frame is centred horizontally on the panel and sits 100 units down.
    QVERIFY(qAbs(frame1->x() - (panel.left() + panelW / 2 - frame1->width() / 2)) <= 1);
    QVERIFY(qAbs(frame1->y() - px(100)) <= 1);
}

void TestFrmTerminal::tinyAndMinimizedWindow() {
    window->Form_Load();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect before = window->comm().geometry();
    // A 60×40 window must not give the terminal a negative height.
    window->resize(60, 40);
    QCoreApplication::processEvents();
    QVERIFY(window->comm().height() >= 0);
    window->showMinimized();
    QCoreApplication::processEvents();
    window->showNormal();
    window->resize(800, 600);
    // After restoring and enlarging, the terminal again fills the client width and its geometry
    // has changed.
    QTRY_VERIFY(window->comm().width() == window->clientArea().width());
    QVERIFY(window->comm().geometry() != before);
}

QTEST_MAIN(TestFrmTerminal)
#include "tst_frmterminal.moc"
