#include "DeploymentDialog.h"
#include "LiveSession.h"
#include "PaceRecorder.h"
#include "SimFixture.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Configure ZORV against the simulated instrument on a pseudo-terminal, with the real line.
class TestDialogsSim : public QObject {
    Q_OBJECT
private slots:
    void configureDeployment();
};

void TestDialogsSim::configureDeployment() {
    SimFixture sim({QStringLiteral("--neph-sn"), QStringLiteral("2207")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    LiveSession s; // COM1, which the fixture maps to the simulator
    QVERIFY2(s.open(), qPrintable(s.seen()));
    TerminalEngine& terminal = s.terminal;
    // No flow control, as the user may choose it: with Xon/Xoff on a pseudo-terminal the far
    // end now and then reads a character late on a busy machine, which the pacing check below
    // would take for the program's fault.
    terminal.switchFlowControl(FlowControl(0));
    CommandSender& sender = s.session.sender();
    s.session.deployment() = {QDate(2025, 3, 7), QTime(14, 30, 0), QTime(0, 0, 5), 0};

    // An older answer on the screen must not be the one read.
    sender.sendDeploymentLine(QStringLiteral("NEPH.SN= 1111\r"));
    sender.sendPaced(QStringLiteral("\r"));
    sender.sendDeploymentLine(QStringLiteral("NEPH.SN= 2207\r"));
    terminal.pause(100);
    QVERIFY(terminal.screenText().contains(QStringLiteral("NEPH.SN= 1111")));
    const QByteArray earlier = "\r\r\rNEPH.SN= 1111\r\rNEPH.SN= 2207\r"; // after connecting
    sim.waitToHear(earlier);
    QCOMPARE(sim.receivedBytes(), earlier);
    const qsizetype before = earlier.size();

    QString serialShown;
    s.deployment = [&](DeploymentParameters& parameters) {
        DeploymentDialog d(parameters, s.prompter);
        serialShown = d.serialBox()->text();
        d.startDateBox()->setText(QStringLiteral("12/31/30"));
        d.startTimeBox()->setText(QStringLiteral("06:15:45"));
        d.intervalBox()->setText(QStringLiteral("00:10:00"));
        d.serialBox()->setText(QStringLiteral("31337"));
        d.okButton()->click();
        return d.outcome();
    };
    const PaceRecorder pace(terminal);
    s.session.configuration().run();
    QCOMPARE(serialShown, QStringLiteral("2207"));
    QVERIFY2(s.prompter.messages.isEmpty(), qPrintable(s.prompter.texts().join(u'\n')));

    // What the instrument received, each character with its time; it may log the last ones a
    // little after they were written.
    const QByteArray query = "NEPH.SN\r";
    const QByteArray lines = "SD= 12 31 30\rST= 06 15 45\rLOGINT= 00 10 00\rNEPH.SN= 31337\r";
    sim.waitToHear(query + lines + "LOG\r", before);
    const QList<SimFixture::Received> log = sim.receivedLog().mid(before);
    QByteArray bytes;
    for (const auto& r : log)
        bytes += r.byte;
    QCOMPARE(bytes, query + lines + "LOG\r");
    // Ten milliseconds after each character of the lines and of LOG, as asked of the line.
    const QList<int> paced = pace.pauses().mid(pace.pauses().size() - (lines.size() + 4));
    QCOMPARE(paced, QList<int>(lines.size() + 4, 10));
    // As the instrument heard them: on a loaded machine it may read a character late, and
    // several at once, but the lines cannot arrive faster than half their pacing, nor LOG sooner
    // than half the wait before it.
    const qsizetype first = query.size();
    const qsizetype logAt = first + lines.size();
    const qint64 span = log[logAt - 1].us - log[first].us;
    QVERIFY2(span >= (lines.size() - 1) * 10000 / 2, qPrintable(QString::number(span)));
    const qint64 beforeLog = log[logAt].us - log[logAt - 1].us;
    QVERIFY2(beforeLog >= 400000 / 2, qPrintable(QString::number(beforeLog)));

    // The instrument reports the new deployment.
    terminal.clearScreen();
    sender.sendPaced(QStringLiteral("STATUS\r"));
    QDeadlineTimer deadline(3000);
    while (!terminal.screenText().contains(QStringLiteral("NUMBER RECORDS")) &&
           !deadline.hasExpired())
        terminal.pause(50);
    const QString status = terminal.screenText();
    QVERIFY2(status.contains(QStringLiteral("START 12/31/30 06:15:45  INTERVAL 00:10:00")),
             qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("NEPH S/N 31337")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("WAITING FOR START")), qPrintable(status));
    terminal.close();
}

QTEST_MAIN(TestDialogsSim)
#include "tst_dialogs_sim.moc"
