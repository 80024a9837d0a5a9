/*
 * Checks the session's handler for numbered line events: which codes set the Status panel, which
 * also beep and show an OK/Cancel alert, when Timer2 starts to clear the panel, and that Cancel
 * closes the line. LineEventFixture builds on SessionFixture and points the prompter's order log
 * at the view's log, so panel changes, beeps and alerts land in one ordered list. Each fixture
 * starts connected, showing "Status: COM1", with that log emptied.
 */
#include "LineEventHandler.h"
#include "SessionFixture.h"
#include "ZorvProtocol.h"

#include <QTest>
#include <QTimer>

namespace {

// The session's line-event handler, its alerts and beeps logged in order with the window's
// changes.
struct LineEventFixture : SessionFixture {
    LineEventHandler& handler = session.lineEvents();
    QTimer& timer2 = handler.statusClearTimer();
    ScriptedPrompter& alerts = prompter;

    LineEventFixture() {
        // Beeps and alerts are recorded in the same log as the view's changes, so their order can
        // be asserted.
        prompter.order = &view.log;
        // Precondition: the session starts connected on COM1.
        QCOMPARE(view.status, QStringLiteral("Status: COM1"));
        // Forgets the start-up entries, so each test sees only its own events.
        view.log.clear();
    }
    // How often the window was shown the closed line.
    int closedShown() const { return int(view.log.filter(QStringLiteral("connection:0")).size()); }
};

} // namespace

// The line-event table, the error alert and Timer2.
class TestLineEvents : public QObject {
    Q_OBJECT
private slots:
    void event_data();
    void event();
    void cancelClosesTheLine();
    void timer2ClearsTheStatus();
    void statusAfterError();
    void code8RunsTheResponder();
};

void TestLineEvents::event_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("status"); // the Status panel afterwards
    QTest::addColumn<bool>("alert");
    QTest::addColumn<bool>("timer2");

    const QString unchanged = QStringLiteral("Status: COM1");
    // Codes 1 and 2 change nothing.
    QTest::newRow("1 none") << 1 << unchanged << false << false;
    QTest::newRow("2 none") << 2 << unchanged << false << false;
    // Codes 3 to 7 select their text by code − 3, set the panel and start Timer2 without any
    // alert.
    const char* status[] = {"Change in CTS Detected", "Change in DSR Detected",
                            "Change in CD Detected", "The Phone is Ringing",
                            "End of File Detected"};
    for (int code = 3; code <= 7; ++code)
        QTest::newRow(qPrintable(QStringLiteral("%1 status").arg(code)))
            << code << QStringLiteral("Status: ") + QString::fromLatin1(status[code - 3]) << false
            << true;
    QTest::newRow("8 prompt") << 8 << unchanged << false << false;
    // 1001 to 1011 have their own texts (1005's is the generic one); 0, 9, 1012 and −1 fall back
    // to "Unknown error or event".
    const QList<std::pair<int, const char*>> errors = {{1001, "Break Received"},
                                                       {1002, "CTS Timeout"},
                                                       {1003, "DSR Timeout"},
                                                       {1004, "Framing Error"},
                                                       {1005, "Unknown error or event"},
                                                       {1006, "Overrun Error"},
                                                       {1007, "Carrier Detect Timeout"},
                                                       {1008, "Receive Buffer Overflow"},
                                                       {1009, "Parity Error"},
                                                       {1010, "Transmit Buffer Full"},
                                                       {1011, "Error retrieving DCB"},
                                                       {0, "Unknown error or event"},
                                                       {9, "Unknown error or event"},
                                                       {1012, "Unknown error or event"},
                                                       {-1, "Unknown error or event"}};
    for (const auto& [code, text] : errors)
        QTest::newRow(qPrintable(QStringLiteral("%1 error").arg(code)))
            << code << QStringLiteral("Status: ") + QString::fromLatin1(text) << true << true;
}

void TestLineEvents::event() {
    QFETCH(int, code);
    QFETCH(QString, status);
    QFETCH(bool, alert);
    QFETCH(bool, timer2);

    LineEventFixture f;
    f.handler.handle(code);

    QCOMPARE(f.view.status, status);
    QCOMPARE(f.alerts.beeps, alert ? 1 : 0);
    QCOMPARE(f.alerts.messages.size(), alert ? 1 : 0);
    if (alert) {
        // The alert repeats the panel text without its "Status: " prefix.
        const QString text = status.mid(QStringLiteral("Status: ").size());
        QCOMPARE(f.alerts.messages[0].text, text);
        QCOMPARE(f.alerts.messages[0].title, QStringLiteral("Click Cancel to quit, OK to ignore."));
        QCOMPARE(f.alerts.messages[0].buttons, Prompter::Buttons::OkCancel);
        QCOMPARE(f.alerts.messages[0].icon, Prompter::Icon::None);
        // The panel first, then the beep, then the alert.
        QCOMPARE(f.view.log, (QStringList{QStringLiteral("status:") + text, QStringLiteral("beep"),
                                          QStringLiteral("alert:") + text}));
        // With no scripted answer the alert counts as OK, and the line stays open.
        QVERIFY(f.comm.lineOpen()); // OK ignores the fault
    }
    QCOMPARE(f.timer2.isActive(), timer2);
    // No row closes the line or writes to the wire.
    QCOMPARE(f.closedShown(), 0);
    QVERIFY(f.wire.sent().isEmpty());
}

