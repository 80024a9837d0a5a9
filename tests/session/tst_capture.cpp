/*
 * Exercises the capture commands of CaptureControl (Open Log File, Close Log File and Save Text
 * Data) through a SessionFixture. In it, a memory wire feeds the terminal, a prompter answers from
 * queued file choices and button answers while recording every dialog and message, and a view
 * records what the window shows. Each test queues the prompter's replies first and calls the
 * control. It then compares the prompter's records, the terminal's capture path, the view's flags
 * and the files on disk. Write failures are forced either with a per-process file-size limit or
 * with a small mounted disk.
 */
#include "CatchTerminalError.h"
#include "SessionFixture.h"
#include "SmallDisk.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <optional>
#include <sys/resource.h>

namespace {

using test_files::readAll;

// QVERIFY may only sit in a function returning void, so this wraps test_files::writeFile for
// setting up files.
void writeFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(test_files::writeFile(path, bytes));
}

// Every write past `bytes` fails (EFBIG) while it lives, as on a full disk: a file-size limit
// on this process, its signal ignored.
struct FileSizeLimit {
    // The limits in force before, put back by the destructor.
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes) {
        // By default, exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process; with the
        // signal ignored, the write fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Only the soft limit drops to bytes; the hard limit stays, so the old soft limit can be
        // restored.
        const rlimit limit{bytes, old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old); }
};

// The one message Save Text Data gives when the line is closed.
const QString Guard =
    QStringLiteral("These options are not available until a Terminal session is Connected");

} // namespace

// Open Log File, Close Log File and Save Text Data.
class TestCapture : public QObject {
    Q_OBJECT
private slots:
    void init();
    void openLogFile_data();
    void openLogFile();
    void unwritableFolder_data();
    void unwritableFolder();
    void notAPlainFile_data();
    void notAPlainFile();
    void closeLogFile();
    void saveTextData_data();
    void saveTextData();
    void handClosedDumpIsOver();
    void writeFailureStopsCapture_data();
    void writeFailureStopsCapture();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Full path of name inside the current row's temporary folder.
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

// QTest calls init before every test function and every data row, so each gets a fresh
// QTemporaryDir; replacing the previous one removes it and its files.
void TestCapture::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestCapture::openLogFile_data() {
    QTest::addColumn<QStringList>("chosen"); // per dialog showing; "" cancels
    QTest::addColumn<QList<int>>("answers"); // to the replace question
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("captured"); // "" when no capture starts
    QTest::addColumn<int>("captureOpenAfter");
    QTest::addColumn<QByteArray>("oldAfter"); // content of old.DAT afterwards

    using A = Prompter::Answer;
    QTest::newRow("new file starts at once")
        << QStringList{QStringLiteral("new.DAT")} << QList<int>{} << 0 << QStringLiteral("new.DAT")
        << 1 << QByteArray("old");
    QTest::newRow("dialog cancelled")
        << QStringList{QString()} << QList<int>{} << 0 << QString() << 0 << QByteArray("old");
    // Yes replaces the old file: after the capture it holds only "fresh", nothing of "old".
    QTest::newRow("replace Yes deletes the old file")
        << QStringList{QStringLiteral("old.DAT")} << QList<int>{int(A::Yes)} << 1
        << QStringLiteral("old.DAT") << 1 << QByteArray("fresh");
    // No to the replace question shows the dialog again, so two names are queued but only one
    // answer; the second name is new, so nothing more is asked.
    QTest::newRow("replace No asks again")
        << QStringList{QStringLiteral("old.DAT"), QStringLiteral("other.DAT")}
        << QList<int>{int(A::No)} << 1 << QStringLiteral("other.DAT") << 1 << QByteArray("old");
    QTest::newRow("replace No then cancel")
        << QStringList{QStringLiteral("old.DAT"), QString()} << QList<int>{int(A::No)} << 1
        << QString() << 0 << QByteArray("old");
    // Cancel on the question ends everything without showing the dialog again.
    QTest::newRow("replace Cancel starts nothing")
        << QStringList{QStringLiteral("old.DAT")} << QList<int>{int(A::Cancel)} << 1 << QString()
        << 0 << QByteArray("old");
}

void TestCapture::openLogFile() {
    QFETCH(QStringList, chosen);
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(QString, captured);
    QFETCH(int, captureOpenAfter);
    QFETCH(QByteArray, oldAfter);

    SessionFixture f;
    // Made before each row, so choosing old.DAT finds a file to ask about replacing.
    writeFile(path(QStringLiteral("old.DAT")), "old");
    // Text already on screen, used below to tell whether starting a capture clears the screen.
    f.wire.receive("earlier text\r\n");
    for (const QString& name : chosen)
        f.prompter.files.enqueue(name.isEmpty() ? std::optional<QString>()
                                                : std::optional<QString>(path(name)));
    for (int a : answers)
        f.prompter.answers.enqueue(Prompter::Answer(a));
    // Only what openLogFile writes to the view's log is checked.
    f.view.log.clear();

    f.capture.openLogFile();

    // Every queued choice is used up, and each dialog is shown with the same title, filter and
    // default name.
    QCOMPARE(f.prompter.fileRequests.size(), chosen.size());
    for (const auto& request : f.prompter.fileRequests) {
        QCOMPARE(request.title, QStringLiteral("Save Sensor Data to File"));
        QCOMPARE(request.filter, QStringLiteral("Log Files (*.DAT)|*.dat|All Files (*.*)|*.*"));
        QCOMPARE(request.fileName, QStringLiteral("data.DAT"));
    }
    QCOMPARE(f.prompter.messages.size(), questions);
    if (questions) {
        QCOMPARE(f.prompter.messages[0].text, QStringLiteral("Replace existing file - ") +
                                                  path(QStringLiteral("old.DAT")) +
                                                  QStringLiteral("?"));
        QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Question);
        QCOMPARE(f.prompter.messages[0].buttons, Prompter::Buttons::YesNoCancel);
    }
    QCOMPARE(int(f.capture.capturing()), captureOpenAfter);
    // With no capture, the screen keeps the earlier text; with one, the screen was cleared and
    // only later text reaches the file.
    if (captured.isEmpty()) {
        QVERIFY(f.terminal.capturePath().isEmpty());
        QVERIFY(!f.view.capturing);
        QVERIFY(f.view.log.isEmpty());
        QVERIFY(f.terminal.screenText().contains(QStringLiteral("earlier text")));
    } else {
        QCOMPARE(f.capture.path(), path(captured));
        QCOMPARE(f.terminal.capturePath(), path(captured));
        QVERIFY(f.view.capturing);
        QCOMPARE(f.view.fileTitle, captured);
        QVERIFY(!f.terminal.screenText().contains(QStringLiteral("earlier text")));
        f.wire.receive("fresh");
        // The capture is stopped before the file is read back.
        f.terminal.stopCapture();
        QCOMPARE(readAll(path(captured)), QByteArray("fresh"));
    }
    // old.DAT keeps "old" in every row except the one where it became the capture file, which is
    // checked above.
    if (captured != QStringLiteral("old.DAT"))
        QCOMPARE(readAll(path(QStringLiteral("old.DAT"))), oldAfter);
}

