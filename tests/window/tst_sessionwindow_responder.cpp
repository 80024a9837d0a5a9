/*
 * Checks how the session window's menus, toolbar buttons, command panel and line events reach
 * capture, XMODEM download, the responder that answers the instrument's prompts, and the wake
 * window. The checks use the same fixture: an in-memory wire and a scripted prompter that also
 * supplies save-dialog paths. init() gives each test a loaded window and a fresh temporary
 * directory, and open() connects, then clears the wire and the messages. Instrument replies are
 * fed with wire.receive, and QTRY waits stand wherever handling them needs the event loop.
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
#include "TerminalWidget.h"
#include "WakeWindow.h"
#include "WindowFixture.h"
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
class TestSessionWindowResponder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void captureFromMenuAndToolbar();
    void textDumpFromThePanel();
    void transferDataFromThePanel();
    void xmodemTools();
    void commandsDuringADownload();
    void closeBoxDuringADownload();
    void lineEventCancelShowsClosedState();
    void statusEventClearedByTimer2();
    void snoozingShowsTheWakeWindow();

private:
    void open();
    // Triggers the QAction behind a toolbar button, as a click on the button would.
    void toolButton(const QString& key) { f->action(key)->trigger(); }
    QString panel(const char* key) const { return f->panel(QString::fromLatin1(key)); }
    // Caption, menu items and toolbar buttons of the capture state.
    void checkCapture(const QString& fileTitle) const {
        // An empty title stands for "no capture": plain caption, Open entries enabled, Close
        // entries disabled.
        const bool on = !fileTitle.isEmpty();
        QCOMPARE(f->window.windowTitle(),
                 on ? QStringLiteral("ZORV Terminal Session - ") + fileTitle
                    : QStringLiteral("ZORV Terminal Session"));
        QCOMPARE(f->action(QStringLiteral("mnuOpenLog"))->isEnabled(), !on);
        QCOMPARE(f->action(QStringLiteral("OpenLogFile"))->isEnabled(), !on);
        QCOMPARE(f->action(QStringLiteral("mnuCloseLog"))->isEnabled(), on);
        QCOMPARE(f->action(QStringLiteral("CloseLogFile"))->isEnabled(), on);
    }

    std::unique_ptr<WindowFixture> f;
    // Recreated in each init(), so every test writes into an empty directory.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestSessionWindowResponder::init() {
    storedSettings()->clear();
    dir = std::make_unique<QTemporaryDir>();
    f = std::make_unique<WindowFixture>();
    f->window.load();
}

void TestSessionWindowResponder::cleanup() {
    f.reset();
}

void TestSessionWindowResponder::open() {
    f->session.toggleConnection();
    QVERIFY(f->session.terminal().isOpen());
    f->wire.clearSent();
    f->prompter.messages.clear();
}

void TestSessionWindowResponder::captureFromMenuAndToolbar() {
    const QString path = dir->filePath(QStringLiteral("cap.DAT"));
    checkCapture(QString());

    // The queued path is what the next save dialog returns.
    f->prompter.files.enqueue(path);
    f->action(QStringLiteral("mnuOpenLog"))->trigger();
    checkCapture(QStringLiteral("cap.DAT"));
    QCOMPARE(int(f->session.capture().capturing()), 1);

    toolButton(QStringLiteral("CloseLogFile"));
    checkCapture(QString());
    // Closing the capture reports the full path of the saved file.
    QCOMPARE(f->prompter.texts(),
             QStringList{QStringLiteral("Data has been saved to file ") + path});

    // The toolbar opens too, and a file that cannot be written leaves "No capture".
    f->prompter.files.enqueue(dir->filePath(QStringLiteral("cap.DAT/inside.DAT")));
    toolButton(QStringLiteral("OpenLogFile"));
    QCOMPARE(f->prompter.messages.constLast().icon, Prompter::Icon::Warning);
    checkCapture(QString());
}

void TestSessionWindowResponder::textDumpFromThePanel() {
    open();
    const QString path = dir->filePath(QStringLiteral("dump.DAT"));
    f->prompter.files.enqueue(path);
    f->button(QStringLiteral("cmdSaveTextData"))->click();
    // The panel button both sends the command and opens capture on the chosen file.
    QCOMPARE(f->wire.sent(), QByteArray("TEXT.DUMP\r"));
    checkCapture(QStringLiteral("dump.DAT"));

    f->wire.receive("TEXT.DUMP\r\n00001 data\r\nOK\r\n");
    // Capture ends on its own once the reply's closing OK arrives, without a Close click.
    QTRY_COMPARE(int(f->session.capture().capturing()), 0);
    checkCapture(QString());
    QCOMPARE(f->prompter.texts(),
             QStringList{QStringLiteral("Data has been saved to file ") + path});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("00001 data\r\nOK"));
}

void TestSessionWindowResponder::transferDataFromThePanel() {
    open();
    const QString path = dir->filePath(QStringLiteral("data.DATX"));
    f->prompter.files.enqueue(path);
    f->button(QStringLiteral("cmdXmodemDataDump"))->click();
    QCOMPARE(f->wire.sent(), QByteArray("READ.DATA\r"));
    QCOMPARE(int(f->session.download().armed()), 1);
    QCOMPARE(f->session.download().file(), path);

    // Cleared once here, so the expected sent bytes below build up: "Y", "YY", "YY\r", then
    // "YY\r\r".
    f->wire.clearSent();
    f->wire.receive("Send 4800 bytes ? (Y/N)");
    QTRY_COMPARE(f->wire.sent(), QByteArray("Y"));
    f->wire.receive("Y\r\nGo to 115.2 kbaud? (Y/N)");
    QTRY_COMPARE(f->wire.sent(), QByteArray("YY"));
    f->wire.receive("Y\r\nEnter CR when ready");
    QTRY_COMPARE(f->wire.sent(), QByteArray("YY\r"));
    // After the CR answer the line moves to 115200,n,8,1 with no flow control, and the Settings
    // panel follows.
    QCOMPARE(f->wire.settings().toString(), QStringLiteral("115200,n,8,1"));
    QCOMPARE(f->wire.flowControl(), FlowControl::None);
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: 115200,n,8,1"));
    // The instrument's announcement of 9600 baud disarms the download, answers with a CR and
    // returns the line to 9600.
    f->wire.receive("\r\nSetting to 9600 baud\r\n");
    QTRY_COMPARE(int(f->session.download().armed()), 0);
    QTRY_COMPARE(f->wire.sent(), QByteArray("YY\r\r"));
    QCOMPARE(f->wire.settings().toString(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: 9600,n,8,1"));
}

void TestSessionWindowResponder::xmodemTools() {
    open();
    toolButton(QStringLiteral("SettingsForXModem"));
    // The XModem settings button switches the line to 115200 with no flow control at once.
    QCOMPARE(f->session.terminal().lineSettings().toString(), QStringLiteral("115200,n,8,1"));
    QCOMPARE(int(f->session.terminal().flowControl()), 0);
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: 115200,n,8,1"));

    toolButton(QStringLiteral("XModemDataTransfer"));
    // The transfer button first reports the line's status, then opens its own save dialog.
    QCOMPARE(f->prompter.texts().value(0),
             QStringLiteral("Status of SaxComm1 = 115200,n,8,1 ; 0 ; True"));
    QCOMPARE(f->prompter.fileRequests.size(), 1); // its own save dialog
}

void TestSessionWindowResponder::commandsDuringADownload() {
    // A byte on the line would corrupt the transfer: each click is refused and says why once,
    // a typed key beeps, and the download goes on undisturbed.
    open();
    const QString path = dir->filePath(QStringLiteral("data.DATX"));
    // Starting a receive sends a single 'C', the XMODEM request for CRC blocks.
    f->session.terminal().receiveInto(path);
    QCOMPARE(f->wire.sent(), QByteArray("C"));
    const QString running =
        QStringLiteral("A download is running: wait for it to end, or cancel it.");

    f->button(QStringLiteral("cmdSendInterrupt"))->click();
    QCOMPARE(f->prompter.texts(), QStringList{running});
    f->button(QStringLiteral("cmdShowStatus"))->click();
    toolButton(QStringLiteral("SettingsForXModem"));
    // Each refused click, whether panel or toolbar, gives one box with the same text.
    QCOMPARE(f->prompter.texts(), (QStringList{running, running, running}));
    emit f->window.terminalWidget()->keyTyped('a');
    // A typed key beeps and shows no box, so the message count stays at three.
    QCOMPARE(f->prompter.beeps, 1);
    QCOMPARE(f->prompter.messages.size(), 3);
    QCOMPARE(f->wire.sent(), QByteArray("C"));
    // None of the refused actions changes the line, which stays at 57600.
    QCOMPARE(f->wire.settings().speed, 57600);

    const QByteArray data(1024, 'd');
    // One 1024-byte block and the end-of-transfer byte finish the receive, and the file then holds
    // exactly the data.
    f->wire.receive(xmodem_test::blocks(data, {1024}) + xmodem_test::EndOfTransfer);
    QVERIFY(!f->session.terminal().receiving());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), data);
}

// The close box in the middle of a receive: the window stays until the instrument has been
// cancelled and followed back to 9600 baud, then the program ends, naming the kept blocks.
void TestSessionWindowResponder::closeBoxDuringADownload() {
    open();
    const QString path = dir->filePath(QStringLiteral("data.DATX"));
    f->prompter.files.enqueue(path);
    f->button(QStringLiteral("cmdXmodemDataDump"))->click();
    f->wire.receive("\r\nSend 2048 bytes ? (Y/N)");
    f->wire.receive("Y\r\nGo to 115.2 kbaud? (Y/N)");
    f->wire.receive("Y\r\nEnter CR when ready");
    f->wire.receive("\r\nStart XMODEM 1K reception now.\r\n");
    // 1029 bytes is one whole 1K block frame: 1 header byte, 2 block-number bytes, 1024 data bytes
    // and a 2-byte CRC. So only the first of the two blocks arrives.
    f->wire.receive(xmodem_test::blocks(QByteArray(2048, 'd'), {1024, 1024}).left(1029));
    QVERIFY(f->session.terminal().receiving());
    f->wire.clearSent();
    f->window.show();

    QVERIFY(!f->window.close()); // not yet
    QVERIFY(f->window.isVisible());
    // The refused close first sends Cancel to the instrument.
    QCOMPARE(f->wire.sent(), xmodem_test::Cancel);
    QCOMPARE(panel("Status"), QStringLiteral("Status: Ending the download on the instrument"));
    QCOMPARE(f->ended, 0);
    // The instrument's return to 9600 lets the close finish: a CR goes out, the line drops to 9600
    // and the program ends.
    f->wire.receive("\r\nSetting to 9600 baud\r\n");
    QTRY_COMPARE(f->ended, 1);
    QCOMPARE(f->wire.sent(), xmodem_test::Cancel + "\r");
    QCOMPARE(f->wire.settings().toString(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(f->prompter.messages.size(), 1);
    QCOMPARE(f->prompter.messages[0].icon, Prompter::Icon::Information);
    QVERIFY2(f->prompter.texts()[0].endsWith(QStringLiteral("; they are in %1.partial").arg(path)),
             qPrintable(f->prompter.texts()[0]));
    // The partial file keeps the one complete block, 1024 bytes.
    QCOMPARE(QFile(path + QStringLiteral(".partial")).size(), qint64(1024));
}

void TestSessionWindowResponder::lineEventCancelShowsClosedState() {
    open();
    QVERIFY(f->action(QStringLiteral("mnuOpen"))->isChecked());
    // The queued Cancel answers the Framing Error box, which asks whether to quit.
    f->prompter.answers.enqueue(Prompter::Answer::Cancel);
    f->wire.lineEvent(LineEvent::FramingError);
    QTRY_VERIFY(!f->session.terminal().isOpen());
    QCOMPARE(f->prompter.beeps, 1);
    QCOMPARE(f->prompter.texts(), QStringList{QStringLiteral("Framing Error")});
    QCOMPARE(f->prompter.messages[0].title, QStringLiteral("Click Cancel to quit, OK to ignore."));
    // The window follows the line, without the disconnect message.
    QVERIFY(!f->action(QStringLiteral("mnuOpen"))->isChecked());
    QVERIFY(!f->action(QStringLiteral("mnuSendText"))->isEnabled());
    QVERIFY(!f->window.toolBar()->indicatorShowsConnected());
    QCOMPARE(panel("Settings"), QStringLiteral("Settings: "));
    QVERIFY(panel("ConnectTime").isEmpty());
    // The status-clear timer starts even though the line has been closed.
    QVERIFY(f->session.lineEvents().statusClearTimer().isActive());
    // The toggle opens the line again.
    f->session.toggleConnection();
    QVERIFY(f->session.terminal().isOpen());
}

void TestSessionWindowResponder::statusEventClearedByTimer2() {
    open();
    // A CTS change shows only a status text: no box and no beep.
    f->wire.lineEvent(LineEvent::CtsChange);
    QTRY_COMPARE(panel("Status"), QStringLiteral("Status: Change in CTS Detected"));
    QVERIFY(f->session.lineEvents().statusClearTimer().isActive());
    QCOMPARE(f->prompter.beeps, 0);
    // The 2000 ms clear timer empties the status; the 3000 ms timeout leaves room for it.
    QTRY_COMPARE_WITH_TIMEOUT(panel("Status"), QStringLiteral("Status: "), 3000);
    QVERIFY(!f->session.lineEvents().statusClearTimer().isActive());
}

void TestSessionWindowResponder::snoozingShowsTheWakeWindow() {
    open();
    f->wire.receive("\r\nSNOOZING\r\n");
    WakeWindow* wake = nullptr;
    QTRY_VERIFY((wake = f->window.findChild<WakeWindow*>()) && wake->isVisible());
    // A second SNOOZING shows the same wake window and does not add another.
    f->wire.receive("\r\nSNOOZING\r\n");
    QTRY_COMPARE(f->window.findChildren<WakeWindow*>().size(), 1);
    QCOMPARE(wake->windowIcon().pixmap(16).toImage(), f->window.windowIcon().pixmap(16).toImage());
    QTest::mouseClick(wake->wakeButton(), Qt::LeftButton);
    QVERIFY(!wake->isVisible());
    // The wake button hides the window and sends two ETX bytes.
    QCOMPARE(f->wire.sent(), QByteArray("\x03\x03"));
}

QTEST_MAIN(TestSessionWindowResponder)
#include "tst_sessionwindow_responder.moc"
