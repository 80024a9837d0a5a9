/*
 * Tests how the session window wires capture files, text and XMODEM downloads, the prompt
 * responder, line events and the wake window to its menu, toolbar and command panel. Each test
 * builds a new SessionWindow on a fresh in-memory wire with a scripted prompter and a fake clock,
 * after clearing stored settings. The scripted prompter supplies file names and message answers
 * from its queues and records messages and beeps. The tests push instrument text or line events
 * into the wire, then check the bytes sent, the serial settings, the status bar panels, the
 * capture state shown in the caption, menu and toolbar, and the files written.
 */
#include "AppSettings.h"
#include "CommandPanel.h"
#include "FakeClock.h"
#include "MemoryWire.h"
#include "ScriptedPrompter.h"
#include "SessionStatusBar.h"
#include "SessionToolBar.h"
#include "SessionWindow.h"
#include "StoredSettings.h"
#include "WakeWindow.h"
#include "XmodemBlocks.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

// The session window's wiring of capture, download, prompt responder, line events and the
// wake window.
class TestFrmResponder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void captureFromMenuAndToolbar();
    void textDumpFromThePanel();
    void transferDataFromThePanel();
    void xmodemTools();
    void commandsDuringADownload();
    void lineErrorCancelShowsClosedState();
    void statusEventClearedByTimer2();
    void snoozingShowsTheWakeWindow();

private:
    void open();
    // Panel keys are given as Latin-1 C strings and looked up in the window's status bar.
    QString panel(const char* key) const {
        return window->statusBarPanels()->panelText(QString::fromLatin1(key));
    }
    // Caption, menu items and toolbar buttons of the capture state.
    void checkCapture(const QString& fileTitle) const {
        // An empty title means no capture: the caption has no file name, Open is enabled and Close
        // is disabled; a title reverses all four.
        const bool on = !fileTitle.isEmpty();
        QCOMPARE(window->windowTitle(), on ? QStringLiteral("ZORV Terminal Session - ") + fileTitle
                                           : QStringLiteral("ZORV Terminal Session"));
        QCOMPARE(window->menuItem(QStringLiteral("mnuOpenLog"))->isEnabled(), !on);
        QCOMPARE(window->toolBar()->button(QStringLiteral("OpenLogFile"))->isEnabled(), !on);
        QCOMPARE(window->menuItem(QStringLiteral("mnuCloseLog"))->isEnabled(), on);
        QCOMPARE(window->toolBar()->button(QStringLiteral("CloseLogFile"))->isEnabled(), on);
    }

    ScriptedPrompter prompter;
    FakeClock clock;
    std::unique_ptr<MemoryWire> wire;
    std::unique_ptr<SessionWindow> window;
    std::unique_ptr<QTemporaryDir> dir;
};

void TestFrmResponder::init() {
    storedSettings()->clear();
    prompter = ScriptedPrompter{};
    dir = std::make_unique<QTemporaryDir>();
    wire = std::make_unique<MemoryWire>();
    window = std::make_unique<SessionWindow>(&prompter, &clock, wire->factory());
    window->setProgramEnder([] {});
    window->Form_Load();
}

void TestFrmResponder::cleanup() {
    window.reset();
    wire.reset();
}

void TestFrmResponder::open() {
    window->mnuOpen_Click();
    QVERIFY(window->comm().lineOpen());
    wire->clearSent();
    prompter.messages.clear();
}

void TestFrmResponder::captureFromMenuAndToolbar() {
    const QString path = dir->filePath(QStringLiteral("cap.DAT"));
    checkCapture(QString());

    // The queued path is the answer to the next file prompt the window asks.
    prompter.files.enqueue(path);
    window->menuItem(QStringLiteral("mnuOpenLog"))->trigger();
    checkCapture(QStringLiteral("cap.DAT"));
    // CaptureOpen is read through int and is 1 while a capture file is open.
    QCOMPARE(int(window->state().CaptureOpen), 1);

    window->tbrToolBar_ButtonClick(QStringLiteral("CloseLogFile"));
    checkCapture(QString());
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Data has been saved to file ") + path});

    // The toolbar opens too, and a file that cannot be written leaves "No capture".
    prompter.files.enqueue(dir->filePath(QStringLiteral("cap.DAT/inside.DAT")));
    window->tbrToolBar_ButtonClick(QStringLiteral("OpenLogFile"));
    QCOMPARE(prompter.messages.constLast().icon, Prompter::Icon::Warning);
    checkCapture(QString());
}