void TestCapture::unwritableFolder_data() {
    QTest::addColumn<bool>("readOnlyFolder"); // else a folder that cannot exist
    QTest::newRow("read-only folder") << true;
    QTest::newRow("folder is a file") << false;
}

void TestCapture::unwritableFolder() {
    QFETCH(bool, readOnlyFolder);
    QString target;
    // Two ways to get an unwritable target: a folder without write permission, or a path through a
    // plain file, which cannot be a folder.
    if (readOnlyFolder) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("ro")));
        const QString ro = path(QStringLiteral("ro"));
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(ro + QStringLiteral("/probe"));
        // A user who can still write into the folder, such as root, would see this open succeed,
        // so the row is skipped.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user writes into read-only folders (root)");
        }
        target = ro + QStringLiteral("/data.DAT");
    } else {
        writeFile(path(QStringLiteral("plain")), "x");
        target = path(QStringLiteral("plain/data.DAT"));
    }

    SessionFixture f;
    f.prompter.files.enqueue(target);
    f.capture.openLogFile();

    // Reported with the reason, and the window never claims a capture that writes nothing.
    QCOMPARE(f.prompter.messages.size(), 1);
    // A warning with only an OK button; the text carries the reason, whose wording is not fixed
    // here.
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Warning);
    QCOMPARE(f.prompter.messages[0].buttons, Prompter::Buttons::Ok);
    QVERIFY(!f.prompter.messages[0].text.isEmpty());
    QCOMPARE(int(f.capture.capturing()), 0);
    QVERIFY(!f.view.capturing);
    QVERIFY(f.terminal.capturePath().isEmpty());

    // Save Text Data then asks the instrument for nothing.
    f.prompter.messages.clear();
    // The same target again: the file cannot open, so TEXT.DUMP must not be sent and no dump
    // begins.
    f.prompter.files.enqueue(target);
    f.wire.clearSent();
    f.capture.saveTextData();
    QVERIFY(f.wire.sent().isEmpty());
    QCOMPARE(int(f.capture.textDumpActive()), 0);

    // With a capture running, the window afterwards shows what the control really does.
    f.prompter.files.enqueue(path(QStringLiteral("good.DAT")));
    f.capture.openLogFile();
    QVERIFY(f.view.capturing);
    f.prompter.files.enqueue(target);
    // The bad target is chosen while good.DAT is captured; whether the old capture goes on or
    // stops, the view, the control and the terminal must agree.
    f.capture.openLogFile();
    QCOMPARE(f.prompter.messages.constLast().icon, Prompter::Icon::Warning);
    QCOMPARE(f.view.capturing, !f.terminal.capturePath().isEmpty());
    QCOMPARE(int(f.capture.capturing()), f.view.capturing ? 1 : 0);
    if (f.view.capturing)
        QCOMPARE(f.capture.path(), f.terminal.capturePath());
    // Write permission comes back so the temporary folder can be removed; in the other row no ro
    // folder exists and the call only fails.
    QFile::setPermissions(path(QStringLiteral("ro")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestCapture::notAPlainFile_data() {
    QTest::addColumn<QString>("kind"); // as test_files::makeSpecial makes it
    // The kind names are those test_files::makeSpecial understands; told is the reason that
    // follows the colon in the warning.
    QTest::addColumn<QString>("told");
    QTest::newRow("FIFO") << "fifo"
                          << "it is a FIFO (named pipe), not a file";
    QTest::newRow("socket") << "socket"
                            << "it is a socket, not a file";
    QTest::newRow("device") << "device"
                            << "it is a device, not a file";
    QTest::newRow("folder") << "folder"
                            << "it is a folder";
}

// Looked at before it is opened (a FIFO would hold the window until a reader came), and
// refused with the reason; the capture already running goes on.
void TestCapture::notAPlainFile() {
    QFETCH(QString, kind);
    QFETCH(QString, told);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("special")));
    // makeSpecial returns the path of what it made, or an empty string when it could not make it.
    const QString special = test_files::makeSpecial(path(QStringLiteral("special")), kind);
    QVERIFY(!special.isEmpty());
    SessionFixture f;
    // A capture into good.DAT already runs, with text on screen, so the refusal can be seen to
    // leave both alone.
    f.prompter.files.enqueue(path(QStringLiteral("good.DAT")));
    f.capture.openLogFile();
    f.wire.receive("kept on screen\r\n");

    f.prompter.files.enqueue(special);
    f.capture.openLogFile();
    QCOMPARE(f.prompter.messages.size(), 1); // no question about replacing it
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Warning);
    // The period closing the message comes after told, not inside it.
    QCOMPARE(f.prompter.messages[0].text,
             QStringLiteral("Cannot capture into %1: %2.").arg(special, told));
    QCOMPARE(f.terminal.capturePath(), path(QStringLiteral("good.DAT")));
    QVERIFY(f.view.capturing);
    QCOMPARE(f.capture.path(), path(QStringLiteral("good.DAT")));
    QVERIFY(f.terminal.screenText().contains(QStringLiteral("kept on screen")));

    // The terminal itself refuses it too, whoever asks.
    const auto e = catchTerminalError([&] { f.terminal.startCapture(special); });
    // catchTerminalError runs the lambda and yields what the terminal threw; the check requires
    // that something was thrown.
    QVERIFY(e);
    QVERIFY2(e->text().contains(told), qPrintable(e->text()));
    QCOMPARE(f.terminal.capturePath(), path(QStringLiteral("good.DAT")));
}

