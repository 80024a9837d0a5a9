/*
 * Drives the prompt responder and the download actions through a fresh SessionFixture per test:
 * answers are queued on the fake prompter (file names, Yes/No/Cancel), the instrument's text is
 * fed in with wire.receive, and a download action or the responder then runs. Each test checks the
 * outcome on several sides at once: the bytes sent on the wire, whether the download is armed and
 * for which file, the line settings in the terminal and on the wire, the view's panels and log,
 * and the prompter's boxes and dialogs. Downloads are played out with XMODEM blocks from
 * XmodemBlocks.h, and Download::finished reports each Transfer Data as one ProcedureOutcome value.
 */
#include "SessionFixture.h"
#include "TestFiles.h"
#include "XmodemBlocks.h"
#include "ZorvCommands.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The prompt responder, fed the instrument's text (each prompt x text dump x download), and
// the download's user actions: Transfer Data and the two XMODEM toolbar tools.
class TestResponder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void respond_data();
    void respond();
    void transferData_data();
    void transferData();
    void transferDataAsksBeforeReplacing_data();
    void transferDataAsksBeforeReplacing();
    void downloadSettingsByHand_data();
    void downloadSettingsByHand();
    void receiveFileByHand_data();
    void receiveFileByHand();
    void receiveFileByHandThenReceive();
    void announcedSize_data();
    void announcedSize();
    void lineLostDuringADownload();
    void outcomeOfTransferData_data();
    void outcomeOfTransferData();

private:
    // Shared by every test and data row of this object, so files left by one row are still there
    // for the next; tests remove or rewrite the files they depend on.
    QTemporaryDir m_dir;
};

// Runs before each test function and only checks that the shared directory exists.
void TestResponder::init() {
    QVERIFY(m_dir.isValid());
}

// Each row is one piece of instrument text met in one capture/download state, with the expected
// state afterwards; the loops give 4 states x 8 texts = 32 rows, plus one row with no prompt.
void TestResponder::respond_data() {
    QTest::addColumn<QByteArray>("text"); // what the instrument says
    QTest::addColumn<bool>("textDump");
    QTest::addColumn<bool>("download");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("textDumpAfter");
    QTest::addColumn<bool>("downloadAfter");
    QTest::addColumn<QString>("lineAfter"); // settings in force
    QTest::addColumn<int>("flowAfter");
    QTest::addColumn<QString>("panel"); // "" when the Settings panel is not written
    QTest::addColumn<bool>("closesCapture");
    QTest::addColumn<bool>("wakes");
    // When true, the XMODEM receive has started, so respond checks for receiving instead of
    // comparing the exact bytes sent.
    QTest::addColumn<bool>("receives");

    // start is the line the fixture opens with; fast and slow are the settings the responder
    // switches to on the download prompts.
    const QString start = QStringLiteral("57600,n,8,1");
    const QString fast = QStringLiteral("115200,n,8,1");
    const QString slow = QStringLiteral("9600,n,8,1");
    for (bool dump : {false, true}) {
        for (bool dl : {false, true}) {
            // For example dump=true and dl=false give the tag "dump idle", and the OK row is named
            // "dump idle OK".
            const QByteArray tag = QByteArray(dump ? "dump" : "nodump") + (dl ? " armed" : " idle");
            // Returns the new row by reference so the << chain that follows fills that row; tag is
            // rebuilt on each inner pass.
            auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow((tag + " " + what).constData());
            };
            // "OK" ends a text dump only.
            row("OK") << QByteArray("\r\nOK\r\n") << dump << dl << QByteArray() << false << dl
                      << start << 1 << QString() << dump << false << false;
            // "SNOOZING": the wake window in every state.
            row("SNOOZING") << QByteArray("\r\nSNOOZING\r\n") << dump << dl << QByteArray() << dump
                            << dl << start << 1 << QString() << false << true << false;
            // Only an armed download answers Y; whether a text dump runs makes no difference to
            // the answer.
            row("bytes?") << QByteArray("Send 4800 bytes ? (Y/N)") << dump << dl
                          << (dl ? QByteArray("Y") : QByteArray()) << dump << dl << start << 1
                          << QString() << false << false << false;
            // The text begins with "Y\r\n", the instrument echoing the answer to the previous
            // question.
            row("115.2 kbaud?") << QByteArray("Y\r\nGo to 115.2 kbaud? (Y/N)") << dump << dl
                                << (dl ? QByteArray("Y") : QByteArray()) << dump << dl << start << 1
                                << QString() << false << false << false;
            // Armed: a CR goes out, the line moves to 115200 with flow control 0 and the Settings
            // panel is written; idle: nothing changes and flow stays 1.
            row("Enter CR") << QByteArray("Y\r\nEnter CR when ready") << dump << dl
                            << (dl ? QByteArray("\r") : QByteArray()) << dump << dl
                            << (dl ? fast : start) << (dl ? 0 : 1)
                            << (dl ? QStringLiteral("Settings: ") + fast : QString()) << false
                            << false << false;
            // Nothing is sent here: when armed, the terminal starts receiving instead.
            row("start XMODEM") << QByteArray("\r\nStart XMODEM 1K reception now.\r\n") << dump
                                << dl << QByteArray() << dump << dl << start << 1 << QString()
                                << false << false << dl;
            // Back to 9600 leaves the flow control as it was.
            row("back to 9600") << QByteArray("\r\nSetting to 9600 baud\r\n") << dump << dl
                                << (dl ? QByteArray("\r") : QByteArray()) << dump << false
                                << (dl ? slow : start) << 1
                                << (dl ? QStringLiteral("Settings: ") + slow : QString()) << false
                                << false << false;
            // Text that matches no prompt leaves every state as it was.
            row("NEPH S/N") << QByteArray("NEPH SENSOR S/N IS 4711\r\n") << dump << dl
                            << QByteArray() << dump << dl << start << 1 << QString() << false
                            << false << false;
        }
    }
    // A dump and an armed download both survive ordinary command output.
    QTest::newRow("no prompt in the text, armed dump")
        << QByteArray("ZORV> STATUS\r\nok\r\n") << true << true << QByteArray() << true << true
        << start << 1 << QString() << false << false << false;
}

