/*
 * Tests ConfigureAction and DeploymentDialog, which read the instrument's serial number and then
 * send the deployment settings, all on an in-memory line. Each Bench resets the shared module1()
 * fields and the session's sensor type, because those globals carry over between tests.
 * ConfigureAction::run first checks that the line is open and that the sensor type is ZORV. It
 * then sends the serial-number query, reads the reply that arrives afterwards and opens the dialog
 * through its replaceable showDialog hook. The dialog tests fill the four boxes and press OK,
 * Cancel, Escape or Return. They then check the characters written, their timing, the messages
 * shown and what is stored back into module1().
 */
#include "CommandSender.h"
#include "ConfigureAction.h"
#include "DeploymentDialog.h"
#include "MemoryWire.h"
#include "Module1.h"
#include "ScriptedPrompter.h"
#include "SessionState.h"
#include "TerminalControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Message shown when a command is tried while the line is closed; configureFromPanel in the window
// tests expects the same text.
const QString Guard =
    QStringLiteral("These options are not available until a Terminal session is Connected");
const QString BadInterval = QStringLiteral("Invalid Sample Interval - must be at least 5 sec");

// A terminal on an in-memory line, with the deployment parameters at known values.
struct Bench {
    MemoryWire wire;
    TerminalControl comm{nullptr, wire.factory()};
    CommandSender sender{comm};
    ScriptedPrompter prompter;
    SessionState state;

    // Passing false leaves the line closed so the guard message can be tested.
    explicit Bench(bool open = true) {
        // module1() is shared state, so each Bench sets these four values to known ones that later
        // comparisons rely on.
        Module1& m = module1();
        m.StartDate = QDate(2025, 3, 7);
        m.StartTime = QTime(14, 30, 45);
        m.SampleInterval = QTime(0, 10, 0);
        m.NephSerialNumber = 987;
        state.SensorType = QStringLiteral("ZORV");
        if (open)
            comm.setLineOpen(true);
    }
};

// The four boxes' texts: date, start time, interval, serial number.
QStringList boxes(const DeploymentDialog& d) {
    // Text1 to Text4 are the date, start time, interval and serial number boxes, in that order.
    return {d.Text1->text(), d.Text2->text(), d.Text3->text(), d.Text4->text()};
}
void fill(DeploymentDialog& d, const QStringList& b) {
    d.Text1->setText(b[0]);
    d.Text2->setText(b[1]);
    d.Text3->setText(b[2]);
    d.Text4->setText(b[3]);
}
} // namespace

// The Configure button and the deployment dialog, against an in-memory line.
class TestConfigZorv : public QObject {
    Q_OBJECT
private slots:
    void serialNumberFromReply_data();
    void serialNumberFromReply();
    void shownModally();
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

// Each row gives what is already on screen before the query, the reply that follows it and the
// serial number the action must store and show.
void TestConfigZorv::serialNumberFromReply_data() {
    QTest::addColumn<QByteArray>("before"); // already on the screen before the query
    QTest::addColumn<QByteArray>("reply");  // what the instrument sends after it
    QTest::addColumn<int>("serial");
    QTest::newRow("blank, 987, two blanks")
        << QByteArray() << QByteArray("NEPH.SN 987  \r\n>") << 987;
    // A fractional serial is rounded half to even: 12.5 becomes 12 and 13.5 becomes 14.
    QTest::newRow("12.5 gives 12") << QByteArray() << QByteArray("NEPH.SN12.5\r\n") << 12;
    QTest::newRow("13.5 gives 14") << QByteArray() << QByteArray("NEPH.SN13.5\r\n") << 14;
    // A line break straight after the tag leaves nothing to read, so the value is 0 even though
    // 987 follows on the next line.
    QTest::newRow("carriage return first gives 0")
        << QByteArray() << QByteArray("NEPH.SN\r\n 987\r\n") << 0;
    // Without the tag the number is taken from a fixed span of the reply: characters 7 to 12 of
    // "ABCDEF004321" are "004321", read as 4321.
    QTest::newRow("no tag: positions 7 to 12")
        << QByteArray() << QByteArray("ABCDEF004321\r\n") << 4321;
    // Only text received after the query counts, so a reply or an echo of an earlier configuration
    // still on screen is ignored.
    QTest::newRow("old reply on the screen is not used")
        << QByteArray("NEPH.SN 111  \r\n>") << QByteArray("NEPH.SN 222  \r\n>") << 222;
    QTest::newRow("old configuration echo is not used")
        << QByteArray("NEPH.SN= 555\r\n") << QByteArray("NEPH.SN 4242 \r\n") << 4242;
    // With nothing received after the query the serial becomes 0, not the 111 still on screen.
    QTest::newRow("no reply at all") << QByteArray("NEPH.SN 111  \r\n") << QByteArray() << 0;
}

void TestConfigZorv::serialNumberFromReply() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, reply);
    QFETCH(int, serial);
    Bench b;
    b.wire.receive(before);
    b.wire.clearSent();
    // Starting from -1 makes it visible that the action overwrote the serial number, including
    // with 0.
    module1().NephSerialNumber = -1;
    // The echo comes back during the query's pauses, the number just after the last character.
    if (!reply.isEmpty())
        b.wire.receiveLater(450, reply);
    // showDialog is replaced so the dialog is only inspected, not run modally, and the test does
    // not block.
    ConfigureAction action(b.comm, b.sender, b.state, b.prompter);
    QString shown;
    int opened = 0;
    action.showDialog = [&](DeploymentDialog& d) {
        ++opened;
        shown = d.Text4->text();
    };
    action.run();
    // Only the query itself goes out; the serial read happens before the dialog and sends nothing
    // more.
    QCOMPARE(b.wire.sent(), QByteArray("NEPH.SN\r"));
    QCOMPARE(opened, 1);
    QCOMPARE(module1().NephSerialNumber, serial);
    QCOMPARE(shown, QString::number(serial));
    QVERIFY(b.prompter.messages.isEmpty());
}

