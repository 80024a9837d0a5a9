/*
 * Drives the session's line-event handler from an in-memory line and checks, for each event code,
 * the Status panel text, whether a beep and an OK/Cancel alert follow, and whether Timer2 starts.
 * Codes 3 to 6 only change the panel, while error and unknown codes also beep and alert. Cancel on
 * the alert closes the line, OK leaves it open, and Timer2 later blanks the panel.
 */
#include "LineEventHandler.h"
#include "SessionFixture.h"

#include <QTemporaryDir>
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
        // The prompter writes beeps and alerts into the view's log, so a single list holds panel
        // changes, beeps and alerts in the order they happened.
        prompter.order = &view.log;
        QCOMPARE(view.panels.status, QStringLiteral("Status: COM1"));
        // Cleared after the baseline check, so only what the tested event causes remains in the
        // log.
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
};

void TestLineEvents::event_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("status"); // the Status panel afterwards
    QTest::addColumn<bool>("alert");
    QTest::addColumn<bool>("timer2");

    const char* status[] = {"Change in CTS Detected", "Change in DSR Detected",
                            "Change in CD Detected", "The Phone is Ringing"};
    // Codes 3 to 6 index the status texts from 3; for example, 5 gives "Change in CD Detected".
    // These rows change the panel and start Timer2 but neither beep nor alert.
    for (int code = 3; code <= 6; ++code)
        QTest::newRow(qPrintable(QStringLiteral("%1 status").arg(code)))
            << code << QStringLiteral("Status: ") + QString::fromLatin1(status[code - 3]) << false
            << true;
    // Named error codes keep their own text. 1005, 0, 9, 1012 and -1 all fall to "Unknown error or
    // event", and every error row both alerts and starts Timer2.
    const QList<std::pair<int, const char*>> errors = {
        {1001, "Break Received"},          {1004, "Framing Error"},
        {1005, "Unknown error or event"},  {1006, "Overrun Error"},
        {1008, "Receive Buffer Overflow"}, {1009, "Parity Error"},
        {0, "Unknown error or event"},     {9, "Unknown error or event"},
        {1012, "Unknown error or event"},  {-1, "Unknown error or event"}};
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
    f.wire.lineEvent(LineEvent(code));

    QCOMPARE(f.view.panels.status, status);
    QCOMPARE(f.alerts.beeps, alert ? 1 : 0);
    QCOMPARE(f.alerts.messages.size(), alert ? 1 : 0);
    if (alert) {
        // The alert's text is the panel's without its prefix: "Status: Parity Error" gives "Parity
        // Error".
        const QString text = status.mid(QStringLiteral("Status: ").size());
        QCOMPARE(f.alerts.messages[0].text, text);
        QCOMPARE(f.alerts.messages[0].title, QStringLiteral("Click Cancel to quit, OK to ignore."));
        QCOMPARE(f.alerts.messages[0].buttons, Prompter::Buttons::OkCancel);
        QCOMPARE(f.alerts.messages[0].icon, Prompter::Icon::None);
        // The panel first, then the beep, then the alert.
        QCOMPARE(f.view.log, (QStringList{QStringLiteral("status:") + text, QStringLiteral("beep"),
                                          QStringLiteral("alert:") + text}));
        QVERIFY(f.terminal.isOpen()); // OK ignores the fault
    }
    QCOMPARE(f.timer2.isActive(), timer2);
    // No event in the table closes the line or sends anything to it.
    QCOMPARE(f.closedShown(), 0);
    QVERIFY(f.wire.sent().isEmpty());
}

void TestLineEvents::cancelClosesTheLine() {
    LineEventFixture f;
    QTemporaryDir dir;
    // A text dump and a download are started first, so the test can check that closing the line
    // leaves both running.
    f.prompter.files.enqueue(dir.filePath(QStringLiteral("dump.DAT")));
    f.session.capture().saveTextData();
    f.prompter.files.enqueue(dir.filePath(QStringLiteral("data.DATX")));
    f.session.downloadActions().transferData();
    f.view.log.clear();
    f.wire.clearSent();
    f.alerts.answers.enqueue(Prompter::Answer::Cancel);
    // Timer2 starts only once the alert is answered.
    f.alerts.answers.enqueue(Prompter::Answer::Ok);
    f.wire.lineEvent(LineEvent::FramingError);
    QVERIFY(!f.terminal.isOpen());
    QVERIFY(!f.wire.isOpen());
    QCOMPARE(f.closedShown(), 1); // the window follows the line
    QVERIFY(!f.view.connected);
    QVERIFY(f.timer2.isActive());
    // The error stays in the Status panel until Timer2's tick.
    QCOMPARE(f.view.panels.status, QStringLiteral("Status: Framing Error"));
    // Waits for Timer2's tick, which leaves only the prefix in the panel; after it the timer is
    // not restarted.
    QTRY_COMPARE_WITH_TIMEOUT(f.view.panels.status, QStringLiteral("Status: "), 10000);
    QVERIFY(!f.timer2.isActive());
    QVERIFY(f.session.download().armed()); // closing the line ends neither
    QVERIFY(f.session.capture().textDumpActive());

    // The same error twice shows the alert twice.
    f.session.port().open();
    f.wire.lineEvent(LineEvent::FramingError);
    f.wire.lineEvent(LineEvent::FramingError);
    QCOMPARE(f.alerts.messages.size(), 3);
    QCOMPARE(f.alerts.beeps, 3);
    QVERIFY(f.terminal.isOpen());
    // Still 1: the line was reopened, and these later alerts left it open.
    QCOMPARE(f.closedShown(), 1);
}

void TestLineEvents::timer2ClearsTheStatus() {
    LineEventFixture f;
    f.wire.lineEvent(LineEvent::CtsChange);
    QVERIFY(f.timer2.isActive());
    // After the 2000 ms tick clears the panel, the timer is no longer active; the wait is bounded
    // at 3000 ms.
    QCOMPARE(f.timer2.interval(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(f.view.panels.status, QStringLiteral("Status: "), 3000);
    QVERIFY(!f.timer2.isActive());
}

void TestLineEvents::statusAfterError() {
    LineEventFixture f;
    f.wire.lineEvent(LineEvent::ParityError);
    f.view.log.clear();
    f.wire.lineEvent(LineEvent::CdChange);
    // A status change after an error only sets the panel: one log entry, and the beep count stays
    // at the error's 1.
    QCOMPARE(f.view.log, QStringList{QStringLiteral("status:Change in CD Detected")});
    QCOMPARE(f.alerts.beeps, 1);
    f.wire.lineEvent(LineEvent::OverrunError);
    QCOMPARE(f.alerts.beeps, 2);
    QCOMPARE(f.alerts.messages.constLast().text, QStringLiteral("Overrun Error"));
}

QTEST_MAIN(TestLineEvents)
#include "tst_line_events.moc"
