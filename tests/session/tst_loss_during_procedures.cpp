#include "ReconnectFixture.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// What a lost line does to the procedures that were running: a text dump ends, a download that
// the instrument goes on sending is ended on the instrument when the line is back.
class TestLossDuringProcedures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lossEndsATextDump_data();
    void lossEndsATextDump();
    void downloadCutOffIsEndedFirst_data();
    void downloadCutOffIsEndedFirst();

private:
    QTemporaryDir m_config;
};

void TestLossDuringProcedures::initTestCase() {
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestLossDuringProcedures::lossEndsATextDump_data() {
    QTest::addColumn<QString>("into"); // the dump's own file, a log opened by hand, or both
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("text dump, reconnecting") << "dump" << true;
    QTest::newRow("text dump, not reconnecting") << "dump" << false;
    QTest::newRow("log opened by hand: the gap is marked") << "log" << true;
    // Save Text Data's dialog cancelled while a log was open: the dump went into the user's log,
    // which is theirs, and stays open.
    QTest::newRow("dump into a log opened by hand: the log goes on") << "dump into log" << true;
}

// A text dump's file is the instrument's data: a loss ends the dump, and none of the program's
// notes go into it. A log the technician opened goes on, with the loss and the return in it.
void TestLossDuringProcedures::lossEndsATextDump() {
    QFETCH(QString, into);
    QFETCH(bool, reconnect);
    const bool dump = into == u"dump"; // into a file of its own
    ReconnectFixture r(reconnect);
    SessionFixture& f = *r.f;
    const QString capture = r.dir.filePath(QStringLiteral("dump.DAT"));
    f.prompter.files.enqueue(capture);
    if (dump) {
        f.capture.saveTextData();
    } else {
        f.capture.openLogFile();
        if (into == u"dump into log") {
            f.prompter.files.enqueue(std::nullopt);
            f.capture.saveTextData();
            QVERIFY(f.capture.textDumpActive());
        }
    }
    QVERIFY(f.capture.capturing());
    f.wire.receive("RECORD 1\r\n");
    r.unplug(QStringLiteral("the device was unplugged"));
    const QString cut =
        QStringLiteral("The text dump into %1 was cut off. The connection to COM1 (%2) was lost: "
                       "the device was unplugged. The file holds 10 bytes.")
            .arg(capture, r.device);
    if (dump) {
        QTRY_VERIFY(f.prompter.texts().contains(cut));
        QCOMPARE(f.prompter.messages[f.prompter.texts().indexOf(cut)].icon,
                 Prompter::Icon::Warning);
        QCOMPARE(f.prompter.messages.size(), reconnect ? 1 : 2); // and the box of the loss
        QVERIFY(!f.capture.capturing());
        QVERIFY(!f.capture.textDumpActive());
        QVERIFY(!f.view.capturing);
        QVERIFY(f.terminal.capturePath().isEmpty());
        QCOMPARE(test_files::readAll(capture), QByteArray("RECORD 1\r\n"));
    } else {
        QTRY_VERIFY(f.session.reconnection().waiting());
        if (into == u"dump into log") // the dump's end is told, and the log is not closed
            QTRY_COMPARE(f.prompter.texts(),
                         QStringList{cut + QStringLiteral(" The log stays open.")});
        else
            QVERIFY(f.prompter.messages.isEmpty());
        QVERIFY(!f.capture.textDumpActive());
        QVERIFY(f.capture.capturing());
        QVERIFY(f.view.capturing);
        QVERIFY(test_files::readAll(capture).startsWith("RECORD 1\r\nThe connection to COM1"));
    }
    if (!reconnect)
        return;
    QVERIFY(f.session.reconnection().waiting());
    r.plugIn();
    QTRY_VERIFY_WITH_TIMEOUT(f.terminal.isOpen(), 5000);
    QTRY_VERIFY(f.terminal.screenText().contains(QStringLiteral("is back.")));
    f.wire.receive("RECORD 2\r\n");
    const QByteArray kept = test_files::readAll(capture);
    if (dump) {
        QCOMPARE(kept, QByteArray("RECORD 1\r\n"));
        QVERIFY(f.terminal.capturePath().isEmpty());
    } else {
        QVERIFY(kept.contains("is back.\r\n"));
        QVERIFY(kept.endsWith("RECORD 2\r\n"));
    }
}

void TestLossDuringProcedures::downloadCutOffIsEndedFirst_data() {
    QTest::addColumn<QString>("instrument"); // after the cancel
    QTest::newRow("says it goes back to 9600") << "back";
    QTest::newRow("keeps quiet") << "quiet";
    QTest::newRow("goes on sending") << "sending";
    // READ.DATA went out, unanswered: the instrument never left its console speed.
    QTest::newRow("had not begun: greeted at once") << "not begun";
}

// The adapter went during a download; the instrument, on its own battery, may still be sending
// at 115200: it is cancelled at that speed and followed back to 9600 before it is greeted.
void TestLossDuringProcedures::downloadCutOffIsEndedFirst() {
    QFETCH(QString, instrument);
    ReconnectFixture r;
    SessionFixture& f = *r.f;
    constexpr int QuietMs = 300, LongestMs = 1500;
    f.session.download().setWaits(QuietMs, LongestMs);
    const QString target = r.dir.filePath(QStringLiteral("data.DATX"));
    f.prompter.files.enqueue(target);
    f.downloadActions.transferData();
    const bool begun = instrument != u"not begun";
    if (begun) {
        f.wire.receive("\r\nSend 4800 bytes ? (Y/N)");
        f.wire.receive("Y\r\nGo to 115.2 kbaud? (Y/N)");
        f.wire.receive("Y\r\nEnter CR when ready");
        f.wire.receive("\r\nStart XMODEM 1K reception now.\r\n");
        QVERIFY(f.terminal.receiving());
    }
    r.unplug();
    QTRY_VERIFY(f.session.reconnection().waiting());
    f.wire.clearSent();
    QTimer sending; // blocks the line cannot make sense of at the console speed
    QObject::connect(&sending, &QTimer::timeout, &f.wire,
                     [&] { f.wire.receive(QByteArray(100, '\xa5')); });
    r.plugIn();

    QTRY_VERIFY_WITH_TIMEOUT(f.terminal.isOpen(), 5000);
    if (!begun) {
        QVERIFY(!(f.download.state() == Download::State::Ending));
        QTRY_COMPARE(f.wire.sent(), QByteArray("\r\r\r"));
        QCOMPARE(f.wire.settings().toString(), QStringLiteral("9600,n,8,1"));
        QVERIFY(!f.download.armed());
        return;
    }
    QVERIFY((f.download.state() == Download::State::Ending));
    QCOMPARE(f.wire.settings().toString(), QStringLiteral("115200,n,8,1"));
    QCOMPARE(f.wire.sent(), QByteArray(5, '\x18') + QByteArray(5, '\b'));
    const QString note = QStringLiteral("A download was running when the line was lost: it is "
                                        "cancelled on the instrument at 115200 baud, then the "
                                        "line goes back to 9600 baud.");
    QVERIFY2(f.terminal.screenText().contains(note), qPrintable(f.terminal.screenText()));
    // Meanwhile the line is the ending's: what Properties applied would be undone by the way back
    // to 9600, and a command would go out at 115200. Both wait, and a typed key beeps.
    f.session.properties().run();
    f.session.commands().showStatus();
    f.session.keyTyped('a');
    QCOMPARE(f.prompter.texts(),
             (QStringList{QStringLiteral("The port properties cannot be changed while a download "
                                         "is running. Nothing was changed."),
                          f.download.busyText()}));
    QVERIFY(f.download.busyText().contains(QStringLiteral("being ended on the instrument")));
    QCOMPARE(f.prompter.beeps, 1);
    QCOMPARE(f.view.propertiesAsked, 0);
    QCOMPARE(f.wire.sent(), QByteArray(5, '\x18') + QByteArray(5, '\b'));
    f.prompter.messages.clear();
    if (instrument == u"back") {
        f.wire.receive("\r\nTRANSFER FAILED: CANCELLED BY THE RECEIVER\r\n\r\nSetting to 9600 "
                       "baud\r\n");
        QVERIFY(
            !(f.download.state() == Download::State::Ending)); // at once, not after a quiet time
    } else if (instrument == u"sending") {
        sending.start(QuietMs / 3);
        QTest::qWait(2 * QuietMs); // never quiet: still at the download's speed
        QVERIFY((f.download.state() == Download::State::Ending));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!(f.download.state() == Download::State::Ending), LongestMs + 5000);
    sending.stop();
    QCOMPARE(f.wire.settings().toString(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(f.view.panels.settings, QStringLiteral("Settings: 9600,n,8,1"));
    // Then greeted as Connect greets it, at the console speed.
    QTRY_COMPARE(f.wire.sent(), QByteArray(5, '\x18') + QByteArray(5, '\b') + "\r\r\r");
    QVERIFY(!f.download.armed());
    QVERIFY(!f.terminal.receiving());
    QVERIFY2(f.prompter.messages.isEmpty(), qPrintable(f.prompter.texts().join('\n')));
    // Blocks at the download's speed are no sign of a wrong line speed (an instrument that goes
    // on sending after the line is back at 9600 is).
    const QString told = f.session.garbleWatch().told();
    QVERIFY2(instrument == u"sending" ? !told.contains(QStringLiteral("115200")) : told.isEmpty(),
             qPrintable(told));

    // A later return, with no download cut off, greets at once.
    r.unplug();
    QTRY_VERIFY(f.session.reconnection().waiting());
    f.wire.clearSent();
    r.plugIn();
    QTRY_VERIFY_WITH_TIMEOUT(f.terminal.isOpen(), 5000);
    QVERIFY(!(f.download.state() == Download::State::Ending));
    QTRY_COMPARE(f.wire.sent(), QByteArray("\r\r\r"));
    QCOMPARE(f.terminal.screenText().count(note), 1);
}

QTEST_GUILESS_MAIN(TestLossDuringProcedures)
#include "tst_loss_during_procedures.moc"
