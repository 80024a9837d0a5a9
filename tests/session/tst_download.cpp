#include "SessionFixture.h"
#include "StopSignals.h"
#include "TestFiles.h"
#include "XmodemBlocks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

// Every way out of a download leaves the instrument at its console: a download given up
// declines the instrument's next question, one the instrument has begun is cancelled on it and
// followed back to 9600 baud, and the blocks that came are kept and named. Played on an
// in-memory line, through the paths the program takes: Properties, Disconnect, Exit, a signal.
class TestDownload : public QObject {
    Q_OBJECT
private slots:
    void init();
    void givenUp_data();
    void givenUp();
    void givenUpWhileReadDataGoesOut();
    void disconnect_data();
    void disconnect();
    void leaving_data();
    void leaving();

private:
    std::unique_ptr<QTemporaryDir> m_dir; // a folder of its own for each case
};

namespace {

constexpr int QuietMs = 200, LongestMs = 3000, DeclineMs = 400;
const QByteArray Cancel = xmodem_test::Cancel;
const QByteArray Data = xmodem_test::source(3072);

// Transfer Data into `target`, then the instrument's dialogue up to `upTo`: "asked" (READ.DATA
// went out), "answered" (its size question answered), "receiving" (two of three blocks came),
// "received" (all came, the instrument not back yet).
void play(SessionFixture& f, const QString& target, const QString& upTo) {
    f.download.setWaits(QuietMs, LongestMs, DeclineMs);
    f.prompter.files.enqueue(target);
    f.downloadActions.transferData();
    QCOMPARE(f.wire.sent(), QByteArray("READ.DATA\r"));
    if (upTo == u"asked")
        return;
    f.wire.receive("\r\nSend 3072 bytes ? (Y/N)");
    if (upTo == u"answered")
        return;
    f.wire.receive("Y\r\nGo to 115.2 kbaud? (Y/N)");
    f.wire.receive("Y\r\nEnter CR when ready");
    f.wire.receive("\r\nStart XMODEM 1K reception now.\r\n");
    QVERIFY(f.terminal.receiving());
    const QByteArray blocks = xmodem_test::blocks(Data, {1024, 1024, 1024});
    if (upTo == u"receiving") {
        f.wire.receive(blocks.left(2 * 1029));
        return;
    }
    f.wire.receive(blocks + xmodem_test::EndOfTransfer);
    QVERIFY(!f.terminal.receiving());
}

} // namespace

void TestDownload::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDownload::givenUp_data() {
    QTest::addColumn<QString>("upTo");        // where the dialogue stood when it was given up
    QTest::addColumn<QByteArray>("then");     // what the instrument says afterwards
    QTest::addColumn<QByteArray>("answered"); // what went to it after that
    QTest::addColumn<int>("speed");           // of the line at the end
    // The line stays as it was (the program's first start at 57600), unless the instrument went
    // to the download's speed: then it is followed back to its console speed.
    QTest::newRow("its size question: declined")
        << "asked" << QByteArray("\r\nSend 3072 bytes ? (Y/N)") << QByteArray("N") << 57600;
    // "N" to the speed keeps the console speed, where it may start its sender all the same.
    QTest::newRow("the speed question: declined, its sender cancelled")
        << "answered"
        << QByteArray("Go to 115.2 kbaud? (Y/N)N\r\nStart XMODEM 1K reception now.\r\n")
        << QByteArray("N") + Cancel << 57600;
    QTest::newRow("it went fast all the same: ended there, followed back")
        << "asked" << QByteArray("Enter CR when ready\r\n\r\nSetting to 9600 baud\r\n")
        << Cancel + "\r" << 9600;
    // Given up, then nothing for the decline's wait: a later question is the user's.
    QTest::newRow("no question within the wait")
        << "asked" << QByteArray() << QByteArray() << 57600;
}