void TestFrmResponder::textDumpFromThePanel() {
    open();
    const QString path = dir->filePath(QStringLiteral("dump.DAT"));
    prompter.files.enqueue(path);
    // The panel button asks for a file, opens the capture on it and sends the dump command.
    window->commandPanel()->button(QStringLiteral("cmdSaveTextData"))->click();
    QCOMPARE(wire->sent(), QByteArray("TEXT.DUMP\r"));
    checkCapture(QStringLiteral("dump.DAT"));

    wire->receive("TEXT.DUMP\r\n00001 data\r\nOK\r\n");
    // The capture closes by itself after the reply ending in OK has been processed, which happens
    // on a later event loop turn, hence QTRY.
    QTRY_COMPARE(int(window->state().CaptureOpen), 0);
    checkCapture(QString());
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Data has been saved to file ") + path});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file holds the received text including the final OK.
    QVERIFY(f.readAll().contains("00001 data\r\nOK"));
}

void TestFrmResponder::transferDataFromThePanel() {
    open();
    const QString path = dir->filePath(QStringLiteral("data.DATX"));
    prompter.files.enqueue(path);
    window->commandPanel()->button(QStringLiteral("cmdXmodemDataDump"))->click();
    // The panel button sends the read command, marks the download active and remembers the chosen
    // file.
    QCOMPARE(wire->sent(), QByteArray("READ.DATA\r"));
    QCOMPARE(int(window->state().DownloadActive), 1);
    QCOMPARE(window->state().BinaryFileName, path);

    wire->clearSent();
    // Each instrument prompt is answered in turn: Y to the size, Y to the speed change, then a
    // carriage return. sent accumulates because it was cleared only once.
    wire->receive("Send 4800 bytes ? (Y/N)");
    QTRY_COMPARE(wire->sent(), QByteArray("Y"));
    wire->receive("Y\r\nGo to 115.2 kbaud? (Y/N)");
    QTRY_COMPARE(wire->sent(), QByteArray("YY"));
    wire->receive("Y\r\nEnter CR when ready");
    QTRY_COMPARE(wire->sent(), QByteArray("YY\r"));
    // After the carriage return the line is at 115200 baud with no handshaking, and the settings
    // panel shows it.
    QCOMPARE(wire->settings().toString(), QStringLiteral("115200,n,8,1"));
    QCOMPARE(wire->handshaking(), Handshaking::None);
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: 115200,n,8,1"));
    // This message ends the download, sends one more carriage return and puts the line back to
    // 9600 baud.
    wire->receive("\r\nSetting to 9600 baud\r\n");
    QTRY_COMPARE(int(window->state().DownloadActive), 0);
    QTRY_COMPARE(wire->sent(), QByteArray("YY\r\r"));
    QCOMPARE(wire->settings().toString(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: 9600,n,8,1"));
}

void TestFrmResponder::xmodemTools() {
    open();
    // The toolbar button switches to 115200 with handshaking 0 and shows it in the settings panel.
    window->tbrToolBar_ButtonClick(QStringLiteral("SettingsForXModem"));
    QCOMPARE(window->comm().settings(), QStringLiteral("115200,n,8,1"));
    QCOMPARE(window->comm().handshaking(), 0);
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: 115200,n,8,1"));

    int asked = 0;
    // The save-file asker returns an empty name, so the transfer started by the next button asks
    // exactly once and goes no further.
    window->comm().setSaveFileAsker([&] {
        ++asked;
        return QString();
    });
    window->tbrToolBar_ButtonClick(QStringLiteral("XModemDataTransfer"));
    QCOMPARE(prompter.texts().value(0),
             QStringLiteral("Status of SaxComm1 = 115200,n,8,1 ; 0 ; True"));
    QCOMPARE(asked, 1);
}

void TestFrmResponder::commandsDuringADownload() {
    // A byte on the line would corrupt the transfer: each click is refused and says why once,
    // a typed key beeps, and the download goes on undisturbed.
    open();
    const QString path = dir->filePath(QStringLiteral("data.DATX"));
    // Starting a receive writes the single C that invites the sender to begin an XMODEM transfer
    // with CRC.
    window->comm().setReceiveFile(path);
    QCOMPARE(wire->sent(), QByteArray("C"));
    const QString running =
        QStringLiteral("A download is running: wait for it to end, or cancel it.");

    window->commandPanel()->button(QStringLiteral("cmdSendInterrupt"))->click();
    QCOMPARE(prompter.texts(), QStringList{running});
    window->commandPanel()->button(QStringLiteral("cmdShowStatus"))->click();
    window->tbrToolBar_ButtonClick(QStringLiteral("SettingsForXModem"));
    QCOMPARE(prompter.texts(), (QStringList{running, running, running}));
    // A typed key only beeps: no message, no byte sent and no speed change.
    emit window->comm().KeyPress('a');
    QCOMPARE(prompter.beeps, 1);
    QCOMPARE(prompter.messages.size(), 3);
    QCOMPARE(wire->sent(), QByteArray("C"));
    QCOMPARE(wire->settings().speed, 57600);

    const QByteArray data(1024, 'd');
    // One full 1024-byte block needs no padding, so after the end marker the file matches the data
    // byte for byte and the receive is over.
    wire->receive(xmodem_test::blocks(data, {1024}) + xmodem_test::EndOfTransfer);
    QVERIFY(!window->comm().receiving());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), data);
}

