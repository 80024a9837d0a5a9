#include "Clock.h"
#include "CommandPanel.h"
#include "ScriptedPrompter.h"
#include "SimFixture.h"
#include "frmTerminal.h"

#include <QPushButton>
#include <QTest>

// The session window on COM1, the simulated instrument at the other end of a real
// pseudo-terminal: connect, a panel command, and the instrument's answer on the screen.
class TestSessionSim : public QObject {
    Q_OBJECT
private slots:
    void connectShowStatusAndExit();
};

void TestSessionSim::connectShowStatusAndExit() {
    SimFixture sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    ScriptedPrompter prompter;
    SystemClock clock;
    int ended = 0;
    {
        frmTerminal window(&prompter, &clock);
        window.setProgramEnder([&] { ++ended; });
        window.Form_Load();
        window.show();

        window.mnuOpen_Click();
        QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.texts().join(u'\n')));
        QVERIFY(window.comm().lineOpen());
        QTRY_COMPARE(sim.receivedBytes(), QByteArray("\r\r\r"));

        window.commandPanel()->button(QStringLiteral("cmdShowStatus"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            window.comm().screenText().contains(QStringLiteral("NUMBER RECORDS IS")), 5000);
        QCOMPARE(sim.receivedBytes(), QByteArray("\r\r\rSTATUS\r"));
        QVERIFY(window.comm().screenText().contains(QStringLiteral("STATUS")));

        window.menuItem(QStringLiteral("mnuFileExit"))->trigger();
        QCOMPARE(ended, 1);
        QVERIFY(!window.comm().lineOpen());
        QVERIFY(prompter.messages.isEmpty());
    }
}

QTEST_MAIN(TestSessionSim)
#include "tst_session_sim.moc"