void TestResponder::respond() {
    QFETCH(QByteArray, text);
    QFETCH(bool, textDump);
    QFETCH(bool, download);
    QFETCH(QByteArray, sent);
    QFETCH(bool, textDumpAfter);
    QFETCH(bool, downloadAfter);
    QFETCH(QString, lineAfter);
    QFETCH(int, flowAfter);
    QFETCH(QString, panel);
    QFETCH(bool, closesCapture);
    QFETCH(bool, wakes);
    QFETCH(bool, receives);

    // Built inside the test so every row starts from its own session.
    SessionFixture f;
    const QString capturePath = m_dir.filePath(QStringLiteral("dump.DAT"));
    const QString binary = m_dir.filePath(QStringLiteral("data.DATX"));
    // The capture file from an earlier row would otherwise still exist in the shared directory.
    QFile::remove(capturePath);
    // A capture runs, for a text dump or opened by hand; a download is armed by Transfer Data.
    f.prompter.files.enqueue(capturePath);
    // Both ways consume the queued capture path; only saveTextData makes it a text dump, which is
    // what "OK" can end.
    if (textDump)
        f.capture.saveTextData();
    else
        f.capture.openLogFile();
    // The second queued name is the one Transfer Data's dialog takes.
    if (download) {
        f.prompter.files.enqueue(binary);
        f.downloadActions.transferData();
    }
    QVERIFY(f.capture.capturing());
    // Clears what the setup produced (Transfer Data sends its own request), so only the reaction
    // to text is checked.
    f.view.log.clear();
    f.wire.clearSent();

    f.wire.receive(text);

    // The receive sends its own start byte (receiveFileByHandThenReceive sees "C"), so only the
    // absence of a Y or CR answer is checked.
    if (receives) {
        QVERIFY(f.terminal.receiving());
        QVERIFY(!f.wire.sent().contains('Y'));
        QVERIFY(!f.wire.sent().contains('\r'));
    } else {
        QCOMPARE(f.wire.sent(), sent);
        QVERIFY(!f.terminal.receiving());
    }
    QCOMPARE(f.capture.textDumpActive(), textDumpAfter);
    QCOMPARE(f.download.armed(), downloadAfter);
    QCOMPARE(f.download.file(), download ? binary : QString());
    // Compared in the terminal and on the wire, so a switch must reach the port and not only be
    // recorded.
    QCOMPARE(f.terminal.lineSettings().toString(), lineAfter);
    QCOMPARE(int(f.terminal.flowControl()), flowAfter);
    QCOMPARE(f.wire.settings().toString(), lineAfter);
    // With no expected panel, no "settings:" entry may appear in the view log at all, not merely a
    // panel left unchanged.
    if (panel.isEmpty())
        QVERIFY(!f.view.log.join('\n').contains(QStringLiteral("settings:")));
    else
        QCOMPARE(f.view.panels.settings, panel);
    QCOMPARE(f.view.wakeShown, wakes ? 1 : 0);
    // Ending a dump shows one plain OK box naming the file and stops the capture in the session,
    // the view and the terminal.
    if (closesCapture) {
        QCOMPARE(f.prompter.texts(),
                 QStringList{QStringLiteral("Data has been saved to file ") + capturePath});
        QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::None);
        QCOMPARE(f.prompter.messages[0].buttons, Prompter::Buttons::Ok);
        QVERIFY(!f.capture.capturing());
        QVERIFY(!f.view.capturing);
        QVERIFY(f.terminal.capturePath().isEmpty());
    } else {
        QVERIFY(f.prompter.messages.isEmpty());
        QVERIFY(f.capture.capturing());
        QCOMPARE(f.terminal.capturePath(), capturePath);
    }
}