// Properties' Yes gives up a download the instrument has not begun. Once READ.DATA has gone out
// the instrument is in its dialogue: its next question is answered "N", and nothing more.
void TestDownload::givenUp() {
    QFETCH(QString, upTo);
    QFETCH(QByteArray, then);
    SessionFixture f;
    play(f, m_dir->filePath(QStringLiteral("data.DATX")), upTo);
    f.wire.clearSent();
    f.prompter.answers.enqueue(Prompter::Answer::Yes);
    f.session.properties().run();
    QCOMPARE(f.view.propertiesAsked, 1);
    QCOMPARE(f.download.state(), Download::State::Declining);
    if (then.isEmpty())
        QTRY_COMPARE(f.download.state(), Download::State::Idle);
    f.wire.receive(then);
    if (then.isEmpty())
        f.wire.receive("\r\nSend 3072 bytes ? (Y/N)");
    QTEST(f.wire.sent(), "answered");
    QCOMPARE(f.download.state(), Download::State::Idle);
    QTEST(f.wire.settings().speed, "speed");
    QVERIFY(!f.terminal.receiving());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("data.DATX"))));
}

// Given up while READ.DATA is still going out: the rest stays unsent, so the instrument, without
// the command's carriage return, has been asked nothing.
void TestDownload::givenUpWhileReadDataGoesOut() {
    SessionFixture f;
    int pauses = 0;
    QObject::connect(&f.terminal, &TerminalEngine::pauseStarted, &f.terminal, [&] {
        if (++pauses == 4) { // before the fourth character
            f.prompter.answers.enqueue(Prompter::Answer::Yes);
            f.session.properties().run();
        }
    });
    QList<ProcedureOutcome> outcomes;
    QObject::connect(&f.download, &Download::finished,
                     [&](const ProcedureOutcome& o) { outcomes << o; });
    f.prompter.files.enqueue(m_dir->filePath(QStringLiteral("data.DATX")));
    f.downloadActions.transferData();
    QCOMPARE(f.wire.sent(), QByteArray("REA"));
    QCOMPARE(f.download.state(), Download::State::Idle);
    QCOMPARE(f.view.propertiesAsked, 1);
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes[0].kind, ProcedureOutcome::Kind::Cancelled);
    f.wire.receive("\r\nSend 3072 bytes ? (Y/N)"); // as if it had been asked: not answered
    QCOMPARE(f.wire.sent(), QByteArray("REA"));
}

void TestDownload::disconnect_data() {
    QTest::addColumn<QString>("upTo");
    QTest::addColumn<QByteArray>("then"); // what the instrument says meanwhile
    QTest::addColumn<QByteArray>("sent"); // what went to it before the line closed
    QTest::addColumn<QString>("note");    // after "ZORV Terminal Session disconnected"
    const QString givenUp = QStringLiteral("The download waiting for the instrument was given up.");
    const QString ended = QStringLiteral("The download was ended on the instrument first.");
    QTest::newRow("waiting for the instrument: its question declined")
        << "asked" << QByteArray("\r\nSend 3072 bytes ? (Y/N)") << QByteArray("N") << givenUp;
    QTest::newRow("waiting, silent: closed after the wait")
        << "asked" << QByteArray() << QByteArray() << givenUp;
    QTest::newRow("receiving: cancelled, followed back to 9600")
        << "receiving" << QByteArray("\r\nSetting to 9600 baud\r\n") << Cancel + "\r" << ended;
    // The receive ended, and the instrument never said it went back: it is waited for a moment.
    QTest::newRow("received, no way back: closed after the quiet")
        << "received" << QByteArray() << QByteArray() << ended;
    QTest::newRow("Disconnect again: closed at once")
        << "receiving" << QByteArray("again") << Cancel << QString();
}

// Disconnect leaves the instrument at its console before the line closes.
void TestDownload::disconnect() {
    QFETCH(QString, upTo);
    QFETCH(QByteArray, then);
    QFETCH(QString, note);
    SessionFixture f;
    play(f, m_dir->filePath(QStringLiteral("data.DATX")), upTo);
    f.wire.clearSent();
    f.session.toggleConnection();
    QVERIFY(f.terminal.isOpen()); // not before the download is left
    if (then == "again")
        f.session.toggleConnection();
    else
        f.wire.receive(then);
    QTRY_VERIFY_WITH_TIMEOUT(!f.terminal.isOpen(), LongestMs);
    QTEST(f.wire.sent(), "sent");
    const QString disconnected = QStringLiteral("ZORV Terminal Session disconnected");
    QCOMPARE(f.prompter.texts(),
             QStringList{note.isEmpty() ? disconnected : disconnected + u'\n' + note});
    QVERIFY(!f.download.armed());
    QVERIFY(!f.terminal.receiving());
    // The line never left the speed it had, or is back at the instrument's console speed.
    QCOMPARE(f.terminal.lineSettings().toString(),
             upTo == u"asked" ? QStringLiteral("57600,n,8,1") : QStringLiteral("9600,n,8,1"));
}

