/*
 * Tests for the prompt responder and the toolbar actions of a session, built on SessionFixture,
 * which groups the control, wire, view, prompter, shared state and responder. respond() is checked
 * as a table over prompt index, text-dump flag and download flag, each row giving the bytes
 * expected on the wire, both flags afterwards, the line settings and handshaking, the Settings
 * panel text, whether the capture closes, whether the wake window shows and whether an XMODEM
 * receive starts. transferData, settingsForXModem and xmodemDataTransfer are driven directly and
 * checked through the prompter's recorded messages and file requests. announcedSize and
 * lineLostDuringADownload feed bytes or a device loss through the wire and wait with QTRY for the
 * control's later reactions. All tests share one temporary folder, created once with the test
 * object.
 */
#include "SessionFixture.h"
#include "XmodemBlocks.h"
#include "ZorvProtocol.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The prompt responder as a table (prompt index x text dump x download), Transfer Data and
// the two XMODEM toolbar tools.
class TestResponder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void respond_data();
    void respond();
    void transferData_data();
    void transferData();
    void settingsForXModem_data();
    void settingsForXModem();
    void xmodemDataTransfer_data();
    void xmodemDataTransfer();
    void announcedSize_data();
    void announcedSize();
    void lineLostDuringADownload();

private:
    QTemporaryDir m_dir;
};

// Only checks the shared folder; it is not recreated per test.
void TestResponder::init() {
    QVERIFY(m_dir.isValid());
}

// The "After" columns give the flag values expected once respond() has returned.
void TestResponder::respond_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("textDump");
    QTest::addColumn<int>("download");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("textDumpAfter");
    QTest::addColumn<int>("downloadAfter");
    QTest::addColumn<QString>("lineAfter"); // settings in force
    QTest::addColumn<int>("flowAfter");
    QTest::addColumn<QString>("panel"); // "" when the Settings panel is not written
    QTest::addColumn<bool>("closesCapture");
    QTest::addColumn<bool>("wakes");
    QTest::addColumn<bool>("receives");

    // start is the line's settings when nothing changes; fast and slow are the two settings the
    // responder can switch to.
    const QString start = QStringLiteral("57600,n,8,1");
    const QString fast = QStringLiteral("115200,n,8,1");
    const QString slow = QStringLiteral("9600,n,8,1");
    // Two dump states times two download states give four rows per index; with eight indices and
    // the two out-of-range rows that is 34 rows.
    for (int dump = 0; dump <= 1; ++dump) {
        for (int dl = 0; dl <= 1; ++dl) {
            const QByteArray tag = QByteArray(dump ? "dump" : "nodump") + (dl ? " armed" : " idle");
            // Prefixes the state to each row name, e.g. "dump armed 4 Enter CR".
            auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow((tag + " " + what).constData());
            };
            // 0 "OK": ends a text dump only.
            row("0 OK") << 0 << dump << dl << QByteArray() << 0 << dl << start << 1 << QString()
                        << bool(dump) << false << false;
            // 1 "SNOOZING": the wake window in every state.
            row("1 SNOOZING") << 1 << dump << dl << QByteArray() << dump << dl << start << 1
                              << QString() << false << true << false;
            // 2, the byte-count question, is answered "Y" only while a download is armed; neither
            // flag changes.
            row("2 bytes?") << 2 << dump << dl << (dl ? QByteArray("Y") : QByteArray()) << dump
                            << dl << start << 1 << QString() << false << false << false;
            // 3, the 115.2 kbaud question, behaves the same way: "Y" only while armed.
            row("3 115.2 kbaud?") << 3 << dump << dl << (dl ? QByteArray("Y") : QByteArray())
                                  << dump << dl << start << 1 << QString() << false << false
                                  << false;
            // 4 while armed sends CR, switches the line to 115200 with handshaking 0 and rewrites
            // the Settings panel; while idle it does nothing at all.
            row("4 Enter CR") << 4 << dump << dl << (dl ? QByteArray("\r") : QByteArray()) << dump
                              << dl << (dl ? fast : start) << (dl ? 0 : 1)
                              << (dl ? QStringLiteral("Settings: ") + fast : QString()) << false
                              << false << false;
            // 5 starts an XMODEM receive only while armed and sends nothing. The next row, 6,
            // clears the download flag in every state; only when armed does it send CR and drop to
            // 9600, keeping handshaking 1.
            row("5 start XMODEM") << 5 << dump << dl << QByteArray() << dump << dl << start << 1
                                  << QString() << false << false << bool(dl);
            // 6 leaves the flow control as it was.
            row("6 back to 9600") << 6 << dump << dl << (dl ? QByteArray("\r") : QByteArray())
                                  << dump << 0 << (dl ? slow : start) << 1
                                  << (dl ? QStringLiteral("Settings: ") + slow : QString()) << false
                                  << false << false;
            // 7 has no effect in any state.
            row("7 NEPH S/N") << 7 << dump << dl << QByteArray() << dump << dl << start << 1
                              << QString() << false << false << false;
        }
    }
    // Indices outside 0..7 do nothing, even with both flags set.
    QTest::newRow("index -1 armed dump") << -1 << 1 << 1 << QByteArray() << 1 << 1 << start << 1
                                         << QString() << false << false << false;
    QTest::newRow("index 8 armed dump") << 8 << 1 << 1 << QByteArray() << 1 << 1 << start << 1
                                        << QString() << false << false << false;
}