// Each row presses Transfer Data once per entry of chosen, after an optional earlier press that
// armed the download for old.DATX.
void TestResponder::transferData_data() {
    QTest::addColumn<bool>("lineOpen");
    QTest::addColumn<bool>("armedBefore");   // by an earlier Transfer Data into old.DATX
    QTest::addColumn<QStringList>("chosen"); // one entry per press; "" cancels its dialog
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("armedAfter");
    QTest::addColumn<QString>("nameAfter"); // "" when none was ever chosen
    QTest::addColumn<QStringList>("messages");

    // Shown instead of any dialog when the line is closed.
    const QString guard =
        QStringLiteral("These options are not available until a Terminal session is Connected");
    // The queued name is never taken: no dialog opens while the line is closed.
    QTest::newRow("line closed: guard, no dialog")
        << false << false << QStringList{QStringLiteral("a.DATX")} << QByteArray() << false
        << QString() << QStringList{guard};
    QTest::newRow("dialog cancelled while idle")
        << true << false << QStringList{QString()} << QByteArray() << false << QString()
        << QStringList{};
    QTest::newRow("dialog cancelled while armed stays armed")
        << true << true << QStringList{QString()} << QByteArray() << true
        << QStringLiteral("old.DATX") << QStringList{};
    QTest::newRow("confirmed arms and asks for the data")
        << true << false << QStringList{QStringLiteral("a.DATX")} << QByteArray("READ.DATA\r")
        << true << QStringLiteral("a.DATX") << QStringList{};
    // Checked before the instrument is asked: once it sends, nothing could keep the download.
    const QString asked = QStringLiteral(" Nothing was asked of the instrument.");
    // These names are refused before READ.DATA goes out, so a failed choice leaves any earlier
    // arming in place.
    QTest::newRow("a folder is refused")
        << true << false << QStringList{QStringLiteral("folder.DATX")} << QByteArray() << false
        << QString()
        << QStringList{QStringLiteral("Cannot write <dir>/folder.DATX: it is a folder.") + asked};
    // old.DATX is a plain file, so a path that treats it as a folder cannot be written.
    QTest::newRow("a file taken for a folder is refused, armed stays armed")
        << true << true << QStringList{QStringLiteral("old.DATX/a.DATX")} << QByteArray() << true
        << QStringLiteral("old.DATX")
        << QStringList{QStringLiteral("Cannot write into <dir>/old.DATX: ")};
    QTest::newRow("a missing folder is refused")
        << true << false << QStringList{QStringLiteral("missing/a.DATX")} << QByteArray() << false
        << QString() << QStringList{QStringLiteral("Cannot write into <dir>/missing: ")};
    // The second press re-arms for the new name and sends the request again.
    QTest::newRow("twice replaces the name and asks again")
        << true << false << QStringList{QStringLiteral("a.DATX"), QStringLiteral("b.DATX")}
        << QByteArray("READ.DATA\rREAD.DATA\r") << true << QStringLiteral("b.DATX")
        << QStringList{};
}

