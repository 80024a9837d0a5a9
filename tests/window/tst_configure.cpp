/*
 * Tests Configure ZORV for Deployment. The run refuses a closed line or an unsuitable sensor type.
 * Otherwise it sends the serial number query, reads the number from the reply and opens the
 * deployment dialog on the stored parameters. On OK it sends four setting lines and LOG, one byte
 * a write. Bench connects the session's deployment view to SessionDialogs through a ModalPlayer,
 * so `act` drives the modal dialog from inside its run, and the test then reads the wire and the
 * prompter. Other slots build a DeploymentDialog directly to check how boxes are filled and read,
 * which input is refused, the layout and the tab order.
 */
#include "DeploymentDialog.h"
#include "ModalPlayer.h"
#include "SessionDialogs.h"
#include "SessionFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// The refusal shown when the line is not open.
const QString Guard =
    QStringLiteral("These options are not available until a Terminal session is Connected");
const QString BadInterval = QStringLiteral("Invalid Sample Interval - must be at least 5 sec");
// Sent first by every run that gets past the refusals.
const QByteArray Query = "NEPH.SN\r";

// A session on an in-memory line with the deployment parameters at known values. Configure
// ZORV asks for the real dialog as the window does (SessionDialogs): `act` plays the user on
// it while it runs, and a dialog left open is closed with its close box.
struct Bench : SessionFixture {
    // Built on the fixture's prompter, so every message the dialog raises lands in
    // prompter.messages.
    SessionDialogs dialogs{prompter, nullptr};
    std::function<void(DeploymentDialog&)> act;
    // Counts how often the session asked for the dialog; zero shows that a run was refused before
    // it.
    int opened = 0;

    // Known values let a test tell stored input from what Bench set; a cancelled run must leave
    // the start date and serial number as they are set here.
    explicit Bench(bool open = true) : SessionFixture(open) {
        DeploymentParameters& d = session.deployment();
        d.startDate = QDate(2025, 3, 7);
        d.startTime = QTime(14, 30, 45);
        d.sampleInterval = QTime(0, 10, 0);
        d.nephSerialNumber = 987;
        view.deployment = [this](DeploymentParameters& parameters) {
            ++opened;
            // user is a local, so it exists for the whole askDeployment call that runs the dialog.
            const ModalPlayer<DeploymentDialog> user(act);
            return dialogs.askDeployment(parameters);
        };
    }
    DeploymentParameters& deployment() { return session.deployment(); }
    // What went out after the serial number query.
    QByteArray configured() const {
        const QByteArray sent = wire.sent();
        // Output without the query is marked rather than cut, so a failure shows it in full:
        // "LOG\r" alone becomes "<no query> LOG\r".
        return sent.startsWith(Query) ? sent.mid(Query.size()) : "<no query> " + sent;
    }
    // Skips one write per query byte, which matches only while the query also goes out one byte a
    // write.
    QList<MemoryWire::Write> configuredWrites() const { return wire.writes().mid(Query.size()); }
};

// The four boxes' texts: date, start time, interval, serial number.
QStringList boxes(const DeploymentDialog& d) {
    // Same order that fill() takes, so boxes(d) can be compared directly with what was typed.
    return {d.startDateBox()->text(), d.startTimeBox()->text(), d.intervalBox()->text(),
            d.serialBox()->text()};
}
// b needs at least four entries.
void fill(DeploymentDialog& d, const QStringList& b) {
    d.startDateBox()->setText(b[0]);
    d.startTimeBox()->setText(b[1]);
    d.intervalBox()->setText(b[2]);
    d.serialBox()->setText(b[3]);
}
} // namespace

class TestConfigure : public QObject {
    Q_OBJECT
private slots:
    void serialNumberFromReply_data();
    void serialNumberFromReply();
    void cancelKeepsTheSerialNumber();
    void refusedBeforeQuery_data();
    void refusedBeforeQuery();
    void loadStep();
    void okSendsDeployment();
    void interval_data();
    void interval();
    void refusedIntervalThenOkAgain();
    void unreadableBox_data();
    void unreadableBox();
    void cancelSendsNothing_data();
    void cancelSendsNothing();
    void enterPressesOk();
    void windowAndFocusOrder();
};