void TestCapture::closeLogFile() {
    SessionFixture f;
    f.prompter.files.enqueue(path(QStringLiteral("log.DAT")));
    f.capture.saveTextData(); // a text dump runs
    QVERIFY(f.view.capturing);
    QVERIFY(f.capture.textDumpActive());
    f.wire.receive("line one\r\n");

    // Closing a capture while a dump runs must take at least 200 ms, measured around the call.
    QElapsedTimer t;
    t.start();
    f.capture.closeLogFile();
    QVERIFY(t.elapsed() >= 200);

    // Only text received while capturing reaches the file, and the message naming the file has no
    // icon.
    QCOMPARE(readAll(path(QStringLiteral("log.DAT"))), QByteArray("line one\r\n"));
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("Data has been saved to file ") +
                                             path(QStringLiteral("log.DAT"))});
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::None);
    QCOMPARE(int(f.capture.capturing()), 0);
    QCOMPARE(int(f.capture.textDumpActive()), 0);
    // path() still names the last file after the capture has closed.
    QCOMPARE(f.capture.path(), path(QStringLiteral("log.DAT")));
    QVERIFY(!f.view.capturing);
    QVERIFY(f.terminal.capturePath().isEmpty());
}

void TestCapture::saveTextData_data() {
    // When false, the fixture is built with the line closed; then no dialog is shown and only
    // Guard is told.
    QTest::addColumn<bool>("lineOpen");
    QTest::addColumn<bool>("openBefore"); // a capture into first.DAT is running
    QTest::addColumn<QString>("chosen");  // "" cancels the dialog
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("capturingInto");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("outcome"); // the kind Save Text Data ends with, told as a value
    using K = ProcedureOutcome::Kind;

    QTest::newRow("line closed: guard only")
        << false << false << QStringLiteral("dump.DAT") << QByteArray() << QString()
        << QStringList{Guard} << int(K::LostLine);
    QTest::newRow("dialog cancelled, nothing open: nothing sent")
        << true << false << QString() << QByteArray() << QString() << QStringList{}
        << int(K::Cancelled);
    QTest::newRow("new file: dump asked for")
        << true << false << QStringLiteral("dump.DAT") << QByteArray("TEXT.DUMP\r")
        << QStringLiteral("dump.DAT") << QStringList{} << int(K::Done);
    QTest::newRow("capture open, new file: dump goes there")
        << true << true << QStringLiteral("dump.DAT") << QByteArray("TEXT.DUMP\r")
        << QStringLiteral("dump.DAT") << QStringList{} << int(K::Done);
    // With a capture running, cancelling the dialog does not cancel the dump: TEXT.DUMP is sent
    // and the dump goes into first.DAT.
    QTest::newRow("capture open, dialog cancelled: dump into the open one")
        << true << true << QString() << QByteArray("TEXT.DUMP\r") << QStringLiteral("first.DAT")
        << QStringList{} << int(K::Done);
}