// Each row sets up the same directory content, optionally arms, then presses Transfer Data once
// per chosen name.
void TestResponder::transferData() {
    QFETCH(bool, lineOpen);
    QFETCH(bool, armedBefore);
    QFETCH(QStringList, chosen);
    QFETCH(QByteArray, sent);
    QFETCH(bool, armedAfter);
    QFETCH(QString, nameAfter);
    QFETCH(QStringList, messages);

    SessionFixture f(lineOpen);
    // On later rows the folder already exists; mkdir then returns false, which is not checked.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.DATX"));
    // Rewritten on each row: WriteOnly truncates, so the file holds exactly the 4 bytes "keep".
    QFile existing(m_dir.filePath(QStringLiteral("old.DATX")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    // Messages and file requests from this arming are cleared so that only the presses of the row
    // are counted.
    if (armedBefore) {
        f.prompter.files.enqueue(existing.fileName());
        f.downloadActions.transferData(); // Yes to replacing it once the download is complete
        f.prompter.fileRequests.clear();
        f.prompter.messages.clear();
    }
    f.wire.clearSent();
    // std::nullopt makes the dialog come back cancelled.
    for (const QString& name : chosen) {
        if (name.isEmpty())
            f.prompter.files.enqueue(std::nullopt);
        else
            f.prompter.files.enqueue(m_dir.filePath(name));
        f.downloadActions.transferData();
    }

    QCOMPARE(f.wire.sent(), sent);
    QCOMPARE(f.download.armed(), armedAfter);
    QCOMPARE(f.download.file(), nameAfter.isEmpty() ? QString() : m_dir.filePath(nameAfter));
    // A refusal ends with the system's own reason, given here only up to it.
    const QStringList texts = f.prompter.texts();
    QCOMPARE(texts.size(), messages.size());
    // Only the start of each message is fixed, because it ends with the system's own reason.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString expected =
            QString(messages[i]).replace(QStringLiteral("<dir>"), m_dir.path());
        QVERIFY2(texts[i].startsWith(expected), qPrintable(texts[i]));
    }
    // One save dialog per press while the line is open; none when the guard stops it.
    QCOMPARE(f.prompter.fileRequests.size(), lineOpen ? chosen.size() : 0);
    for (const auto& request : f.prompter.fileRequests) {
        QCOMPARE(request.title, QStringLiteral("Save Sensor Data to File"));
        QCOMPARE(request.filter, QStringLiteral("Log Files (*.DATX)|*.datX|All Files (*.*)|*.*"));
        QCOMPARE(request.fileName, QStringLiteral("data.DATX"));
    }
    QVERIFY(!f.terminal.receiving());
    // QFile::size reads the file as it is now, so any write by the program would change the 4.
    QCOMPARE(existing.size(), qint64(4)); // the program never touches the named file itself
}

// Needed so that Prompter::Answer can be a QTest data column.
Q_DECLARE_METATYPE(Prompter::Answer)

void TestResponder::transferDataAsksBeforeReplacing_data() {
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<QString>("armedFor"); // "" when nothing was asked of the instrument
    QTest::addColumn<int>("dialogs");
    // Yes: the file is replaced only once the download is complete.
    QTest::newRow("Yes: asked for its data") << Prompter::Answer::Yes << "old.DATX" << 1;
    // old.DATX exists but new.DATX does not, so the second dialog asks no further question and the
    // messages stay at one.
    QTest::newRow("No: the dialog again") << Prompter::Answer::No << "new.DATX" << 2;
    QTest::newRow("Cancel: nothing starts") << Prompter::Answer::Cancel << "" << 1;
}

// The name offered is always the same: one instrument's data must not silently take the place
// of another's.
void TestResponder::transferDataAsksBeforeReplacing() {
    QFETCH(Prompter::Answer, answer);
    QFETCH(QString, armedFor);
    QFETCH(int, dialogs);
    SessionFixture f;
    QFile existing(m_dir.filePath(QStringLiteral("old.DATX")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("instrument A");
    existing.close();
    // Collects every outcome Download::finished reports during the press.
    QList<ProcedureOutcome> ended;
    QObject::connect(&f.download, &Download::finished,
                     [&](const ProcedureOutcome& o) { ended << o; });
    // The second name is consumed only when No brings the dialog back.
    f.prompter.files.enqueue(existing.fileName());
    f.prompter.files.enqueue(m_dir.filePath(QStringLiteral("new.DATX")));
    f.prompter.answers.enqueue(answer);
    f.downloadActions.transferData();

    // value(0) yields an empty string when no box was shown, so the comparison fails instead of
    // indexing out of range.
    QCOMPARE(f.prompter.texts().value(0),
             QStringLiteral("Replace existing file - %1?").arg(existing.fileName()));
    QCOMPARE(f.prompter.messages[0].buttons, Prompter::Buttons::YesNoCancel);
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Question);
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.fileRequests.size(), dialogs);
    QCOMPARE(f.download.armed(), !armedFor.isEmpty());
    QCOMPARE(f.wire.sent(), armedFor.isEmpty() ? QByteArray() : QByteArray("READ.DATA\r"));
    // Otherwise exactly one outcome must have been reported, and of kind Cancelled: any other
    // count falls back to Done and fails.
    if (!armedFor.isEmpty())
        QCOMPARE(f.download.file(), m_dir.filePath(armedFor));
    else // a job reads how Transfer Data ended
        QCOMPARE(ended.size() == 1 ? ended[0].kind : ProcedureOutcome::Kind::Done,
                 ProcedureOutcome::Kind::Cancelled);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("instrument A")); // untouched until complete
}