// The text after the "NEPH.SN" tag is read as a number and rounded, with halves going to the even
// neighbour (12.5 → 12, 13.5 → 14). A line end straight after the tag gives 0. With no tag, the
// 7th to 12th characters are read: "004321" gives 4321. Only text that arrives after the query
// counts.
void TestConfigure::serialNumberFromReply_data() {
    QTest::addColumn<QByteArray>("before"); // already on the screen before the query
    QTest::addColumn<QByteArray>("reply");  // what the instrument sends after it
    QTest::addColumn<int>("serial");
    QTest::newRow("blank, 987, two blanks")
        << QByteArray() << QByteArray("NEPH.SN 987  \r\n>") << 987;
    QTest::newRow("12.5 gives 12") << QByteArray() << QByteArray("NEPH.SN12.5\r\n") << 12;
    QTest::newRow("13.5 gives 14") << QByteArray() << QByteArray("NEPH.SN13.5\r\n") << 14;
    QTest::newRow("carriage return first gives 0")
        << QByteArray() << QByteArray("NEPH.SN\r\n 987\r\n") << 0;
    QTest::newRow("no tag: positions 7 to 12")
        << QByteArray() << QByteArray("ABCDEF004321\r\n") << 4321;
    QTest::newRow("old reply on the screen is not used")
        << QByteArray("NEPH.SN 111  \r\n>") << QByteArray("NEPH.SN 222  \r\n>") << 222;
    QTest::newRow("old configuration echo is not used")
        << QByteArray("NEPH.SN= 555\r\n") << QByteArray("NEPH.SN 4242 \r\n") << 4242;
    QTest::newRow("no reply at all") << QByteArray("NEPH.SN 111  \r\n") << QByteArray() << 0;
}

void TestConfigure::serialNumberFromReply() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, reply);
    QFETCH(int, serial);
    Bench b;
    // The earlier text reaches the screen before the query; clearSent keeps it out of the check on
    // what was sent.
    b.wire.receive(before);
    b.wire.clearSent();
    // -1 makes a stored 0 from "no reply at all" distinguishable from a value that was left alone.
    b.deployment().nephSerialNumber = -1;
    // The echo comes back during the query's pauses, the number just after the last character.
    if (!reply.isEmpty())
        b.wire.receiveLater(450, reply);
    QString shown;
    b.act = [&](DeploymentDialog& d) { shown = d.serialBox()->text(); };
    b.session.configuration().run();
    QCOMPARE(b.wire.sent(), Query);
    QCOMPARE(b.opened, 1);
    QCOMPARE(b.deployment().nephSerialNumber, serial);
    // The dialog opens showing the number just read.
    QCOMPARE(shown, QString::number(serial));
    QVERIFY(b.prompter.messages.isEmpty());
}

// The serial number read from the reply is stored before the dialog opens, so Cancel does not undo
// it.
void TestConfigure::cancelKeepsTheSerialNumber() {
    Bench b;
    b.wire.receiveLater(450, "NEPH.SN 77  \r\n>");
    QString title, serial;
    b.act = [&](DeploymentDialog& d) {
        title = d.windowTitle();
        serial = d.serialBox()->text();
        d.cancelButton()->click();
    };
    b.session.configuration().run();
    QCOMPARE(title, QStringLiteral("Configure ZORV for Deployment"));
    QCOMPARE(serial, QStringLiteral("77"));
    QCOMPARE(b.deployment().nephSerialNumber, 77); // kept although the dialog was cancelled
    QCOMPARE(b.wire.sent(), Query);
}

void TestConfigure::refusedBeforeQuery_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("message");
    QTest::newRow("line closed") << false << "ZORV" << Guard;
    // An empty sensor type and a lower-case one are both refused, so the comparison is
    // case-sensitive.
    QTest::newRow("start-up ended early")
        << true << "" << QStringLiteral("Command not valid for Sensor Type selected");
    QTest::newRow("sensor type in lower case")
        << true << "zorv" << QStringLiteral("Command not valid for Sensor Type selected");
}

void TestConfigure::refusedBeforeQuery() {
    QFETCH(bool, open);
    QFETCH(QString, sensor);
    QFETCH(QString, message);
    Bench b(open);
    b.session.configuration().setSensorType(sensor);
    b.session.configuration().run();
    // A refused run opens no dialog, sends no query and stores nothing.
    QCOMPARE(b.opened, 0);
    QVERIFY(b.wire.sent().isEmpty());
    QCOMPARE(b.deployment().nephSerialNumber, 987);
    QCOMPARE(b.prompter.texts(), QStringList{message});
    QCOMPARE(b.prompter.messages[0].buttons, Prompter::Buttons::Ok);
    // Refusals carry no icon, unlike the warning for an unreadable box.
    QCOMPARE(b.prompter.messages[0].icon, Prompter::Icon::None);
}

void TestConfigure::loadStep() {
    Bench b;
    // The fields are in declaration order: start date, start time, interval, serial number.
    b.deployment() = {QDate(2009, 12, 31), QTime(7, 5, 59), QTime(1, 2, 3), -42};
    DeploymentDialog d(b.deployment(), b.prompter);
    // The date shows as mm/dd/yy, the start time drops its seconds (59 → 00), the interval keeps
    // its seconds and a negative serial is shown as it is.
    QCOMPARE(boxes(d), (QStringList{"12/31/09", "07:05:00", "01:02:03", "-42"}));
}

