#include "SessionFixture.h"
#include "TestFiles.h"
#include "TextFileSender.h"
#include "XmodemBlocks.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A session whose in-memory instrument answers every command (a CR) after a short while with
// a line and its prompt, unless told to keep quiet.
struct Bench : SessionFixture {
    QTemporaryDir dir;
    TextFileSender& sender = session.textSender();
    bool answers = true;
    QStringList statuses;             // the Status panel while sending
    QList<ProcedureOutcome> outcomes; // how each list ended

    Bench() {
        QObject::connect(&wire, &MemoryWire::written, &wire, [this](const QByteArray& bytes) {
            if (answers && bytes.contains('\r'))
                wire.receiveLater(20, "\r\nDONE\r\nZORV> ");
        });
        sender.setWaits(150, 1000);
        QObject::connect(&sender, &TextFileSender::finished,
                         [this](const ProcedureOutcome& o) { outcomes << o; });
        wire.clearSent();
        view.log.clear();
    }
    QString file(const QByteArray& contents, const QString& name = QStringLiteral("list.txt")) {
        const QString path = dir.filePath(name);
        test_files::writeFile(path, contents);
        return path;
    }
    // Runs the menu item on a file and waits until the list has been sent.
    void transmit(const QString& path) {
        prompter.files.enqueue(path);
        sender.transmit();
        QTRY_VERIFY_WITH_TIMEOUT(!sender.running(), 10000);
        statuses = view.log.filter(QStringLiteral("status:"));
    }
    QString lastScreenLine() const {
        return terminal.screenText().trimmed().split(QStringLiteral("\r\n")).constLast();
    }
};

} // namespace

// Transmit Text File on an in-memory line: what goes out when, what the user sees, refusals.
class TestTransmit : public QObject {
    Q_OBJECT
private slots:
    void sendsEachCommandAfterTheAnswer();
    void quietLineOrLongestWaitMovesOn();
    void stopAfterTheCurrentCommand_data();
    void stopAfterTheCurrentCommand();
    void refusals_data();
    void refusals();
    void refusedDuringADownload_data();
    void refusedDuringADownload();
    void dialog();
};

void TestTransmit::sendsEachCommandAfterTheAnswer() {
    Bench b;
    b.transmit(b.file("# checks\nSTATUS\n\nDATE\nTIME\n"));
    QCOMPARE(b.wire.sent(), QByteArray("STATUS\rDATE\rTIME\r"));
    // Paced as every command is, and each only once the answer to the one before had come.
    const auto writes = b.wire.writes();
    QCOMPARE(writes.size(), 17);
    QVERIFY(writes[1].ms - writes[0].ms >= 29);
    QVERIFY(writes[6].ms - writes[5].ms >= 249); // the last character of STATUS
    QVERIFY(writes[7].ms - writes[6].ms >= 20);  // DATE after STATUS's answer
    QCOMPARE(b.statuses,
             (QStringList{"status:Sending 1 of 3: STATUS", "status:Sending 2 of 3: DATE",
                          "status:Sending 3 of 3: TIME", "status:"}));
    QCOMPARE(b.lastScreenLine(),
             QStringLiteral("Transmit Text File: all 3 commands of list.txt sent."));
    QVERIFY(b.prompter.messages.isEmpty());
    QCOMPARE(b.outcomes.size(), 1);
    QVERIFY(b.outcomes[0].ok());
    QCOMPARE(b.outcomes[0].reason, b.lastScreenLine());
}

void TestTransmit::quietLineOrLongestWaitMovesOn() {
    // An instrument that says nothing: the next command goes once the line has been quiet.
    Bench b;
    b.answers = false;
    b.transmit(b.file("A\nB\n"));
    QCOMPARE(b.wire.sent(), QByteArray("A\rB\r"));
    const auto writes = b.wire.writes();
    QVERIFY(writes[2].ms - writes[1].ms >= 150);

    // One that never stops talking and never shows its prompt: at the latest after the
    // longest wait.
    Bench c;
    c.answers = false;
    QTimer chatter;
    QObject::connect(&chatter, &QTimer::timeout, &c.wire, [&] { c.wire.receive("x"); });
    chatter.start(50);
    c.transmit(c.file("A\nB\n"));
    const auto talked = c.wire.writes();
    QCOMPARE(c.wire.sent(), QByteArray("A\rB\r"));
    QVERIFY2(talked[2].ms - talked[1].ms >= 1000,
             qPrintable(QString::number(talked[2].ms - talked[1].ms)));
}

void TestTransmit::stopAfterTheCurrentCommand_data() {
    QTest::addColumn<bool>("escape"); // else the menu item again
    QTest::newRow("Escape") << true;
    QTest::newRow("the menu item") << false;
}

void TestTransmit::stopAfterTheCurrentCommand() {
    QFETCH(bool, escape);
    Bench b;
    int commands = 0;
    QObject::connect(&b.wire, &MemoryWire::written, &b.wire, [&](const QByteArray& bytes) {
        if (bytes.contains('\r') && ++commands == 2) {
            if (escape)
                b.session.keyTyped(27);
            else
                b.sender.transmit();
        }
    });
    b.transmit(b.file("ONE\nTWO\nTHREE\n"));
    QCOMPARE(b.wire.sent(), QByteArray("ONE\rTWO\r")); // Escape itself never goes out
    QCOMPARE(b.lastScreenLine(), QStringLiteral("Transmit Text File: stopped after 2 of 3 "
                                                "commands of list.txt: stopped by the user."));
    QCOMPARE(b.prompter.fileRequests.size(), 1); // the item stopped, it asked for no file
    QCOMPARE(b.outcomes.size(), 1);
    QCOMPARE(b.outcomes[0].kind, ProcedureOutcome::Kind::Cancelled);
}