void TestResponder::downloadSettingsByHand_data() {
    QTest::addColumn<bool>("lineOpen");
    QTest::newRow("line open") << true;
    QTest::newRow("line closed") << false;
}

// The download settings are set in the terminal and shown whether or not the line is open; the
// wire is only checked when it is.
void TestResponder::downloadSettingsByHand() {
    QFETCH(bool, lineOpen);
    SessionFixture f(lineOpen);
    f.downloadActions.downloadSettingsByHand();
    QCOMPARE(f.terminal.lineSettings().toString(), QStringLiteral("115200,n,8,1"));
    // Flow control 0 here matches FlowControl::None on the wire.
    QCOMPARE(int(f.terminal.flowControl()), 0);
    QCOMPARE(f.view.panels.settings, QStringLiteral("Settings: 115200,n,8,1"));
    QCOMPARE(f.terminal.isOpen(), lineOpen);
    if (lineOpen) {
        QCOMPARE(f.wire.settings().toString(), QStringLiteral("115200,n,8,1"));
        QCOMPARE(f.wire.flowControl(), FlowControl::None);
    }
    QVERIFY(f.wire.sent().isEmpty());
    QVERIFY(f.prompter.messages.isEmpty());
    QVERIFY(!f.download.armed());
}

// text is the status box: settings, flow control and whether the line is open, separated by ";".
void TestResponder::receiveFileByHand_data() {
    QTest::addColumn<bool>("lineOpen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("asked"); // the tool's own save dialog
    QTest::newRow("line open") << true
                               << QStringLiteral("Status of SaxComm1 = 115200,n,8,1 ; 0 ; True")
                               << 1;
    // The transfer is still asked for; the line refuses it, and the user is told why once.
    QTest::newRow("line closed") << false
                                 << QStringLiteral("Status of SaxComm1 = 115200,n,8,1 ; 0 ; False")
                                 << 0;
}

void TestResponder::receiveFileByHand() {
    QFETCH(bool, lineOpen);
    QFETCH(QString, text);
    QFETCH(int, asked);
    SessionFixture f(lineOpen);
    // The tool's own dialog comes after the message box, and cancelling it does nothing.
    QStringList order;
    // The prompter appends each box and dialog to order as it shows them.
    f.prompter.order = &order;
    f.downloadActions.receiveFileByHand();
    // With the line closed a second box, a warning, follows the status box.
    QCOMPARE(f.prompter.messages.size(), lineOpen ? 1 : 2);
    if (!lineOpen) {
        QCOMPARE(f.prompter.messages[1].text,
                 QStringLiteral("Cannot receive a file: the line is not open"));
        QCOMPARE(f.prompter.messages[1].icon, Prompter::Icon::Warning);
    }

    QCOMPARE(f.prompter.texts().first(), text);
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::None);
    QCOMPARE(f.prompter.messages[0].buttons, Prompter::Buttons::Ok);
    QVERIFY(f.prompter.messages[0].title.isEmpty());
    QCOMPARE(f.prompter.fileRequests.size(), asked);
    if (asked) {
        // The status box comes first, then the tool's own receive dialog.
        QCOMPARE(order, (QStringList{QStringLiteral("alert:") + text,
                                     QStringLiteral("file:Receive a File by XMODEM-1K")}));
        QCOMPARE(f.prompter.fileRequests[0].fileName, QStringLiteral("data.DATX"));
    }
    // Compared in upper case so the port name's case does not matter.
    QCOMPARE(f.session.port().name().toUpper(), QStringLiteral("COM1"));
    // The Settings panel says what the line has now.
    QCOMPARE(f.view.panels.settings, QStringLiteral("Settings: 115200,n,8,1"));
    QVERIFY(!f.download.armed());
    QVERIFY(f.wire.sent().isEmpty());
}