void TestFrmResponder::lineErrorCancelShowsClosedState() {
    open();
    QVERIFY(window->menuItem(QStringLiteral("mnuOpen"))->isChecked());
    // The queued Cancel answers the error message; Cancel closes the line, while OK would leave it
    // open.
    prompter.answers.enqueue(Prompter::Answer::Cancel);
    // The test expects this line event to show as Framing Error with a beep.
    wire->lineEvent(1004);
    QTRY_VERIFY(!window->comm().lineOpen());
    QCOMPARE(prompter.beeps, 1);
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Framing Error")});
    QCOMPARE(prompter.messages[0].title, QStringLiteral("Click Cancel to quit, OK to ignore."));
    // The window follows the line, without the disconnect message.
    QVERIFY(!window->menuItem(QStringLiteral("mnuOpen"))->isChecked());
    QVERIFY(!window->menuItem(QStringLiteral("mnuSendText"))->isEnabled());
    QVERIFY(!window->toolBar()->indicatorShowsConnected());
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: "));
    QVERIFY(panel("ConnectTime").isEmpty());
    // Timer2 is running after the error, as it is after the status event in the next test.
    QVERIFY(window->timer2().isActive());
    // The toggle opens the line again.
    window->mnuOpen_Click();
    QVERIFY(window->comm().lineOpen());
}

void TestFrmResponder::statusEventClearedByTimer2() {
    open();
    // This line event shows a CTS change in the status panel without a beep, and timer2 starts.
    wire->lineEvent(3);
    QTRY_COMPARE(panel("Status"), QStringLiteral("Status: Change in CTS Detected"));
    QVERIFY(window->timer2().isActive());
    QCOMPARE(prompter.beeps, 0);
    // Timer2 clears the status panel within 3 s and then stops itself.
    QTRY_COMPARE_WITH_TIMEOUT(panel("Status"), QStringLiteral("Status: "), 3000);
    QVERIFY(!window->timer2().isActive());
}

void TestFrmResponder::snoozingShowsTheWakeWindow() {
    open();
    wire->receive("\r\nSNOOZING\r\n");
    WakeWindow* wake = nullptr;
    // The SNOOZING line from the instrument creates and shows a WakeWindow child.
    QTRY_VERIFY((wake = window->findChild<WakeWindow*>()) && wake->isVisible());
    wire->receive("\r\nSNOOZING\r\n");
    // A second SNOOZING reuses the same window rather than adding another.
    QTRY_COMPARE(window->findChildren<WakeWindow*>().size(), 1);
    QCOMPARE(wake->windowIcon().pixmap(16).toImage(), window->windowIcon().pixmap(16).toImage());
    // Clicking the wake picture hides the window and sends two Ctrl-C characters.
    QTest::mouseClick(wake->wakeUpPic(), Qt::LeftButton);
    QVERIFY(!wake->isVisible());
    QCOMPARE(wire->sent(), QByteArray("\x03\x03"));
}

QTEST_MAIN(TestFrmResponder)
#include "tst_frm_responder.moc"