void TestCapture::saveTextData() {
    QFETCH(bool, lineOpen);
    QFETCH(bool, openBefore);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, sent);
    QFETCH(QString, capturingInto);
    QFETCH(QStringList, messages);

    SessionFixture f(lineOpen);
    if (openBefore) {
        f.prompter.files.enqueue(path(QStringLiteral("first.DAT")));
        f.capture.openLogFile();
        QCOMPARE(int(f.capture.capturing()), 1);
    }
    // Cleared so the dialog shown by openLogFile above is not counted.
    f.prompter.fileRequests.clear();
    f.prompter.files.enqueue(chosen.isEmpty() ? std::optional<QString>()
                                              : std::optional<QString>(path(chosen)));
    // Only the bytes saveTextData itself sends are compared.
    f.wire.clearSent();
    QList<ProcedureOutcome> outcomes;
    // Connected before the call, so an outcome given during saveTextData itself is caught.
    QObject::connect(&f.capture, &CaptureControl::finished,
                     [&](const ProcedureOutcome& o) { outcomes << o; });

    f.capture.saveTextData();

    QCOMPARE(f.wire.sent(), sent);
    QCOMPARE(f.prompter.texts(), messages);
    QCOMPARE(f.prompter.fileRequests.size(), lineOpen ? 1 : 0);
    // A dump is active exactly when the TEXT.DUMP command went out.
    QCOMPARE(int(f.capture.textDumpActive()), sent.isEmpty() ? 0 : 1);
    QCOMPARE(f.terminal.capturePath(), capturingInto.isEmpty() ? QString() : path(capturingInto));
    QCOMPARE(int(f.capture.capturing()), capturingInto.isEmpty() ? 0 : 1);
    if (!capturingInto.isEmpty()) {
        QCOMPARE(f.capture.path(), path(capturingInto));
        // The instrument's dump and its closing "OK" end the capture by themselves.
        f.wire.receive("TEXT.DUMP\r\n1,2,3\r\nOK\r\n");
        QCOMPARE(int(f.capture.capturing()), 0);
        QCOMPARE(int(f.capture.textDumpActive()), 0);
        QCOMPARE(f.prompter.texts().constLast(),
                 QStringLiteral("Data has been saved to file ") + path(capturingInto));
        // endsWith, because the file also holds what came before these lines, such as the echoed
        // command.
        QVERIFY(readAll(path(capturingInto)).endsWith("1,2,3\r\nOK\r\n"));
    }
    // Once, and the window's message is its reason.
    QCOMPARE(outcomes.size(), 1);
    QTEST(int(outcomes[0].kind), "outcome");
    // For an ok outcome, the reason must be the last message the prompter showed.
    if (outcomes[0].ok())
        QCOMPARE(outcomes[0].reason, f.prompter.texts().constLast());
}