// The tool's receive goes into the file named in its dialog.
void TestResponder::receiveFileByHandThenReceive() {
    // Asserts that the dialog's name is where the received data lands.
    SessionFixture f;
    const QString target = m_dir.filePath(QStringLiteral("chosen.DATX"));
    f.prompter.files.enqueue(target);
    f.downloadActions.receiveFileByHand();
    QVERIFY(f.terminal.receiving());
    // "C" is the receiver's request to start an XMODEM transfer with CRC.
    QCOMPARE(f.wire.sent(), QByteArray("C"));
    f.wire.receive(xmodem_test::blocks(QByteArray(100, 'c'), {128}) + xmodem_test::EndOfTransfer);
    QVERIFY(!f.terminal.receiving());
    // 100 bytes arrive in one 128-byte block, so the file keeps the 28 padding bytes (0x1A): 100 +
    // 28 = 128.
    QCOMPARE(test_files::readAll(target), QByteArray(100, 'c') + QByteArray(28, 0x1A));
}

// Two 1024-byte blocks deliver 2048 bytes: 2000 announced is met, 3000 is not, and "all" gives no
// size to check.
void TestResponder::announcedSize_data() {
    QTest::addColumn<QByteArray>("question");
    QTest::addColumn<bool>("ok");
    QTest::newRow("as much as announced") << QByteArray("Send 2000 bytes ? (Y/N)") << true;
    QTest::newRow("fewer than announced") << QByteArray("Send 3000 bytes ? (Y/N)") << false;
    QTest::newRow("no size announced") << QByteArray("Send all bytes ? (Y/N)") << true;
}

// The responder reads the size from the instrument's question and the receive checks it.
void TestResponder::announcedSize() {
    QFETCH(QByteArray, question);
    QFETCH(bool, ok);
    SessionFixture f;
    QSignalSpy finished(&f.terminal, &TerminalEngine::receiveFinished);
    // The data tag names the file, so rows do not see each other's downloads.
    const QString target = m_dir.filePath(QTest::currentDataTag() + QStringLiteral(".DATX"));
    f.prompter.files.enqueue(target);
    f.downloadActions.transferData();
    // One chunk holds the echoed request, the question, the echoed Y and the start prompt, so the
    // responder has to act on each in turn.
    f.wire.receive("READ.DATA\r\n" + question + "Y\r\nStart XMODEM 1K reception now.\r\n");
    QTRY_VERIFY(f.terminal.receiving());
    using namespace xmodem_test;
    f.wire.receive(blocks(source(2048), {1024, 1024}) + EndOfTransfer);
    QTRY_COMPARE(finished.size(), 1);
    // The first argument tells success and the second carries the reason.
    QCOMPARE(finished[0][0].toBool(), ok);
    if (!ok)
        QVERIFY2(finished[0][1].toString().contains(
                     QStringLiteral("the instrument announced 3000 bytes, only 2048 arrived")),
                 qPrintable(finished[0][1].toString()));
    // A short transfer leaves no file behind.
    QCOMPARE(QFile::exists(target), ok);
}