void TestDownload::leaving_data() {
    QTest::addColumn<QString>("how"); // Exit, the first stop signal, or a second one
    QTest::addColumn<QString>("upTo");
    QTest::addColumn<QByteArray>("sent"); // to the instrument before the program ended
    QTest::newRow("Exit while receiving") << "exit"
                                          << "receiving" << Cancel + "\r";
    QTest::newRow("SIGTERM while receiving") << "signal"
                                             << "receiving" << Cancel + "\r";
    QTest::newRow("Exit while waiting for the instrument") << "exit"
                                                           << "asked" << QByteArray("N");
    // A second signal: nothing waits any more, what came is still kept and named.
    QTest::newRow("second signal while receiving") << "again"
                                                   << "receiving" << Cancel;
}

// Ending the program during a download: the receive is cancelled on the instrument as our own
// Cancel does, the line follows it back to 9600, the blocks are kept as TARGET.partial and
// named, a capture closes, then the program ends. A signal asks nothing.
void TestDownload::leaving() {
    QFETCH(QString, how);
    QFETCH(QString, upTo);
    SessionFixture f;
    bool ended = false;
    f.session.setProgramEnder([&] { ended = true; });
    QStringList notes;
    QObject::connect(&f.session, &Session::closingNote, [&](const QString& n) { notes << n; });
    const QString log = m_dir->filePath(QStringLiteral("session.DAT"));
    f.prompter.files.enqueue(log);
    f.capture.openLogFile();
    const QString target = m_dir->filePath(QStringLiteral("data.DATX"));
    QVERIFY(test_files::writeFile(target, "instrument A"));
    play(f, target, upTo); // Yes to replacing it once complete
    f.prompter.messages.clear();
    f.wire.clearSent();

    StopSignals stop;
    QObject::connect(&stop, &StopSignals::stopAsked, &f.session, &Session::endBySignal);
    QObject::connect(&stop, &StopSignals::stopNowAsked, &f.session, &Session::endNow);
    if (how == u"exit") {
        f.session.exit();
    } else {
        ::raise(SIGTERM);
        QTRY_VERIFY(!f.wire.sent().isEmpty());
        if (how == u"again") {
            ::raise(SIGTERM);
            QTRY_VERIFY(ended);
        }
    }
    if (!ended) {
        QVERIFY(f.terminal.isOpen());
        QCOMPARE(f.download.state(),
                 upTo == u"asked" ? Download::State::Declining : Download::State::Ending);
        f.wire.receive(upTo == u"asked" ? "\r\nSend 3072 bytes ? (Y/N)"
                                        : "\r\nSetting to 9600 baud\r\n");
    }
    QTRY_VERIFY_WITH_TIMEOUT(ended, LongestMs);
    QTEST(f.wire.sent(), "sent");
    QVERIFY(!f.terminal.isOpen());
    QVERIFY(f.terminal.capturePath().isEmpty());
    QCOMPARE(test_files::readAll(target), QByteArray("instrument A"));
    const QString partial = target + QStringLiteral(".partial");
    if (upTo == u"asked") {
        QVERIFY(notes.isEmpty());
        QVERIFY(!QFile::exists(partial));
        return;
    }
    QCOMPARE(test_files::readAll(partial), Data.left(2048));
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes[0].endsWith(QStringLiteral("; they are in %1").arg(partial)),
             qPrintable(notes[0]));
    // The window's user is told in a box; a signal asks nothing.
    QCOMPARE(f.prompter.texts(), how == u"exit" ? notes : QStringList());
}

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