void TestConfigure::okSendsDeployment() {
    Bench b;
    b.act = [](DeploymentDialog& d) {
        d.show();
        fill(d, {"03/07/25", "14:30:45", "00:10:00", "987"});
        d.okButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
    };
    b.session.configuration().run();
    QVERIFY(b.prompter.messages.isEmpty());
    // Each value goes out with spaces in place of the typed slashes and colons: "03/07/25" becomes
    // "SD= 03 07 25".
    const QByteArray lines = "SD= 03 07 25\rST= 14 30 45\rLOGINT= 00 10 00\rNEPH.SN= 987\r";
    QCOMPARE(b.configured(), lines + "LOG\r");
    const auto writes = b.configuredWrites();
    // Every configured byte is a write of its own, at least 10 ms after the one before.
    for (int i = 0; i < writes.size(); ++i) {
        QCOMPARE(writes[i].bytes.size(), 1); // one character a write
        if (i > 0)
            QVERIFY2(writes[i].ms - writes[i - 1].ms >= 10, qPrintable(QString::number(i)));
    }
    // writes[lines.size()] is the "L" of LOG, so this is the gap after the last setting line's
    // carriage return, which must be at least 400 ms.
    const qint64 beforeLog = writes[lines.size()].ms - writes[lines.size() - 1].ms;
    QVERIFY2(beforeLog >= 400, qPrintable(QString::number(beforeLog)));
    // The stored start time keeps the typed seconds, although the dialog displays them zeroed.
    QCOMPARE(b.deployment().startTime, QTime(14, 30, 45));
}

// 5 s is the smallest interval accepted.
void TestConfigure::interval_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("4 s refused") << "00:00:04" << false;
    QTest::newRow("0 s refused") << "00:00:00" << false;
    QTest::newRow("5 s accepted") << "00:00:05" << true;
    QTest::newRow("1 min accepted") << "00:01:00" << true;
}

void TestConfigure::interval() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Bench b;
    bool visible = false;
    QStringList refilled;
    b.act = [&](DeploymentDialog& d) {
        d.show();
        // A four-digit year and a decimal serial are accepted as well; only the interval varies
        // between rows.
        fill(d, {"3/7/2025", "14:30:45", typed, "12.5"});
        d.okButton()->click();
        visible = d.isVisible();
        refilled = boxes(d);
    };
    b.session.configuration().run();
    if (accepted) {
        QVERIFY(b.prompter.messages.isEmpty());
        // replace changes typed in place: "00:00:05" becomes "00 00 05".
        QVERIFY(b.configured().contains("LOGINT= " + typed.replace(u':', u' ').toLatin1() + '\r'));
        return;
    }
    QCOMPARE(b.prompter.texts(), QStringList{BadInterval});
    QCOMPARE(b.prompter.messages[0].buttons, Prompter::Buttons::Ok);
    QCOMPARE(b.prompter.messages[0].icon, Prompter::Icon::None);
    // A refused interval sends nothing and leaves the dialog open for another try.
    QVERIFY(b.configured().isEmpty());
    QVERIFY(visible);
    // The stored interval is raised to the 5 s minimum.
    QCOMPARE(b.deployment().sampleInterval, QTime(0, 0, 5));
    // All four boxes refilled in the dialog's own forms from what was stored.
    QCOMPARE(refilled, (QStringList{"03/07/25", "14:30:00", "00:00:05", "12"}));
}

// After a refused interval the boxes hold the stored forms. A second OK therefore sends the start
// time with its seconds zeroed and the 5 s interval.
void TestConfigure::refusedIntervalThenOkAgain() {
    Bench b;
    b.act = [](DeploymentDialog& d) {
        d.show();
        fill(d, {"03/07/25", "14:30:45", "00:00:04", "987"});
        d.okButton()->click();
        QCOMPARE(d.startTimeBox()->text(), QStringLiteral("14:30:00"));
        d.okButton()->click();
    };
    b.session.configuration().run();
    QCOMPARE(b.configured(),
             QByteArray("SD= 03 07 25\rST= 14 30 00\rLOGINT= 00 00 05\rNEPH.SN= 987\rLOG\r"));
}