void TestResponder::respond() {
    QFETCH(int, index);
    QFETCH(int, textDump);
    QFETCH(int, download);
    QFETCH(QByteArray, sent);
    QFETCH(int, textDumpAfter);
    QFETCH(int, downloadAfter);
    QFETCH(QString, lineAfter);
    QFETCH(int, flowAfter);
    QFETCH(QString, panel);
    QFETCH(bool, closesCapture);
    QFETCH(bool, wakes);
    QFETCH(bool, receives);

    SessionFixture f;
    const QString capturePath = m_dir.filePath(QStringLiteral("dump.DAT"));
    const QString binary = m_dir.filePath(QStringLiteral("data.DATX"));
    // A capture is opened in the control, the state and the view, so that closing it can be seen
    // in all three.
    f.comm.setCaptureTo(capturePath);
    f.state.capturePath = capturePath;
    f.state.captureOpen = true;
    f.view.showCapture(true, QStringLiteral("dump.DAT"));
    f.state.textDumpActive = textDump != 0;
    f.state.downloadActive = download != 0;
    f.state.binaryFileName = binary;
    // Clears the setup's traces so only respond()'s effects are checked.
    f.view.log.clear();
    f.wire.clearSent();

    f.responder.respond(index);

    // When a receive starts, neither the "Y" nor the CR may reach the wire.
    if (receives) {
        QVERIFY(f.comm.receiving());
        QVERIFY(!f.wire.sent().contains('Y'));
        QVERIFY(!f.wire.sent().contains('\r'));
    } else {
        QCOMPARE(f.wire.sent(), sent);
        QVERIFY(!f.comm.receiving());
    }
    QCOMPARE(int(f.state.textDumpActive), textDumpAfter);
    QCOMPARE(int(f.state.downloadActive), downloadAfter);
    // The binary file name is left as it was in every row.
    QCOMPARE(f.state.binaryFileName, binary);
    // Settings are compared on both the control and the wire, so a switch must reach the open line
    // as well.
    QCOMPARE(f.comm.settings(), lineAfter);
    QCOMPARE(f.comm.handshaking(), flowAfter);
    QCOMPARE(f.wire.settings().toString(), lineAfter);
    // An empty panel column means no "settings:" entry may appear in the log at all.
    if (panel.isEmpty())
        QVERIFY(!f.view.log.join('\n').contains(QStringLiteral("settings:")));
    else
        QCOMPARE(f.view.settings, panel);
    QCOMPARE(f.view.wakeShown, wakes ? 1 : 0);
    // Closing the capture shows one plain OK box naming the file, then clears captureOpen, the
    // view's capture state and the control's capture target.
    if (closesCapture) {
        QCOMPARE(f.prompter.texts(),
                 QStringList{QStringLiteral("Data has been saved to file ") + capturePath});
        QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::None);
        QCOMPARE(f.prompter.messages[0].buttons, Prompter::Buttons::Ok);
        QCOMPARE(int(f.state.captureOpen), 0);
        QVERIFY(!f.view.capturing);
        QVERIFY(f.comm.captureTo().isEmpty());
    } else {
        QVERIFY(f.prompter.messages.isEmpty());
        QCOMPARE(int(f.state.captureOpen), 1);
        QCOMPARE(f.comm.captureTo(), capturePath);
    }
}

