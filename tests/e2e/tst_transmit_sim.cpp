#include "CommandPanel.h"
#include "PaceRecorder.h"
#include "SessionStatusBar.h"
#include "SimFixture.h"
#include "TerminalWidget.h"
#include "TestFiles.h"
#include "WindowFixture.h"
#include "ZorvCommands.h"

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
        f.session.terminal().switchLineSettings(QStringLiteral("9600,n,8,1"));
        f.session.toggleConnection();
        f.prompter.files.enqueue(list);
        return f.session.terminal().isOpen();
    }
    // File › Transmit Text File..., then the wait until the list has gone.
    void transmit() {
        f.action(QStringLiteral("mnuSendText"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!f.session.textSender().running(), 20000);
    }
    // What the instrument heard after the connect sequence; all that it heard when that is not
    // how it began, so that a failure shows what came.
    QList<SimFixture::Received> logAfterConnecting() const {
        const QList<SimFixture::Received> log = sim.receivedLog();
        const QByteArray connect = ZorvProtocol::ConnectSequence.toLatin1();
        QByteArray start;
        for (qsizetype i = 0; i < log.size() && i < connect.size(); ++i)
            start += log[i].byte;
        return start == connect ? log.mid(connect.size()) : log;
    }
    QByteArray heardAfterConnecting() const {
        QByteArray bytes;
        for (const SimFixture::Received& r : logAfterConnecting())
            bytes += r.byte;
        return bytes;
    }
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
    const PaceRecorder pace(r.f.session.terminal());
    r.transmit();
    QCOMPARE(r.heardAfterConnecting(), QByteArray("STATUS\rDATE\rTIME\r"));
    // Each command went out after the answer to the one before: the instrument echoes what it
    // receives, so each echo follows the prompt that ended the previous answer.
    const QString s = r.screen();
    const qsizetype records = s.indexOf(QStringLiteral("NUMBER RECORDS IS"));
    const qsizetype date = s.indexOf(QStringLiteral("ZORV> DATE"));
    const qsizetype time = s.indexOf(QStringLiteral("ZORV> TIME"));
    QVERIFY2(records > 0 && date > records && time > date, qPrintable(s));
    // Paced as every command: 30 ms before each character, 250 ms before the last.
    QList<int> asked;
    for (const char* command : {"STATUS\r", "DATE\r", "TIME\r"})
        asked += QList<int>(qsizetype(strlen(command)) - 1, 30) << 250;
    QCOMPARE(pace.pauses(), asked);
    // As the instrument heard STATUS: a character may be read late, so no sooner than half
    // its pacing (30 ms between its six characters, 250 ms before the carriage return).
    const QList<SimFixture::Received> log = r.logAfterConnecting();
    QCOMPARE(log.size(), 17);
    const qint64 status = log[6].us - log[0].us;
    QVERIFY2(status >= (5 * 30 + 250) * 1000 / 2, qPrintable(QString::number(status)));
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
    // The list ends once DATE has been written; the instrument may log it a little later.
    r.sim.waitToHear("\r\r\rSTATUS\rDATE\r");
    QCOMPARE(r.heardAfterConnecting(), QByteArray("STATUS\rDATE\r"));
    QVERIFY2(r.screen().trimmed().endsWith(
                 QStringLiteral("Transmit Text File: stopped after 2 of 3 commands of checks.txt: "
                                "stopped by the user.")),
             qPrintable(r.screen()));
}

QTEST_MAIN(TestTransmitSim)
#include "tst_transmit_sim.moc"