void TestCapture::handClosedDumpIsOver() {
    // The user closes the capture during a dump and opens another; the instrument's "OK"
    // must neither close the new capture nor claim the old file again.
    SessionFixture f;
    f.prompter.files.enqueue(path(QStringLiteral("dump.DAT")));
    f.capture.saveTextData();
    QCOMPARE(int(f.capture.textDumpActive()), 1);
    // Closing by hand during the dump ends the dump as well.
    f.capture.closeLogFile();
    QCOMPARE(int(f.capture.textDumpActive()), 0);
    f.prompter.files.enqueue(path(QStringLiteral("mine.DAT")));
    f.capture.openLogFile();
    f.prompter.messages.clear();

    // The OK a finished dump would bring, arriving while mine.DAT is the capture.
    f.wire.receive("OK\r\n");

    QVERIFY(f.prompter.messages.isEmpty());
    QCOMPARE(int(f.capture.capturing()), 1);
    QCOMPARE(f.terminal.capturePath(), path(QStringLiteral("mine.DAT")));
}

void TestCapture::writeFailureStopsCapture_data() {
    QTest::addColumn<bool>("fullDisk"); // else a file-size limit of 8 bytes
    QTest::addColumn<QString>("reason");
    // For the file-size limit the reason is the system's own text for EFBIG; for a full disk a
    // plainer phrase is expected in place of the system's.
    QTest::newRow("file size limit") << false << QString::fromLocal8Bit(std::strerror(EFBIG));
    QTest::newRow("full disk") << true << QStringLiteral("the disk is full");
}

// The file refuses part way: the user is told once, with the system's reason in words to act
// on, the capture stops and the screen goes on.
void TestCapture::writeFailureStopsCapture() {
    QFETCH(bool, fullDisk);
    QFETCH(QString, reason);
    // SmallDisk mounts a small tmpfs over the temporary folder; where mounting fails, the row is
    // skipped with the error's text.
    std::optional<SmallDisk> disk;
    if (fullDisk) {
        disk.emplace(m_dir->path());
        if (!disk->mounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(disk->error())))));
    }
    SessionFixture f;
    const QString target = path(QStringLiteral("dump.DAT"));
    f.prompter.files.enqueue(target);
    // A text dump into dump.DAT starts a capture for the writes below to break.
    f.capture.saveTextData();
    QCOMPARE(int(f.capture.capturing()), 1);
    QList<ProcedureOutcome> outcomes;
    QObject::connect(&f.capture, &CaptureControl::finished,
                     [&](const ProcedureOutcome& o) { outcomes << o; });

    // In the full-disk row the first chunk is 40000 x's plus CRLF; in the other, an 18-byte line
    // of which the 8-byte limit lets only 8 bytes through.
    const QByteArray first = fullDisk ? QByteArray(40000, 'x') + "\r\n" : "00001 01/01/2026\r\n";
    {
        // The limit lives only inside this block, so it is lifted before the file is read back and
        // the checks run.
        std::optional<FileSizeLimit> limit;
        if (!fullDisk)
            limit.emplace(8);
        f.wire.receive(first);
        // A second chunk after the failure; it must reach the screen but bring no second message.
        f.wire.receive("00002 01/01/2026\r\n");
    }

    QCOMPARE(f.prompter.messages.size(), 1); // told once, not for every chunk
    QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Warning);
    const QString& told = f.prompter.messages[0].text;
    QVERIFY2(told.contains(target) && told.contains(reason), qPrintable(told));
    const QByteArray kept = readAll(target);
    // What was written before the failure stays, and it is a start of the first chunk; under the
    // limit it is exactly the first 8 bytes, "00001 01".
    QVERIFY(!kept.isEmpty() && first.startsWith(kept));
    if (!fullDisk)
        QCOMPARE(kept, QByteArray("00001 01"));
    QCOMPARE(int(f.capture.capturing()), 0);
    QCOMPARE(int(f.capture.textDumpActive()), 0);
    QVERIFY(!f.view.capturing);
    QVERIFY(f.terminal.capturePath().isEmpty());
    QVERIFY(f.terminal.screenText().contains(QStringLiteral("00002"))); // the screen goes on
    QCOMPARE(outcomes.size(), 1);
    // The finished outcome is a single WriteError, with the same text as the warning.
    QCOMPARE(outcomes[0].kind, ProcedureOutcome::Kind::WriteError);
    QCOMPARE(outcomes[0].reason, f.prompter.messages[0].text);
}

QTEST_MAIN(TestCapture)
#include "tst_capture.moc"