// Here showDialog is left as it is, so run() blocks in the dialog's modal loop until something
// closes it.
void TestConfigZorv::shownModally() {
    Bench b;
    b.wire.receiveLater(450, "NEPH.SN 77  \r\n>");
    ConfigureAction action(b.comm, b.sender, b.state, b.prompter);
    // Cancel the dialog as soon as it is up, from inside its own event loop.
    QString title, serial;
    // The 20 ms timer fires inside the dialog's own event loop, which is the only way to reach it
    // while run() is blocked.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<DeploymentDialog*>(QApplication::activeModalWidget())) {
            title = d->windowTitle();
            serial = d->Text4->text();
            d->ConfigNot->click();
        }
    });
    poll.start(20);
    action.run();
    QCOMPARE(title, QStringLiteral("Configure ZORV for Deployment"));
    QCOMPARE(serial, QStringLiteral("77"));
    QCOMPARE(module1().NephSerialNumber, 77); // kept although the dialog was cancelled
    QCOMPARE(b.wire.sent(), QByteArray("NEPH.SN\r"));
}

// The sensor type is compared exactly: an empty type and a lower-case "zorv" are both refused.
void TestConfigZorv::refusedBeforeQuery_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("message");
    QTest::newRow("line closed") << false << "ZORV" << Guard;
    QTest::newRow("start-up ended early")
        << true << "" << QStringLiteral("Command not valid for Sensor Type selected");
    QTest::newRow("sensor type in lower case")
        << true << "zorv" << QStringLiteral("Command not valid for Sensor Type selected");
}

// A refusal happens before anything is sent: no query, no dialog and the stored serial stays at
// the Bench's 987.
void TestConfigZorv::refusedBeforeQuery() {
    QFETCH(bool, open);
    QFETCH(QString, sensor);
    QFETCH(QString, message);
    Bench b(open);
    b.state.SensorType = sensor;
    ConfigureAction action(b.comm, b.sender, b.state, b.prompter);
    bool opened = false;
    action.showDialog = [&](DeploymentDialog&) { opened = true; };
    action.run();
    QVERIFY(!opened);
    QVERIFY(b.wire.sent().isEmpty());
    QCOMPARE(module1().NephSerialNumber, 987);
    QCOMPARE(b.prompter.texts(), QStringList{message});
    QCOMPARE(b.prompter.messages[0].buttons, Prompter::Buttons::Ok);
    QCOMPARE(b.prompter.messages[0].icon, Prompter::Icon::None);
}

