/*
 * Drives the session window through a WindowFixture that supplies a fake clock, an in-memory wire
 * and a scripted prompter. The tests check what each user action puts on the wire, in the prompter
 * and on the window's menus, toolbar and status panels. init() builds a fresh fixture with stored
 * settings cleared and the clock fixed. open() loads the window, opens the line and then empties
 * the sent bytes and messages, so a test sees only its own traffic. Expected serial traffic is
 * written as Paced values and compared twice: against PaceRecorder's trace of the pauses
 * requested, and against the wire's real write times.
 */
#include "AppSettings.h"
#include "CommandPanel.h"
#include "FakeClock.h"
#include "MemoryWire.h"
#include "PaceRecorder.h"
#include "PanelCommands.h"
#include "ScriptedPrompter.h"
#include "SessionStatusBar.h"
#include "SessionToolBar.h"
#include "SessionWindow.h"
#include "StoredSettings.h"
#include "TerminalWidget.h"
#include "Units.h"
#include "WindowFixture.h"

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

// Exact text of the one box that each command button and the panel background raise while the line
// is closed; guardWithLineClosed compares it whole, along with its empty title, no icon and an OK
// button only.
const QString Guard =
    QStringLiteral("These options are not available until a Terminal session is Connected");

// Expected traffic: each byte and the pause before it, in ms from the previous byte (for the
// first byte, from the click).
struct Paced {
    // The bytes expected on the wire, in order; pauses runs parallel to it, one entry per byte.
    QByteArray bytes;
    // Must hold at least as many entries as bytes, because trace() and panelCommand index it by
    // byte position.
    QList<int> pauses;

    // As a PaceRecorder on the wire shows it: each byte with the pause asked for before it.
    QStringList trace() const {
        // One step per byte, so paced("DATE\r") yields five steps, the last of them carrying the
        // 250 ms pause.
        QStringList t;
        for (int i = 0; i < bytes.size(); ++i)
            t << PaceRecorder::step(pauses[i], bytes.mid(i, 1));
        return t;
    }
};

// A command text as the paced sender sends it: 30 ms before each character, 250 before the
// last; `first` is added to the pause before its first character.
Paced paced(const QByteArray& text, int first = 0) {
    // Starts with no pauses; the loop below adds exactly one per character.
    Paced p{text, {}};
    for (int i = 0; i < text.size(); ++i)
        p.pauses << (i == text.size() - 1 ? 250 : 30) + (i == 0 ? first : 0);
    return p;
}