// Each entry in chosen is one press of Transfer Data; an empty entry answers its file dialog with
// cancel.
void TestResponder::transferData_data() {
    QTest::addColumn<bool>("lineOpen");
    QTest::addColumn<int>("armedBefore");
    QTest::addColumn<QStringList>("chosen"); // one entry per press; "" cancels its dialog
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("armedAfter");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QStringList>("messages");

    const QString guard =
        QStringLiteral("These options are not available until a Terminal session is Connected");
    // With the line closed only the guard message appears, no file dialog opens and the name stays
    // "old.DATX".
    QTest::newRow("line closed: guard, no dialog")
        << false << 0 << QStringList{QStringLiteral("a.DATX")} << QByteArray() << 0
        << QStringLiteral("old.DATX") << QStringList{guard};
    QTest::newRow("dialog cancelled while idle")
        << true << 0 << QStringList{QString()} << QByteArray() << 0 << QStringLiteral("old.DATX")
        << QStringList{};
    // Cancelling leaves the download flag as it was, armed or not.
    QTest::newRow("dialog cancelled while armed stays armed")
        << true << 1 << QStringList{QString()} << QByteArray() << 1 << QStringLiteral("old.DATX")
        << QStringList{};
    // Confirming arms the download, stores the name and sends "READ.DATA\r".
    QTest::newRow("confirmed arms and asks for the data")
        << true << 0 << QStringList{QStringLiteral("a.DATX")} << QByteArray("READ.DATA\r") << 1
        << QStringLiteral("a.DATX") << QStringList{};
    // Choosing a file that already exists brings no further question.
    QTest::newRow("existing file asks nothing")
        << true << 0 << QStringList{QStringLiteral("old.DATX")} << QByteArray("READ.DATA\r") << 1
        << QStringLiteral("old.DATX") << QStringList{};
    // Each press sends READ.DATA again, and the last name chosen wins.
    QTest::newRow("twice replaces the name and asks again")
        << true << 0 << QStringList{QStringLiteral("a.DATX"), QStringLiteral("b.DATX")}
        << QByteArray("READ.DATA\rREAD.DATA\r") << 1 << QStringLiteral("b.DATX") << QStringList{};
}