// Each row spoils one box, and the warning must name the box and the form it expects. The last row
// goes past 2147483647, the largest 32-bit int.
void TestConfigure::unreadableBox_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("form");
    QTest::newRow("date") << QStringList{"13/45/25", "14:30:00", "00:10:00", "987"} << "Start Date"
                          << "mm/dd/yy";
    QTest::newRow("empty date") << QStringList{"", "14:30:00", "00:10:00", "987"} << "Start Date"
                                << "mm/dd/yy";
    QTest::newRow("start time") << QStringList{"03/07/25", "25:00", "00:10:00", "987"}
                                << "Start Time"
                                << "hh:mm:ss";
    QTest::newRow("interval") << QStringList{"03/07/25", "14:30:00", "ten minutes", "987"}
                              << "Sampling Interval"
                              << "hh:mm:ss";
    QTest::newRow("serial not a number")
        << QStringList{"03/07/25", "14:30:00", "00:10:00", "98x"} << "Serial Number"
        << "whole number";
    QTest::newRow("serial beyond 32 bits")
        << QStringList{"03/07/25", "14:30:00", "00:10:00", "3000000000"} << "Serial Number"
        << "2147483647";
}

void TestConfigure::unreadableBox() {
    QFETCH(QStringList, typed);
    QFETCH(QString, named);
    QFETCH(QString, form);
    Bench b;
    b.deployment().nephSerialNumber = 987;
    const DeploymentParameters before = b.deployment();
    // Built directly, without a run, so the outcome and the boxes can be read after OK.
    DeploymentDialog d(b.deployment(), b.prompter);
    d.show();
    fill(d, typed);
    d.okButton()->click();
    QCOMPARE(b.prompter.messages.size(), 1);
    const QString text = b.prompter.messages[0].text;
    QVERIFY2(text.contains(named) && text.contains(form), qPrintable(text));
    QCOMPARE(b.prompter.messages[0].icon, Prompter::Icon::Warning);
    QCOMPARE(d.outcome(), DeploymentOutcome::Closed); // nothing to send
    QVERIFY(d.isVisible());
    QCOMPARE(boxes(d), typed);                            // what was typed stays for correcting
    QCOMPARE(b.deployment().startDate, before.startDate); // nothing half-stored
    QCOMPARE(b.deployment().nephSerialNumber, before.nephSerialNumber);
}

void TestConfigure::cancelSendsNothing_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void TestConfigure::cancelSendsNothing() {
    QFETCH(bool, escape);
    Bench b;
    b.wire.receiveLater(450, "NEPH.SN 987  \r\n>");
    b.act = [&](DeploymentDialog& d) {
        d.show();
        // These values differ from Bench's, so any of them leaking into the stored parameters
        // would show in the checks below.
        fill(d, {"01/01/30", "01:00:00", "00:00:30", "5"});
        if (escape)
            QTest::keyClick(d.startDateBox(), Qt::Key_Escape);
        else
            d.cancelButton()->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.outcome(), DeploymentOutcome::Cancelled);
        QVERIFY(!d.isVisible());
    };
    b.session.configuration().run();
    QVERIFY(b.configured().isEmpty());
    QCOMPARE(b.deployment().startDate, QDate(2025, 3, 7));
    QCOMPARE(b.deployment().nephSerialNumber, 987);
}

void TestConfigure::enterPressesOk() {
    Bench b;
    b.act = [](DeploymentDialog& d) {
        d.show();
        // Waits until the dialog is on screen, so the key event is delivered to it.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Return in a text box presses the default button, OK. The boxes still hold Bench's
        // values, so the send completes.
        QTest::keyClick(d.intervalBox(), Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    };
    b.session.configuration().run();
    QVERIFY(b.configured().endsWith("LOG\r"));
}

void TestConfigure::windowAndFocusOrder() {
    Bench b;
    DeploymentDialog d(b.deployment(), b.prompter);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("Configure ZORV for Deployment"));
    // 4476 × 96 / 1440 = 298.4 rounds to 298, and 2892 × 96 / 1440 = 192.8 rounds to 193.
    QCOMPARE(d.size(), QSize(298, 193)); // 4476 by 2892 units at 96 dpi
    QCOMPARE(d.okButton()->geometry(), QRect(153, 153, 50, 27));
    // OK is the default button and takes the focus first.
    QVERIFY(d.okButton()->isDefault());
    QCOMPARE(d.focusWidget(), d.okButton());
    // Tab walks the focus chain past everything that takes no focus.
    QList<QWidget*> tabbed;
    // Collects seven stops starting from OK: the six widgets with tab focus, then OK again, which
    // shows that the chain wraps round.
    for (QWidget* w = d.okButton(); tabbed.size() < 7; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            tabbed << w;
    QCOMPARE(tabbed,
             (QList<QWidget*>{d.okButton(), d.cancelButton(), d.startDateBox(), d.startTimeBox(),
                              d.intervalBox(), d.serialBox(), d.okButton()}));
    // Everything keeps its design name.
    for (const char* name :
         {"ConfigOK", "ConfigNot", "Text1", "Text2", "Text3", "Text4", "Label1", "Label5"})
        QVERIFY2(d.findChild<QObject*>(QLatin1String(name)), name);
}

QTEST_MAIN(TestConfigure)
#include "tst_configure.moc"
