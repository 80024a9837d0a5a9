#include "CommandPanel.h"
#include "SessionStatusBar.h"
#include "SimFixture.h"
#include "TerminalWidget.h"
#include "TestFiles.h"
#include "WindowFixture.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window connected to the simulated instrument at its console speed, with a command list
// ready to be named in the file dialog.
struct Run {
    SimFixture sim;
    QTemporaryDir dir;
    WindowFixture f{WindowFixture::Line::Serial};
    QString list;

    bool start(const QByteArray& commands) {
        if (!sim.start())
            return false;
        list = dir.filePath(QStringLiteral("checks.txt"));
        if (!test_files::writeFile(list, commands))
            return false;
        f.window.load();
        f.session.terminal().setLineSettings(QStringLiteral("9600,n,8,1"));
        f.session.toggleConnection();
        f.prompter.files.enqueue(list);
        return f.session.terminal().isOpen();
    }
    // File › Transmit Text File..., then the wait until the list has gone.
    void transmit() {
        f.action(QStringLiteral("mnuSendText"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!f.session.textSender().running(), 20000);
    }
    QByteArray heardAfterConnecting() const { return sim.receivedBytes().mid(3); }
    QString screen() { return f.session.terminal().screenText(); }
};

} // namespace

// Transmit Text File from the menu, against zorv-sim on a pseudo-terminal.
class TestTransmitSim : public QObject {
    Q_OBJECT
private slots:
    void listOfThreeCommands();
    void stopAfterTheSecond();
};

void TestTransmitSim::listOfThreeCommands() {
    Run r;
    QVERIFY2(r.start("# before each deployment\nSTATUS\n\n# then the clock\nDATE\nTIME\n"),
             qPrintable(r.sim.error()));
    r.transmit();
    QCOMPARE(r.heardAfterConnecting(), QByteArray("STATUS\rDATE\rTIME\r"));
    // Each command went out after the answer to the one before: the instrument echoes what it
    // receives, so each echo follows the prompt that ended the previous answer.
    const QString s = r.screen();
    const qsizetype records = s.indexOf(QStringLiteral("NUMBER RECORDS IS"));
    const qsizetype date = s.indexOf(QStringLiteral("ZORV> DATE"));
    const qsizetype time = s.indexOf(QStringLiteral("ZORV> TIME"));
    QVERIFY2(records > 0 && date > records && time > date, qPrintable(s));
    // Paced as every command: 30 ms between characters, 250 ms before the last.
    const QList<SimFixture::Received> log = r.sim.receivedLog().mid(3);
    QCOMPARE(log.size(), 17);
    QVERIFY(log[1].us - log[0].us >= 25000);
    QVERIFY(log[6].us - log[5].us >= 240000);
    QVERIFY2(s.trimmed().endsWith(
                 QStringLiteral("Transmit Text File: all 3 commands of checks.txt sent.")),
             qPrintable(s));
    QCOMPARE(r.f.panel(QStringLiteral("Status")), QStringLiteral("Status: "));
    QVERIFY(r.f.prompter.messages.isEmpty());
}

void TestTransmitSim::stopAfterTheSecond() {
    Run r;
    QVERIFY2(r.start("STATUS\nDATE\nTIME\n"), qPrintable(r.sim.error()));
    bool pressed = false;
    QObject::connect(&r.f.session.terminal(), &TerminalEngine::received, &r.f.window, [&] {
        // The user sees the second command on its way and presses Escape.
        if (!pressed && r.f.panel(QStringLiteral("Status"))
                            .startsWith(QStringLiteral("Status: Sending 2 of 3"))) {
            pressed = true;
            QTest::keyClick(r.f.window.terminalWidget()->focusProxy(), Qt::Key_Escape);
        }
    });
    r.transmit();
    QVERIFY(pressed);
    QCOMPARE(r.heardAfterConnecting(), QByteArray("STATUS\rDATE\r"));
    QVERIFY2(r.screen().trimmed().endsWith(
                 QStringLiteral("Transmit Text File: stopped after 2 of 3 commands of checks.txt: "
                                "stopped by the user.")),
             qPrintable(r.screen()));
}

QTEST_MAIN(TestTransmitSim)
#include "tst_transmit_sim.moc"