// Constructing the dialog loads the boxes from module1(): the date as MM/dd/yy, the start time
// with its seconds set to 00, the interval in full and the serial as stored, negative numbers
// included.
void TestConfigZorv::loadStep() {
    Bench b;
    module1().StartDate = QDate(2009, 12, 31);
    module1().StartTime = QTime(7, 5, 59);
    module1().SampleInterval = QTime(1, 2, 3);
    module1().NephSerialNumber = -42;
    DeploymentDialog d(b.comm, b.sender, b.prompter);
    QCOMPARE(boxes(d), (QStringList{"12/31/09", "07:05:00", "01:02:03", "-42"}));
}

// OK sends one line per box, with separators turned into spaces, followed by LOG, and accepts the
// dialog.
void TestConfigZorv::okSendsDeployment() {
    Bench b;
    DeploymentDialog d(b.comm, b.sender, b.prompter);
    d.show();
    fill(d, {"03/07/25", "14:30:45", "00:10:00", "987"});
    d.ConfigOK->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(!d.isVisible());
    QVERIFY(b.prompter.messages.isEmpty());
    const QByteArray lines = "SD= 03 07 25\rST= 14 30 45\rLOGINT= 00 10 00\rNEPH.SN= 987\r";
    QCOMPARE(b.wire.sent(), lines + "LOG\r");
    const auto writes = b.wire.writes();
    // Every character is written on its own, at least 10 ms after the previous one.
    for (int i = 0; i < writes.size(); ++i) {
        QCOMPARE(writes[i].bytes.size(), 1); // one character a write
        if (i > 0)
            QVERIFY2(writes[i].ms - writes[i - 1].ms >= 10, qPrintable(QString::number(i)));
    }
    // writes[lines.size()] is the L of LOG and the write before it is the last carriage return, so
    // this is the pause before LOG, which must be at least 400 ms.
    const qint64 beforeLog = writes[lines.size()].ms - writes[lines.size() - 1].ms;
    QVERIFY2(beforeLog >= 400, qPrintable(QString::number(beforeLog)));
    // The seconds typed in the start time box are stored, although loading the dialog later shows
    // them as 00.
    QCOMPARE(module1().StartTime, QTime(14, 30, 45));
}

void TestConfigZorv::interval_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("4 s refused") << "00:00:04" << false;
    QTest::newRow("0 s refused") << "00:00:00" << false;
    QTest::newRow("5 s accepted") << "00:00:05" << true;
    QTest::newRow("1 min accepted") << "00:01:00" << true;
}

// An interval under 5 s is refused; 5 s and over are accepted.
void TestConfigZorv::interval() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Bench b;
    DeploymentDialog d(b.comm, b.sender, b.prompter);
    d.show();
    // The date is typed as 3/7/2025 and the serial as 12.5, so accepted rows also show that these
    // forms are read.
    fill(d, {"3/7/2025", "14:30:45", typed, "12.5"});
    d.ConfigOK->click();
    if (accepted) {
        QVERIFY(b.prompter.messages.isEmpty());
        // replace changes typed itself, so 00:00:05 becomes "00 00 05" in the line expected on the
        // wire.
        QVERIFY(b.wire.sent().contains("LOGINT= " + typed.replace(u':', u' ').toLatin1() + '\r'));
        return;
    }
    QCOMPARE(b.prompter.texts(), QStringList{BadInterval});
    QCOMPARE(b.prompter.messages[0].buttons, Prompter::Buttons::Ok);
    QCOMPARE(b.prompter.messages[0].icon, Prompter::Icon::None);
    QVERIFY(b.wire.sent().isEmpty());
    QVERIFY(d.isVisible());
    // A refused interval is still stored, raised to 5 s, and the other boxes are stored too.
    QCOMPARE(module1().SampleInterval, QTime(0, 0, 5));
    // All four boxes refilled in the dialog's own forms from what was stored.
    QCOMPARE(boxes(d), (QStringList{"03/07/25", "14:30:00", "00:00:05", "12"}));
}

// After a refused interval the boxes already hold the corrected values, so a second OK sends them:
// the start time now without seconds and the interval at 5 s.
void TestConfigZorv::refusedIntervalThenOkAgain() {
    Bench b;
    DeploymentDialog d(b.comm, b.sender, b.prompter);
    d.show();
    fill(d, {"03/07/25", "14:30:45", "00:00:04", "987"});
    d.ConfigOK->click();
    QCOMPARE(d.Text2->text(), QStringLiteral("14:30:00"));
    d.ConfigOK->click();
    QCOMPARE(b.wire.sent(),
             QByteArray("SD= 03 07 25\rST= 14 30 00\rLOGINT= 00 00 05\rNEPH.SN= 987\rLOG\r"));
}

