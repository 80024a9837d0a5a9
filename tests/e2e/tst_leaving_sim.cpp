#include "LiveSession.h"
#include "SimFixture.h"
#include "StopSignals.h"
#include "TestFiles.h"
#include "XmodemTransfer.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

// The program ended in the middle of a download, against zorv-sim on a line paced to its speed:
// the instrument, on its own battery, must not be left sending at 115200. It hears the cancel at
// that speed, goes back to its console, and the next session at 9600 finds it there; the blocks
// that came are kept beside the target and named.
class TestLeavingSim : public QObject {
    Q_OBJECT
private slots:
    void endedMidReceive_data();
    void endedMidReceive();
};

void TestLeavingSim::endedMidReceive_data() {
    QTest::addColumn<bool>("bySignal"); // SIGTERM, as a desktop log-out sends; else File > Exit
    QTest::newRow("Exit") << false;
    QTest::newRow("SIGTERM") << true;
}

void TestLeavingSim::endedMidReceive() {
    QFETCH(bool, bySignal);
    SimFixture sim({QStringLiteral("--pace"), QStringLiteral("--records"), QStringLiteral("4000")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("data.DATX"));
    auto s = std::make_unique<LiveSession>();
    QVERIFY2(s->open(), qPrintable(s->seen()));
    bool ended = false;
    s->session.setProgramEnder([&] { ended = true; });
    QStringList notes;
    QObject::connect(&s->session, &Session::closingNote, [&](const QString& n) { notes << n; });
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::stopAsked, &s->session, &Session::endBySignal);

    QPointer<XmodemTransfer> transfer;
    QObject::connect(&s->terminal, &TerminalEngine::receiveStarted, &s->terminal,
                     [&](XmodemTransfer* started) { transfer = started; });
    s->prompter.files.enqueue(target);
    s->downloadActions.transferData();
    QVERIFY2(
        s->waitForDialogue([&] { return transfer && transfer->progress().blocks >= 2; }, 15000),
        qPrintable(QStringLiteral("no blocks came; ") + s->seen()));
    const qsizetype before = sim.receivedLog().size();
    if (bySignal)
        ::raise(SIGTERM);
    else
        s->session.exit();
    QVERIFY2(waitUntil([&] { return ended; }, 20000), qPrintable(s->seen()));

    // The simulator heard the cancel at the download's speed, then our carriage return back at
    // its console speed.
    const QList<SimFixture::Received> heard = sim.receivedLog().mid(before);
    qsizetype cancel = -1;
    for (qsizetype i = 0; i < heard.size() && cancel < 0; ++i)
        if (heard[i].byte == '\x18' && heard[i].baud == 115200)
            cancel = i;
    QVERIFY2(cancel >= 0, "the instrument heard no cancel at 115200");
    bool backAt9600 = false;
    for (qsizetype i = cancel; i < heard.size(); ++i)
        backAt9600 = backAt9600 || (heard[i].byte == '\r' && heard[i].baud == 9600);
    QVERIFY2(backAt9600, "the instrument heard nothing at 9600 after the cancel");
    QVERIFY(!s->terminal.isOpen());

    const QString partial = target + QStringLiteral(".partial");
    QVERIFY(QFile(partial).size() >= 2048);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes[0].endsWith(QStringLiteral("; they are in %1").arg(partial)),
             qPrintable(notes[0]));
    QCOMPARE(s->prompter.texts(), bySignal ? QStringList() : notes); // a signal asks nothing
    s.reset();

    // The instrument is at its console: the next session at 9600 is answered in clean text.
    LiveSession again;
    QVERIFY2(again.open(), qPrintable(again.seen()));
    QVERIFY2(again.session.garbleWatch().told().isEmpty(),
             qPrintable(again.session.garbleWatch().told()));
}

QTEST_GUILESS_MAIN(TestLeavingSim)
#include "tst_leaving_sim.moc"
