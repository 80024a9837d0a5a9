#include "GarbleWatch.h"
#include "SessionWindow.h"
#include "SimFixture.h"
#include "WaitUntil.h"
#include "WindowFixture.h"

#include <QElapsedTimer>
#include <QTest>

// The session window connected at a speed the instrument does not speak: the garbage is named
// once, in the terminal and the Status panel, per connect and per change of the line's speed.
class TestSpeedSim : public QObject {
    Q_OBJECT
private slots:
    void wrongSpeedNamed();
};

void TestSpeedSim::wrongSpeedNamed() {
    SimFixture sim({QStringLiteral("--console-speed"), QStringLiteral("9600")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    WindowFixture f(WindowFixture::Line::Serial);
    f.window.load();
    TerminalEngine& terminal = f.session.terminal();
    qsizetype heard = 0;
    QElapsedTimer sinceHeard;
    sinceHeard.start();
    QObject::connect(&terminal, &TerminalEngine::received, &terminal, [&](const QByteArray& bytes) {
        heard += bytes.size();
        sinceHeard.restart();
    });
    auto toldAt = [&](const char* settings) {
        return GarbleWatch::message(*LineSettings::parse(QString::fromLatin1(settings)));
    };
    auto timesTold = [&] {
        return terminal.screenText().count(QStringLiteral("What arrives looks garbled"));
    };
    // Clicks Show Status and waits until this much of an answer has come and the line has
    // then been quiet for a moment (the whole answer is in, before the speed changes).
    auto showStatus = [&](qsizetype bytes) {
        const qsizetype before = heard;
        f.button(QStringLiteral("cmdShowStatus"))->click();
        return waitUntil([&] { return heard - before >= bytes && sinceHeard.elapsed() >= 300; },
                         10000);
    };

    // Connected at 19200: the answers to the connect sequence are garbage.
    terminal.switchLineSettings(QStringLiteral("19200,n,8,1"));
    f.session.toggleConnection();
    QVERIFY(terminal.isOpen());
    QVERIFY2(waitUntil([&] { return timesTold() == 1; }, 10000), qPrintable(terminal.screenText()));
    QVERIFY(terminal.screenText().contains(toldAt("19200,n,8,1")));
    QCOMPARE(f.panel(QStringLiteral("Status")), QStringLiteral("Status: ") + toldAt("19200,n,8,1"));
    // More garbage is not told again.
    QVERIFY(showStatus(100));
    QCOMPARE(timesTold(), 1);
    QCOMPARE(terminal.lineSettings().toString(), QStringLiteral("19200,n,8,1")); // nothing changed

    // At the instrument's speed the answer is text, and nothing more is said.
    terminal.switchLineSettings(QStringLiteral("9600,n,8,1"));
    QCOMPARE(f.panel(QStringLiteral("Status")), QStringLiteral("Status: COM1"));
    QVERIFY(showStatus(1));
    QVERIFY2(waitUntil([&] { return terminal.screenText().contains("NUMBER RECORDS IS"); }, 10000),
             qPrintable(terminal.screenText()));
    QCOMPARE(timesTold(), 1);

    // Another wrong speed is told again, naming it.
    terminal.switchLineSettings(QStringLiteral("38400,n,8,1"));
    QVERIFY(showStatus(1));
    QVERIFY2(waitUntil([&] { return timesTold() == 2; }, 10000), qPrintable(terminal.screenText()));
    QVERIFY(terminal.screenText().contains(toldAt("38400,n,8,1")));
    QCOMPARE(f.panel(QStringLiteral("Status")), QStringLiteral("Status: ") + toldAt("38400,n,8,1"));
    QVERIFY2(f.prompter.warnings().isEmpty(), qPrintable(f.prompter.warnings().join(u'\n')));
}

QTEST_MAIN(TestSpeedSim)
#include "tst_speed_sim.moc"