void TestLineEvents::cancelClosesTheLine() {
    LineEventFixture f;
    f.state.downloadActive = true;
    f.state.textDumpActive = true;
    // Cancel answers the Framing Error alert; the Ok is queued for any later prompt.
    f.alerts.answers.enqueue(Prompter::Answer::Cancel);
    // Timer2 starts only once the alert is answered.
    f.alerts.answers.enqueue(Prompter::Answer::Ok);
    f.handler.handle(1004);
    QVERIFY(!f.comm.lineOpen());
    QVERIFY(!f.wire.isOpen());
    QCOMPARE(f.closedShown(), 1); // the window follows the line
    QVERIFY(!f.view.connected);
    QVERIFY(f.timer2.isActive());
    // The error stays in the Status panel until Timer2's tick.
    QCOMPARE(f.view.status, QStringLiteral("Status: Framing Error"));
    // Timer2's tick clears the panel within 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(f.view.status, QStringLiteral("Status: "), 10000);
    QVERIFY(!f.timer2.isActive());
    // Cancel closes the line but leaves the download and text-dump flags set.
    QVERIFY(f.state.downloadActive);
    QVERIFY(f.state.textDumpActive);

    // The same error twice shows the alert twice.
    f.comm.setLineOpen(true);
    // The line is reopened by hand, and two identical errors each beep and alert: 3 in all. They
    // answer OK, so the window shows the closed line only the one earlier time.
    f.handler.handle(1004);
    f.handler.handle(1004);
    QCOMPARE(f.alerts.messages.size(), 3);
    QCOMPARE(f.alerts.beeps, 3);
    QVERIFY(f.comm.lineOpen());
    QCOMPARE(f.closedShown(), 1);
}

void TestLineEvents::timer2ClearsTheStatus() {
    LineEventFixture f;
    f.handler.handle(3);
    QVERIFY(f.timer2.isActive());
    // 2000 ms interval, so the panel is cleared within the 3000 ms allowed.
    QCOMPARE(f.timer2.interval(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(f.view.status, QStringLiteral("Status: "), 3000);
    QVERIFY(!f.timer2.isActive());
    // Codes 1 and 2 leave the cleared panel and the stopped timer alone.
    f.handler.handle(1);
    f.handler.handle(2);
    QCOMPARE(f.view.status, QStringLiteral("Status: "));
    QVERIFY(!f.timer2.isActive());
}

void TestLineEvents::statusAfterError() {
    LineEventFixture f;
    f.handler.handle(1009);
    f.view.log.clear();
    // A status event after an error only changes the panel: one log entry and no new beep.
    f.handler.handle(5);
    QCOMPARE(f.view.log, QStringList{QStringLiteral("status:Change in CD Detected")});
    QCOMPARE(f.alerts.beeps, 1);
    f.handler.handle(1002);
    QCOMPARE(f.alerts.beeps, 2);
    QCOMPARE(f.alerts.messages.constLast().text, QStringLiteral("CTS Timeout"));
}

void TestLineEvents::code8RunsTheResponder() {
    // Code 8 reacts to the prompt the control last reported, as its report did.
    LineEventFixture f;
    f.comm.setTriggerDelimiter(QStringLiteral("|"));
    f.comm.setTriggerList(ZorvProtocol::TriggerList);
    // The received SNOOZING matches an entry of the trigger list, so the wake prompt is shown
    // once.
    f.wire.receive("zzz SNOOZING\r\n");
    QTRY_COMPARE(f.view.wakeShown, 1);
    // Code 8 repeats the reaction to the last reported prompt, without touching the panel, Timer2
    // or the beep count.
    f.handler.handle(8);
    QCOMPARE(f.view.wakeShown, 2);
    QCOMPARE(f.view.status, QStringLiteral("Status: COM1"));
    QVERIFY(!f.timer2.isActive());
    QCOMPARE(f.alerts.beeps, 0);
}

QTEST_MAIN(TestLineEvents)
#include "tst_line_events.moc"