// Each row types one unreadable box and gives the box name and expected form that the warning must
// mention.
void TestConfigZorv::unreadableBox_data() {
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
    // A serial that does not fit a 32-bit signed int is refused, and the warning names the largest
    // value allowed.
    QTest::newRow("serial beyond 32 bits")
        << QStringList{"03/07/25", "14:30:00", "00:10:00", "3000000000"} << "Serial Number"
        << "2147483647";
}

void TestConfigZorv::unreadableBox() {
    QFETCH(QStringList, typed);
    QFETCH(QString, named);
    QFETCH(QString, form);
    Bench b;
    // A copy of the module before OK lets the test prove that no box was stored when any one of
    // them was unreadable.
    const Module1 before = module1();
    DeploymentDialog d(b.comm, b.sender, b.prompter);
    d.show();
    fill(d, typed);
    d.ConfigOK->click();
    QCOMPARE(b.prompter.messages.size(), 1);
    const QString text = b.prompter.messages[0].text;
    QVERIFY2(text.contains(named) && text.contains(form), qPrintable(text));
    QCOMPARE(b.prompter.messages[0].icon, Prompter::Icon::Warning);
    QVERIFY(b.wire.sent().isEmpty());
    QVERIFY(d.isVisible());
    // Unlike a refused interval, an unreadable box leaves every box exactly as typed.
    QCOMPARE(boxes(d), typed);                       // what was typed stays for correcting
    QCOMPARE(module1().StartDate, before.StartDate); // nothing half-stored
    QCOMPARE(module1().NephSerialNumber, before.NephSerialNumber);
}

void TestConfigZorv::cancelSendsNothing_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

// Cancel and Escape both reject the dialog, send nothing and leave module1() at the Bench values.
void TestConfigZorv::cancelSendsNothing() {
    QFETCH(bool, escape);
    Bench b;
    DeploymentDialog d(b.comm, b.sender, b.prompter);
    d.show();
    fill(d, {"01/01/30", "01:00:00", "00:00:30", "5"});
    if (escape)
        QTest::keyClick(d.Text1, Qt::Key_Escape);
    else
        d.ConfigNot->click();
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(!d.isVisible());
    QVERIFY(b.wire.sent().isEmpty());
    QCOMPARE(module1().StartDate, QDate(2025, 3, 7));
    QCOMPARE(module1().NephSerialNumber, 987);
}

// Return in a box presses the default OK button; the boxes hold the Bench values, which pass every
// check, so the deployment is sent.
void TestConfigZorv::enterPressesOk() {
    Bench b;
    DeploymentDialog d(b.comm, b.sender, b.prompter);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::keyClick(d.Text3, Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(b.wire.sent().endsWith("LOG\r"));
}

// The title, size, OK button position, default button and first focus are fixed values that the
// test pins down.
void TestConfigZorv::windowAndFocusOrder() {
    Bench b;
    DeploymentDialog d(b.comm, b.sender, b.prompter);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("Configure ZORV for Deployment"));
    QCOMPARE(d.size(), QSize(298, 193)); // 4476 by 2892 units at 96 dpi
    QCOMPARE(d.ConfigOK->geometry(), QRect(153, 153, 50, 27));
    QVERIFY(d.ConfigOK->isDefault());
    QCOMPARE(d.focusWidget(), d.ConfigOK);
    // Tab walks the focus chain past everything that takes no focus.
    QList<QWidget*> tabbed;
    // The loop relies on the focus chain being circular: taking seven tab-focusable widgets from
    // OK must come back round to OK.
    for (QWidget* w = d.ConfigOK; tabbed.size() < 7; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            tabbed << w;
    QCOMPARE(tabbed, (QList<QWidget*>{d.ConfigOK, d.ConfigNot, d.Text1, d.Text2, d.Text3, d.Text4,
                                      d.ConfigOK}));
}

QTEST_MAIN(TestConfigZorv)
#include "tst_config_zorv.moc"