// Chains commands into one expected stream, so the second command's first pause counts from the
// first command's last byte. For example, paced("\x03\x03\r") + paced("\r") gives 30, 30, 250,
// 250.
Paced operator+(Paced a, const Paced& b) {
    a.bytes += b.bytes;
    a.pauses += b.pauses;
    return a;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry Paced values between the data function and the test.
Q_DECLARE_METATYPE(Paced)

class TestSessionWindow : public QObject {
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

    void loadStartsTheSession();
    void closeBoxRunsShutDown();

    void design();
    void systemClock();
    void layoutAfterResize_data();
    void layoutAfterResize();
    void tinyAndMinimizedWindow();

private:
    void open();
    void click(const QString& button);
    QString panel(const QString& key) const { return f->panel(key); }
    QAction* menu(const char* name) const { return f->action(QString::fromLatin1(name)); }

    // A member, so it lives for the whole run; initTestCase points XDG_CONFIG_HOME at it, so
    // settings written through Qt land here and are removed at the end.
    QTemporaryDir config;
    std::unique_ptr<WindowFixture> f;
};

void TestSessionWindow::initTestCase() {
    QVERIFY(config.isValid());
    // Set in initTestCase, which runs before the first init(), so no settings object has been
    // created yet under the old location.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}

void TestSessionWindow::init() {
    // Keeps values written by one test, such as the 9600,E,7,1 line settings, from reaching the
    // next.
    storedSettings()->clear();
    f = std::make_unique<WindowFixture>();
    // A fixed afternoon time with no milliseconds, so date and time commands and connect time have
    // known inputs.
    f->clock.at = QDateTime(QDate(2025, 3, 7), QTime(14, 30, 0));
}

void TestSessionWindow::cleanup() {
    // Destroys window, session and wire before the next init() builds new ones.
    f.reset();
}

void TestSessionWindow::open() {
    f->window.load();
    // The line starts closed after load, so this toggle opens it.
    f->session.toggleConnection();
    // A failing QVERIFY here returns only from this helper; the failure is still recorded for the
    // calling test.
    QVERIFY(f->session.terminal().isOpen());
    // Drops the three CRs that connecting sends, so each test compares only the bytes of its own
    // action.
    f->wire.clearSent();
    f->prompter.messages.clear();
}

void TestSessionWindow::click(const QString& button) {
    QPushButton* b = f->button(button);
    // Reports the missing object name if no button has it, instead of dereferencing null.
    QVERIFY2(b, qPrintable(button));
    b->click();
}

// ---- Command panel

void TestSessionWindow::panelCommand_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<Paced>("expected");
    QTest::addColumn<QStringList>("messages");
    // The 600 ms part shows how Set Time handles milliseconds: 14:30:00.600 is cut to whole
    // seconds, then moved one second ahead, giving "14 30 01".
    const QDateTime afternoon(QDate(2025, 3, 7), QTime(14, 30, 0, 600));
    // At the last second of a day, Set Time wraps round to "00 00 00" while Set Date still sends
    // the current day.
    const QDateTime lastSecond(QDate(2025, 12, 31), QTime(23, 59, 59));
    const QString caution = PanelCommands::ViewDataCaution;

    QTest::newRow("Stop Logging Data: ETX ETX CR, then a lone CR")
        << "cmdSendInterrupt" << afternoon << paced("\x03\x03\r") + paced("\r") << QStringList();
    QTest::newRow("Show Status") << "cmdShowStatus" << afternoon << paced("STATUS\r")
                                 << QStringList();
    QTest::newRow("ShowDate") << "cmdShowDate" << afternoon << paced("DATE\r") << QStringList();
    QTest::newRow("ShowTime") << "cmdShowTime" << afternoon << paced("TIME\r") << QStringList();
    QTest::newRow("Set Date") << "cmdSetDate" << afternoon << paced("DATE= 03 07 2025\r")
                              << QStringList();
    QTest::newRow("Set Date at the last second of the year")
        << "cmdSetDate" << lastSecond << paced("DATE= 12 31 2025\r") << QStringList();
    QTest::newRow("Set Time: whole seconds, one ahead")
        << "cmdSetTime" << afternoon << paced("TIME= 14 30 01\r") << QStringList();
    QTest::newRow("Set Time at 23:59:59 sends midnight")
        << "cmdSetTime" << lastSecond << paced("TIME= 00 00 00\r") << QStringList();
    QTest::newRow("Log Now") << "cmdLogNow" << afternoon << paced("GO.LOG\r") << QStringList();
    // REWIND ends with 250 ms before its CR, then STATUS waits 30 + 250 = 280 ms before its S, and
    // READ 5 waits 30 + 500 = 530 ms before its R.
    QTest::newRow("View Data: caution, then REWIND, STATUS, READ 5")
        << "cmdViewData" << afternoon
        << paced("REWIND\r") + paced("STATUS\r", 250) + paced("READ 5\r", 500)
        << QStringList{caution};
}

void TestSessionWindow::panelCommand() {
    QFETCH(QString, button);
    QFETCH(QDateTime, now);
    QFETCH(Paced, expected);
    QFETCH(QStringList, messages);
    open();
    // Set after open(), so connecting still runs at the fixture's default time.
    f->clock.at = now;
    // Attached after open(), so the trace holds only the bytes of this click.
    const PaceRecorder pace(f->session.terminal(), &f->wire);
    // Taken before the click, so the first byte's pause is measured from the click itself.
    const qint64 start = f->wire.now();
    click(button);

    // Compared straight after click() returns, so the whole paced sequence must be written by
    // then.
    QCOMPARE(f->wire.sent(), expected.bytes);
    QCOMPARE(f->prompter.texts(), messages);
    // The pauses asked for, exactly; in real time, which a loaded machine only lengthens, each
    // byte leaves no sooner than its pause allows.
    QCOMPARE(pace.trace(), expected.trace());
    // Real gaps may exceed the requested pause on a loaded machine but must not fall short; the 1
    // ms slack absorbs timer rounding. A requested 30 ms gap measured as 29 ms passes, one
    // measured as 28 ms fails.
    const auto writes = f->wire.writes();
    qint64 previous = start;
    for (int i = 0; i < writes.size(); ++i) {
        const qint64 pause = writes[i].ms - previous;
        previous = writes[i].ms;
        const int want = expected.pauses[i];
        QVERIFY2(pause >= want - 1,
                 qPrintable(
                     QStringLiteral("byte %1: %2 ms, expected %3 ms").arg(i).arg(pause).arg(want)));
    }
}

void TestSessionWindow::showStatusPausesAfterwards() {
    open();
    const PaceRecorder pace(f->session.terminal(), &f->wire);
    click(QStringLiteral("cmdShowStatus"));
    // The sender also waits after its last byte: the recorder must show 250 ms since the final
    // write, and real time since that write must reach at least 249 ms.
    const qint64 returned = f->wire.now();
    QCOMPARE(pace.pausedSinceLastWrite(), 250);
    const qint64 pause = returned - f->wire.writes().last().ms;
    QVERIFY2(pause >= 249, qPrintable(QString::number(pause)));
}

void TestSessionWindow::guardWithLineClosed_data() {
    QTest::addColumn<QString>("button");
    // One row per button that CommandPanel lists, so a button added there is covered without
    // editing this test.
    for (const CommandPanel::Button& b : CommandPanel::buttons())
        QTest::newRow(b.name) << QString::fromLatin1(b.name);
    // An empty name stands for a click on the panel itself rather than on any button.
    QTest::newRow("panel background") << QString();
}

void TestSessionWindow::guardWithLineClosed() {
    QFETCH(QString, button);
    f->window.load();
    f->prompter.messages.clear();
    // Clicks 2 px in from the panel's top-left corner, on the panel rather than a button.
    if (button.isEmpty())
        QTest::mouseClick(f->window.commandPanel(), Qt::LeftButton, {}, QPoint(2, 2));
    else
        click(button);
    QCOMPARE(f->prompter.messages.size(), 1);
    const Prompt asked = f->prompter.messages.first();
    QCOMPARE(asked.text, Guard);
    QCOMPARE(asked.buttons, Prompter::Buttons::Ok);
    QCOMPARE(asked.icon, Prompter::Icon::None);
    QCOMPARE(asked.title, QString());
    // The guard stops the action before any wire operation: no open, no bytes, no discard.
    QCOMPARE(f->wire.openCount(), 0);
    QVERIFY(f->wire.sent().isEmpty());
    QCOMPARE(f->wire.discardCount(), 0);
}

void TestSessionWindow::panelBackgroundWithLineOpen() {
    open();
    // With the line open, the same background click is silent: no box and no bytes.
    QTest::mouseClick(f->window.commandPanel(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(f->prompter.messages.isEmpty());
    QVERIFY(f->wire.sent().isEmpty());
}

// ---- Connection

void TestSessionWindow::connectAndDisconnect_data() {
    QTest::addColumn<QString>("how");
    // Names starting with 'm' are menu actions, 'i' an image widget, and the rest toolbar actions;
    // a Disconnect action toggles just like Connect.
    QTest::newRow("menu Connect") << "mnuOpen";
    QTest::newRow("menu Disconnect toggles too") << "mnuDisconnectZORV";
    QTest::newRow("toolbar Connect") << "Connect";
    QTest::newRow("toolbar Disconnect toggles too") << "Disconnect";
    QTest::newRow("red image") << "imgNotConnected";
}

void TestSessionWindow::connectAndDisconnect() {
    QFETCH(QString, how);
    f->window.load();
    auto toggle = [&] {
        // Menu and toolbar entries are both QActions and are triggered; only the images need a
        // mouse click.
        if (how.startsWith(u'm'))
            f->action(how)->trigger();
        else if (how.startsWith(u'i'))
            QTest::mouseClick(f->window.findChild<QWidget*>(how), Qt::LeftButton);
        else
            f->action(how)->trigger();
    };
    // Connect.
    const PaceRecorder pace(f->session.terminal(), &f->wire);
    const qint64 start = f->wire.now();
    toggle();
    QVERIFY(f->wire.isOpen());
    QVERIFY(menu("mnuOpen")->isChecked());
    QVERIFY(menu("mnuSendText")->isEnabled());
    QVERIFY(f->window.toolBar()->indicatorShowsConnected());
    // With stored settings cleared, the line opens as COM1 at 57600,n,8,1.
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: 57600,n,8,1"));
    QCOMPARE(panel("Status"), QStringLiteral("Status: COM1"));
    // ConnectTime stays empty until the connect clock's first tick.
    QCOMPARE(panel("ConnectTime"), QString());
    QVERIFY(f->session.connectClock().timer().isActive());
    // Connecting sends three CRs, paced 30, 30, 250 ms, checked both as requested pauses and as
    // real gaps.
    QCOMPARE(f->wire.sent(), QByteArray("\r\r\r"));
    QCOMPARE(pace.trace(), paced("\r\r\r").trace());
    const auto w = f->wire.writes();
    const qint64 pauses[] = {w[0].ms - start, w[1].ms - w[0].ms, w[2].ms - w[1].ms};
    const int want[] = {30, 30, 250};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(pauses[i] >= want[i] - 1, qPrintable(QString::number(pauses[i])));
    QVERIFY(f->prompter.messages.isEmpty());

    // Disconnect, the same way.
    if (how.startsWith(u'i'))
        how = QStringLiteral("imgConnected");
    toggle();
    QVERIFY(!f->wire.isOpen());
    QVERIFY(!menu("mnuOpen")->isChecked());
    QVERIFY(!menu("mnuSendText")->isEnabled());
    QVERIFY(!f->window.toolBar()->indicatorShowsConnected());
    // After a disconnect the panels keep a trailing space, unlike the "Settings:" of a freshly
    // loaded window checked in design().
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: "));
    QCOMPARE(panel("Status"), QStringLiteral("Status: "));
    QCOMPARE(panel("ConnectTime"), QString());
    QVERIFY(!f->session.connectClock().timer().isActive());
    QCOMPARE(f->prompter.texts(),
             QStringList{QStringLiteral("ZORV Terminal Session disconnected")});
    QCOMPARE(f->prompter.messages.first().icon, Prompter::Icon::None);
    QCOMPARE(f->prompter.messages.first().buttons, Prompter::Buttons::Ok);
    // Disconnecting adds no bytes to the three CRs sent on connect.
    QCOMPARE(f->wire.sent(), QByteArray("\r\r\r"));
}

void TestSessionWindow::failedOpenShowsClosedState() {
    f->window.load();
    // The next open on the wire fails with this message.
    f->wire.failOpen(QStringLiteral("COM1 (/dev/ttyUSB0): No such file or directory"));
    f->session.toggleConnection();
    // Two boxes: a warning carrying the open error, then the same disconnected notice a normal
    // disconnect gives.
    QCOMPARE(f->prompter.messages.size(), 2);
    QVERIFY(f->prompter.messages[0].text.contains(QStringLiteral("No such file")));
    QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Warning);
    QCOMPARE(f->prompter.messages[1].text, QStringLiteral("ZORV Terminal Session disconnected"));
    QVERIFY(!menu("mnuOpen")->isChecked());
    QVERIFY(!f->window.toolBar()->indicatorShowsConnected());
    QVERIFY(f->wire.sent().isEmpty());
}

void TestSessionWindow::connectTime() {
    open();
    // 3600 + 120 + 3 = 3723 s, which shows as 01:02:03.
    f->clock.at = f->clock.at.addSecs(3600 + 120 + 3);
    f->session.connectClock().tick();
    QCOMPARE(panel("ConnectTime"), QStringLiteral("01:02:03 "));
    // A further 24 h gives 90123 s, which still shows 01:02:03, so the hours wrap at 24.
    f->clock.at = f->clock.at.addSecs(24 * 3600);
    f->session.connectClock().tick();
    QCOMPARE(panel("ConnectTime"), QStringLiteral("01:02:03 "));
}

void TestSessionWindow::keystrokes() {
    f->window.load();
    // With the line closed, a typed key sends nothing.
    emit f->window.terminalWidget()->keyTyped('a');
    QVERIFY(f->wire.sent().isEmpty());
    open();
    emit f->window.terminalWidget()->keyTyped('a');
    emit f->window.terminalWidget()->keyTyped('1');
    emit f->window.terminalWidget()->keyTyped(13);
    // Lowercase letters go out uppercased, while digits and CR (13) go out unchanged: 'a', '1', 13
    // becomes "A1\r".
    QCOMPARE(f->wire.sent(), QByteArray("A1\r"));
}

void TestSessionWindow::lostDeviceShowsClosedStateOnce() {
    open();
    f->session.reconnection().setEnabledEndingWait(false); // the loss is told in a box
    f->wire.loseDevice(QStringLiteral("the adapter was unplugged"));
    // The loss is reported through the event loop, so the test waits for the first box.
    QTRY_VERIFY(!f->prompter.messages.isEmpty());
    // Runs any events still pending, so a second report of the same loss would show up before the
    // count below.
    QCoreApplication::processEvents();
    QCOMPARE(f->prompter.messages.size(), 1);
    QVERIFY(f->prompter.messages[0].text.contains(QStringLiteral("the adapter was unplugged")));
    QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Warning);
    QVERIFY(!menu("mnuOpen")->isChecked());
    QVERIFY(!menu("mnuSendText")->isEnabled());
    QVERIFY(!f->window.toolBar()->indicatorShowsConnected());
    QCOMPARE(panel("Status"), QStringLiteral("Status: "));
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: "));
    QVERIFY(!f->session.connectClock().timer().isActive());
    // The next toggle opens the line again, as the menus say it is closed.
    f->prompter.messages.clear();
    // The window shows the closed state, so this toggle opens the line again, and without any box.
    f->session.toggleConnection();
    QVERIFY(f->wire.isOpen());
    QVERIFY(f->prompter.messages.isEmpty());
}

void TestSessionWindow::lostDeviceKeepsCapture() {
    open();
    f->session.reconnection().setEnabledEndingWait(false); // the loss is told in a box
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.DAT"));
    f->session.terminal().startCapture(path);
    f->wire.receive("RECORD 1\r\nRECORD 2\r\n");
    f->wire.loseDevice(QStringLiteral("gone"));
    QTRY_VERIFY(!f->prompter.messages.isEmpty());
    // From here on, f names this file and no longer the fixture.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Everything received before the loss stays in the capture file.
    QCOMPARE(f.readAll(), QByteArray("RECORD 1\r\nRECORD 2\r\n"));
}

void TestSessionWindow::deviceLostDuringCommand() {
    // The line goes away between the guard and the end of the command: the command ends
    // without a failure, and the window then shows the closed state and says so once.
    open();
    f->session.reconnection().setEnabledEndingWait(false); // the loss is told in a box
    // The loss must strike while the click is still sending, which needs events to run during the
    // sender's pauses.
    QTimer::singleShot(100, &f->wire, [this] { f->wire.loseDevice(QStringLiteral("gone")); });
    click(QStringLiteral("cmdViewData"));
    // Two boxes, in order: View Data's caution first, then the loss.
    QTRY_COMPARE(f->prompter.messages.size(), 2); // the caution, then the loss
    QVERIFY(f->prompter.messages[1].text.contains(QStringLiteral("gone")));
    QVERIFY(!f->session.terminal().isOpen());
    QVERIFY(!menu("mnuOpen")->isChecked());
    QVERIFY(!f->window.toolBar()->indicatorShowsConnected());
    // REWIND\r alone is 7 bytes and takes 430 ms of pauses, so a loss at 100 ms stops the sending
    // part way into REWIND.
    QVERIFY(f->wire.sent().size() < 7);
}

// ---- Start-up and shut-down (the session's own are in tests/session)

void TestSessionWindow::loadStartsTheSession() {
    // Written before load(), which reads it and applies it to the line.
    storedSettings()->setValue(QStringLiteral("Properties/Settings"), QStringLiteral("9600,E,7,1"));
    f->window.load();
    QCOMPARE(f->session.terminal().lineSettings().toString(), QStringLiteral("9600,E,7,1"));
    QCOMPARE(f->session.configuration().sensorType(), QStringLiteral("ZORV"));
    QVERIFY(!f->window.toolBar()->indicatorShowsConnected());
    // Loading neither connects nor shows any box.
    QVERIFY(f->prompter.messages.isEmpty());
}

void TestSessionWindow::closeBoxRunsShutDown() {
    open();
    // A 1 s deadline keeps the stalled close short.
    f->session.shutDown().setDeadlineSeconds(1);
    // While output is stalled, the "X" stays pending, so the close has undrained output to deal
    // with.
    f->wire.stallOutput(true);
    f->session.terminal().sendText(QStringLiteral("X"));
    f->window.show();
    // The queued Abort answers the prompt raised by this close; with it the close is refused and
    // the program does not end.
    f->prompter.answers << Answer::Abort;
    QVERIFY(!f->window.close());
    QVERIFY(f->window.isVisible());
    QCOMPARE(f->ended, 0);
    // With output flowing again, the next close succeeds and ends the program exactly once.
    f->wire.stallOutput(false);
    QVERIFY(f->window.close());
    QCOMPARE(f->ended, 1);
}

// ---- Look, clock and layout

void TestSessionWindow::design() {
    f->window.load();
    QCOMPARE(f->window.windowTitle(), QStringLiteral("ZORV Terminal Session"));
    QVERIFY(!f->window.windowIcon().isNull());
    // items, captions and enabled run parallel. An empty caption marks a separator, while "Bar2",
    // captioned " -", is an ordinary item.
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
    const QList<bool> enabled = {true, false, true, false, true, true, true, true, true, true};
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = f->action(items[i]);
        QVERIFY2(a, qPrintable(items[i]));
        QCOMPARE(a->text(), captions[i]);
        QCOMPARE(a->isSeparator(), captions[i].isEmpty());
        QCOMPARE(a->isEnabled(), enabled[i]);
    }
    QVERIFY(!menu("mnuOpen")->isChecked());

    QCOMPARE(panel("Status"), QStringLiteral("Status:"));
    QCOMPARE(panel("Settings"), QStringLiteral("Settings:"));
    QCOMPARE(panel("ConnectTime"), QString());
    QCOMPARE(f->window.findChild<QLabel*>("ConnectTime")->toolTip(),
             QStringLiteral("Connect Time"));

    QVERIFY(!f->action("CloseLogFile")->isEnabled());
    QVERIFY(f->action("OpenLogFile")->isEnabled());
    QCOMPARE(f->action("SettingsForXModem")->toolTip(),
             QStringLiteral("Change Comm port settings for XModem data transfer"));
    // Pictures only: a screen reader says each button's and image's tooltip.
    QList<QWidget*> pictures;
    for (QAction* a : f->window.toolBar()->actions())
        if (!a->isSeparator())
            pictures << f->window.toolBar()->widgetForAction(a);
    pictures << f->window.toolBar()->image(true) << f->window.toolBar()->image(false);
    // Nine pictures: the two status images plus seven toolbar buttons, since separators are
    // skipped.
    QCOMPARE(pictures.size(), 9);
    for (QWidget* w : pictures) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        QVERIFY(!w->toolTip().isEmpty());
        // A screen reader's name for each picture is its tooltip.
        QCOMPARE(a->text(QAccessible::Name), w->toolTip());
    }

    QPushButton* status = f->button("cmdShowStatus");
    QCOMPARE(status->text(), QStringLiteral("Show Status"));
    QCOMPARE(status->toolTip(), QStringLiteral("Show ZORV Status"));
    QVERIFY(status->font().bold());
    QCOMPARE(status->font().pointSizeF(), 7.8);
    QVERIFY(status->styleSheet().contains(QStringLiteral("#ffff80")));
    QLineEdit* clockBox = f->window.commandPanel()->clockBox();
    QCOMPARE(clockBox->text(), QStringLiteral("ShowSysTime"));
    QCOMPARE(clockBox->toolTip(), QStringLiteral("System Clock Time"));
    QVERIFY(clockBox->alignment() & Qt::AlignRight);

    // The status-clear timer is set to 2 s but stays idle until a line event shows a status.
    QCOMPARE(f->session.lineEvents().statusClearTimer().interval(), 2000);
    QVERIFY(!f->session.lineEvents().statusClearTimer().isActive());
    // The clock timer runs from load on; the connect clock runs only while connected.
    QVERIFY(f->window.clockTimer().isActive());
    QVERIFY(!f->session.connectClock().timer().isActive());
}