// The instrument gives a download up when the line goes, and speaks at 9600 when it comes
// back: so does the next Connect.
void TestResponder::lineLostDuringADownload() {
    SessionFixture f;
    f.prompter.files.enqueue(m_dir.filePath(QStringLiteral("data.DATX")));
    f.downloadActions.transferData();
    // The line is moved to the download settings as the responder would, so the loss can be seen
    // to undo it.
    f.terminal.switchLineSettings(ZorvProtocol::DownloadSettings);
    f.wire.loseDevice(QStringLiteral("the device was unplugged"));
    QTRY_VERIFY(!f.terminal.isOpen());
    QTRY_VERIFY(!f.download.armed());
    // After the loss the terminal is back at the console settings, and the next open uses them on
    // the wire.
    QCOMPARE(f.terminal.lineSettings().toString(), ZorvProtocol::ConsoleSettings);
    f.session.port().open();
    QCOMPARE(f.wire.settings().toString(), ZorvProtocol::ConsoleSettings);
}

// how picks the way the download ends; reason needs only to be contained in the outcome's reason.
void TestResponder::outcomeOfTransferData_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason"); // contained in it
    using K = ProcedureOutcome::Kind;
    QTest::newRow("whole") << "whole" << int(K::Done) << "";
    QTest::newRow("fewer bytes than announced")
        << "short" << int(K::ShortTransfer) << "the instrument announced 3000 bytes, only 2048";
    QTest::newRow("back at 9600 without data")
        << "no data" << int(K::ShortTransfer)
        << "The instrument went back to 9600 baud without sending data.";
    QTest::newRow("line lost") << "lost" << int(K::LostLine) << "the device was unplugged";
    QTest::newRow("no file chosen") << "cancel" << int(K::Cancelled) << "No file was chosen.";
}

// Transfer Data tells how it ended once, as a value: the job's exit status and last line come
// from it, never from the words of a message.
void TestResponder::outcomeOfTransferData() {
    QFETCH(QString, how);
    SessionFixture f;
    QList<ProcedureOutcome> outcomes;
    QObject::connect(&f.download, &Download::finished,
                     [&](const ProcedureOutcome& o) { outcomes << o; });
    // The cancel row queues no name, so its dialog gets none.
    if (how != QStringLiteral("cancel"))
        f.prompter.files.enqueue(m_dir.filePath(QTest::currentDataTag() + QStringLiteral(".D")));
    f.downloadActions.transferData();
    // Announcing 3000 while 2048 arrive makes the short row.
    const QByteArray size = how == QStringLiteral("short") ? "3000" : "2048";
    if (how == QStringLiteral("whole") || how == QStringLiteral("short")) {
        f.wire.receive("READ.DATA\r\nSend " + size +
                       " bytes ? (Y/N)Y\r\nStart XMODEM 1K reception now.\r\n");
        QTRY_VERIFY(f.terminal.receiving());
        using namespace xmodem_test;
        f.wire.receive(blocks(source(2048), {1024, 1024}) + EndOfTransfer);
        QTRY_VERIFY(!f.terminal.receiving());
        // The receive has finished, but the outcome waits until the instrument reports it is back
        // at 9600.
        QVERIFY(outcomes.isEmpty()); // not before the instrument is back at 9600
    }
    // The "no data" row reaches 9600 with no XMODEM at all, which is also reported as a short
    // transfer.
    if (how == QStringLiteral("lost"))
        f.wire.loseDevice(QStringLiteral("the device was unplugged"));
    else if (how != QStringLiteral("cancel"))
        f.wire.receive("\r\nSetting to 9600 baud\r\n");
    // Exactly one outcome per Transfer Data, however it ended.
    QTRY_COMPARE(outcomes.size(), 1);
    // QTEST compares the value with the row's "kind" column.
    QTEST(int(outcomes[0].kind), "kind");
    QFETCH(QString, reason);
    QVERIFY2(outcomes[0].reason.contains(reason), qPrintable(outcomes[0].reason));
    QVERIFY(!f.download.armed());
}

QTEST_MAIN(TestResponder)
#include "tst_responder.moc"