void TestTransmit::refusals_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("name"); // "@kind": no plain file, as test_files::makeSpecial
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("warning");
    QTest::newRow("not text") << QByteArray("STATUS\n\0\0", 9) << "x.txt"
                              << "it is not a text file" << true;
    QTest::newRow("larger than 64 KiB") << QByteArray(70000, 'A') << "x.txt"
                                        << "larger than 64 KiB" << true;
    QTest::newRow("a line too long") << (QByteArray("STATUS\n") + QByteArray(100, 'A')) << "x.txt"
                                     << "line 2 is longer than 80 characters" << true;
    QTest::newRow("an XOFF") << QByteArray("STATUS\nGO\x13\n") << "x.txt"
                             << "line 2 holds the control character ^S" << true;
    QTest::newRow("only comments") << QByteArray("# none\n\n") << "x.txt"
                                   << "holds no commands" << false;
    QTest::newRow("not there") << QByteArray() << "@missing"
                               << "there is no such file" << true;
    // Looked at, never opened: opening a FIFO would wait for a writer for ever.
    QTest::newRow("a folder") << QByteArray() << "@folder"
                              << "it is a folder" << true;
    QTest::newRow("a FIFO") << QByteArray() << "@fifo"
                            << "it is a FIFO (named pipe), not a file" << true;
    QTest::newRow("a socket") << QByteArray() << "@socket"
                              << "it is a socket, not a file" << true;
    QTest::newRow("a device") << QByteArray() << "@device"
                              << "it is a device, not a file" << true;
}

void TestTransmit::refusals() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, name);
    QFETCH(QString, told);
    QFETCH(bool, warning);
    Bench b;
    const QString path = name.startsWith(u'@') ? test_files::makeSpecial(b.dir.path(), name.mid(1))
                                               : b.file(contents, name);
    QVERIFY(!path.isEmpty());
    b.transmit(path);
    QVERIFY(b.wire.sent().isEmpty());
    QCOMPARE(b.prompter.messages.size(), 1);
    QVERIFY2(b.prompter.messages[0].text.contains(told), qPrintable(b.prompter.messages[0].text));
    QCOMPARE(b.prompter.messages[0].icon,
             warning ? Prompter::Icon::Warning : Prompter::Icon::Information);
    // A refused list is a failure; one with nothing to send is done.
    QCOMPARE(b.outcomes.size(), 1);
    QCOMPARE(b.outcomes[0].ok(), !warning);
    QCOMPARE(b.outcomes[0].reason, b.prompter.messages[0].text);
    QVERIFY(!b.terminal.screenText().contains(QStringLiteral("Transmit Text File")));
}

void TestTransmit::refusedDuringADownload_data() {
    QTest::addColumn<bool>("receiving"); // else armed: READ.DATA sent, nothing answered yet
    QTest::addColumn<QString>("told");
    QTest::newRow("receiving") << true
                               << "A download is running: wait for it to end, or cancel it.";
    QTest::newRow("armed") << false << TextFileSender::WhileArmed;
}

// Refused before a file is asked for, and a list that runs stops when a download is armed.
void TestTransmit::refusedDuringADownload() {
    QFETCH(bool, receiving);
    QFETCH(QString, told);
    Bench b;
    const QString target = b.dir.filePath(QStringLiteral("data.DATX"));
    const auto startDownload = [&] {
        if (receiving) {
            b.terminal.receiveInto(target);
        } else {
            b.prompter.files.enqueue(target);
            b.downloadActions.transferData();
        }
    };
    startDownload();
    b.wire.clearSent();
    b.prompter.fileRequests.clear();
    b.prompter.files.enqueue(b.file("STATUS\n"));
    b.sender.transmit();
    QVERIFY(b.wire.sent().isEmpty());
    QCOMPARE(b.prompter.texts(), QStringList{told});
    QVERIFY(b.prompter.fileRequests.isEmpty());
    b.sender.send(b.file("STATUS\n")); // as a job sends it
    QVERIFY(b.wire.sent().isEmpty());
    QCOMPARE(b.prompter.texts(), (QStringList{told, told}));
    if (receiving)
        return;

    // Armed while a list runs: the list stops before its next command.
    Bench c;
    int commands = 0;
    QObject::connect(&c.wire, &MemoryWire::written, &c.wire, [&](const QByteArray& bytes) {
        if (bytes.contains('\r') && ++commands == 1) // Transfer Data, pressed meanwhile
            QTimer::singleShot(0, &c.wire, [&] {
                c.prompter.files.enqueue(target);
                c.downloadActions.transferData();
            });
    });
    c.transmit(c.file("ONE\nTWO\n"));
    QCOMPARE(c.wire.sent(), QByteArray("ONE\rREAD.DATA\r"));
    // The instrument's answer to READ.DATA may come after the line.
    QVERIFY2(c.terminal.screenText().contains(
                 QStringLiteral("Transmit Text File: stopped after 1 of 2 commands of list.txt: "
                                "a download is waiting for the instrument or running.\r\n")),
             qPrintable(c.terminal.screenText()));
}

void TestTransmit::dialog() {
    Bench b;
    b.sender.transmit(); // cancelled
    QCOMPARE(b.prompter.fileRequests.size(), 1);
    const Prompter::FileRequest& r = b.prompter.fileRequests[0];
    QCOMPARE(r.title, QStringLiteral("Transmit Text File"));
    QCOMPARE(r.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
    QVERIFY(r.mustExist);
    QVERIFY(b.wire.sent().isEmpty());
    QVERIFY(!b.sender.running());
}

QTEST_MAIN(TestTransmit)
#include "tst_transmit.moc"