void TestSessionWindow::systemClock() {
    f->window.load();
    f->clock.at = QDateTime(QDate(2025, 3, 7), QTime(7, 5, 9, 400));
    f->window.showClock();
    // Milliseconds are dropped, and the time is followed by two spaces and UTC.
    QCOMPARE(f->window.commandPanel()->clockBox()->text(), QStringLiteral("07:05:09  UTC"));
    QVERIFY(f->window.clockTimer().isActive());
}

void TestSessionWindow::layoutAfterResize_data() {
    QTest::addColumn<QSize>("size");
    // An invalid size leaves the window at its design size.
    QTest::newRow("design") << QSize();
    QTest::newRow("larger") << QSize(900, 640);
    QTest::newRow("narrow") << QSize(120, 500);
}

void TestSessionWindow::layoutAfterResize() {
    QFETCH(QSize, size);
    f->window.load();
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    if (size.isValid())
        f->window.resize(size);
    // Sizes below the window's minimum are not honoured, so all checks below use the client area
    // the window actually got.
    QTest::qWait(50); // the window may not go below its minimum size; take what it got

    const double dpi = f->window.dpi();
    // Positions are specified in units and converted with the window's dpi; each check allows 1 px
    // for rounding.
    auto px = [dpi](double units) { return Units::toPixels(units, dpi); };
    const QRect client = f->window.clientArea();
    const int T = f->window.toolBar()->height();
    const int S = f->window.statusBarPanels()->height();
    QVERIFY(T > 10);
    QVERIFY(S > 10);
    auto inClient = [&](QWidget* w) {
        // Maps the widget's origin into window coordinates, then subtracts the client area's
        // origin, giving a rectangle relative to the client area.
        return QRect(w->mapTo(&f->window, QPoint(0, 0)) - client.topLeft(), w->size());
    };
    const QRect terminal = inClient(f->window.terminalWidget());
    const double tU = Units::fromPixels(T, dpi), sU = Units::fromPixels(S, dpi);
    QVERIFY(qAbs(terminal.left() - px(5)) <= 1);
    // The terminal starts 25 units below the toolbar's height, counted in units, and reaches down
    // to the status bar.
    QVERIFY(qAbs(terminal.top() - px(tU + 25)) <= 1);
    QCOMPARE(terminal.width(), client.width());
    QVERIFY(qAbs(terminal.bottom() + 1 - (client.height() - S)) <= 1);

    const QRect panel = inClient(f->window.commandPanel());
    const int panelW = f->window.commandPanel()->width();
    // The panel's left edge sits 1.175 panel widths in from the right, so a 200 px panel starts
    // 235 px from the client's right edge.
    QVERIFY(qAbs(panel.left() - (client.width() - qRound(panelW * 1.175))) <= 1);
    QVERIFY(qAbs(panel.top() - px(sU + tU / 2 + 25)) <= 1);

    QWidget* frame1 = f->window.toolBar()->indicatorFrame();
    // The indicator frame is centred horizontally over the panel and sits 100 units down.
    QVERIFY(qAbs(frame1->x() - (panel.left() + panelW / 2 - frame1->width() / 2)) <= 1);
    QVERIFY(qAbs(frame1->y() - px(100)) <= 1);
}

void TestSessionWindow::tinyAndMinimizedWindow() {
    f->window.load();
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    const QRect before = f->window.terminalWidget()->geometry();
    // A size too small for the fixed parts must not leave the terminal with a negative height.
    f->window.resize(60, 40);
    QCoreApplication::processEvents();
    QVERIFY(f->window.terminalWidget()->height() >= 0);
    f->window.showMinimized();
    QCoreApplication::processEvents();
    f->window.showNormal();
    f->window.resize(800, 600);
    // After restoring from minimized, the terminal refits to the full client width once layout
    // events have run.
    QTRY_VERIFY(f->window.terminalWidget()->width() == f->window.clientArea().width());
    QVERIFY(f->window.terminalWidget()->geometry() != before);
}

QTEST_MAIN(TestSessionWindow)
#include "tst_sessionwindow.moc"