void TestResponder::transferData() {
    QFETCH(bool, lineOpen);
    QFETCH(int, armedBefore);
    QFETCH(QStringList, chosen);
    QFETCH(QByteArray, sent);
    QFETCH(int, armedAfter);
    QFETCH(QString, nameAfter);
    QFETCH(QStringList, messages);

    SessionFixture f(lineOpen);
    // A 4-byte file whose size is checked at the end to prove it was not written.
    QFile existing(m_dir.filePath(QStringLiteral("old.DATX")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    f.state.downloadActive = armedBefore != 0;
    f.state.binaryFileName = m_dir.filePath(QStringLiteral("old.DATX"));
    f.wire.clearSent();
    // One answer is queued before each press, so each press's file dialog takes its own answer.
    for (const QString& name : chosen) {
        if (name.isEmpty())
            f.prompter.files.enqueue(std::nullopt);
        else
            f.prompter.files.enqueue(m_dir.filePath(name));
        f.responder.transferData();
    }

    QCOMPARE(f.wire.sent(), sent);
    QCOMPARE(int(f.state.downloadActive), armedAfter);
    QCOMPARE(f.state.binaryFileName, m_dir.filePath(nameAfter));
    QCOMPARE(f.prompter.texts(), messages);
    // One file request per press, and none when the guard stops a closed line.
    QCOMPARE(f.prompter.fileRequests.size(), lineOpen ? chosen.size() : 0);
    for (const auto& request : f.prompter.fileRequests) {
        QCOMPARE(request.title, QStringLiteral("Save Sensor Data to File"));
        QCOMPARE(request.filter, QStringLiteral("Log Files (*.DATX)|*.datX|All Files (*.*)|*.*"));
        QCOMPARE(request.fileName, QStringLiteral("data.DATX"));
    }
    // Arming a download never starts a receive by itself.
    QVERIFY(!f.comm.receiving());
    QCOMPARE(existing.size(), qint64(4)); // the program never touches the named file itself
}

void TestResponder::settingsForXModem_data() {
    QTest::addColumn<bool>("lineOpen");
    QTest::newRow("line open") << true;
    QTest::newRow("line closed") << false;
}

// On either line state, the stored settings become 115200,n,8,1 with handshaking 0 and the panel
// is rewritten; the wire takes them only when open. Nothing is sent, no box is shown, the download
// is not armed and the open state does not change.
void TestResponder::settingsForXModem() {
    QFETCH(bool, lineOpen);
    SessionFixture f(lineOpen);
    f.state.downloadActive = false;
    f.wire.clearSent();
    f.responder.settingsForXModem();
    QCOMPARE(f.comm.settings(), QStringLiteral("115200,n,8,1"));
    QCOMPARE(f.comm.handshaking(), 0);
    QCOMPARE(f.view.settings, QStringLiteral("Settings: 115200,n,8,1"));
    QCOMPARE(f.comm.lineOpen(), lineOpen);
    if (lineOpen) {
        QCOMPARE(f.wire.settings().toString(), QStringLiteral("115200,n,8,1"));
        QCOMPARE(f.wire.handshaking(), Handshaking::None);
    }
    QVERIFY(f.wire.sent().isEmpty());
    QVERIFY(f.prompter.messages.isEmpty());
    QCOMPARE(int(f.state.downloadActive), 0);
}

// text is the expected status box: the port name, settings, handshaking and open state separated
// by " ; ". asked counts calls to the control's own save dialog.
void TestResponder::xmodemDataTransfer_data() {
    QTest::addColumn<bool>("lineOpen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("asked"); // the control's own dialog
    QTest::newRow("line open") << true
                               << QStringLiteral("Status of SaxComm1 = 115200,n,8,1 ; 0 ; True")
                               << 1;
    // The transfer operation is still called; the control refuses it, and the user is told
    // why once.
    QTest::newRow("line closed") << false
                                 << QStringLiteral("Status of SaxComm1 = 115200,n,8,1 ; 0 ; False")
                                 << 0;
}

void TestResponder::xmodemDataTransfer() {
    QFETCH(bool, lineOpen);
    QFETCH(QString, text);
    QFETCH(int, asked);
    SessionFixture f(lineOpen);
    int askedNow = 0;
    // Starts at 1, so the check below also holds in the closed row, where the asker is never
    // called.
    int messagesWhenAsked = 1;
    // The control's own dialog comes after the message box, and cancelling it does nothing.
    f.comm.setSaveFileAsker([&] {
        ++askedNow;
        messagesWhenAsked = int(f.prompter.messages.size());
        return QString();
    });
    f.wire.clearSent();
    f.view.log.clear();
    f.responder.xmodemDataTransfer();
    // With the line open only the status box appears; with it closed the refused receive adds a
    // second box, a warning.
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
    QCOMPARE(askedNow, asked);
    // When the dialog was asked for, exactly one message, the status box, had already been shown.
    QCOMPARE(messagesWhenAsked, 1);
    // The port is compared case-insensitively.
    QCOMPARE(f.comm.commPort().toUpper(), QStringLiteral("COM1"));
    QVERIFY(!f.view.log.join('\n').contains(QStringLiteral("settings:"))); // not updated
    QCOMPARE(int(f.state.downloadActive), 0);
    QVERIFY(f.wire.sent().isEmpty());
}

// 2048 bytes are always delivered: 2000 announced is met, 3000 is not, and a question without a
// number skips the check.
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
    QSignalSpy finished(&f.comm, &TerminalControl::receiveFinished);
    f.state.downloadActive = true;
    // Named after the row tag so rows do not share a file in the common folder.
    f.state.binaryFileName = m_dir.filePath(QTest::currentDataTag() + QStringLiteral(".DATX"));
    // Loads the protocol's prompts, so the text fed next drives the responder: the size question
    // is answered and the start line begins the receive.
    f.comm.setTriggerList(ZorvProtocol::TriggerList);
    f.wire.receive("READ.DATA\r\n" + question + "Y\r\nStart XMODEM 1K reception now.\r\n");
    // QTRY because the control reacts from the event loop rather than inside receive().
    QTRY_VERIFY(f.comm.receiving());
    using namespace xmodem_test;
    // Two 1K blocks carrying 2048 source bytes, followed by the end-of-transfer byte.
    f.wire.receive(blocks(source(2048), {1024, 1024}) + EndOfTransfer);
    QTRY_COMPARE(finished.size(), 1);
    // The signal's first argument is the success flag; the second is the failure text.
    QCOMPARE(finished[0][0].toBool(), ok);
    if (!ok)
        QVERIFY2(finished[0][1].toString().contains(
                     QStringLiteral("the instrument announced 3000 bytes, only 2048 arrived")),
                 qPrintable(finished[0][1].toString()));
    // The file is left on disk only when the size check passes.
    QCOMPARE(QFile::exists(f.state.binaryFileName), ok);
}

// The instrument gives a download up when the line goes, and speaks at 9600 when it comes
// back: so does the next Connect.
void TestResponder::lineLostDuringADownload() {
    SessionFixture f;
    f.state.downloadActive = true;
    // Downloads run at the protocol's download settings, so the loss is checked from there.
    f.comm.setSettings(ZorvProtocol::DownloadSettings);
    f.wire.loseDevice(QStringLiteral("the device was unplugged"));
    QTRY_VERIFY(!f.comm.lineOpen());
    // The download flag is cleared once the loss is handled.
    QTRY_COMPARE(int(f.state.downloadActive), 0);
    // The settings fall back to the protocol's normal ones, and the next opening applies them to
    // the wire.
    QCOMPARE(f.comm.settings(), ZorvProtocol::NormalSettings);
    f.comm.setLineOpen(true);
    QCOMPARE(f.wire.settings().toString(), ZorvProtocol::NormalSettings);
}

QTEST_MAIN(TestResponder)
#include "tst_responder.moc"
