#include "AnswerRule.h"
#include "AnswerWait.h"
#include "MemoryWire.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(AnswerRule::State)

// When the instrument has answered, by time alone: any answer, then quiet.
class TestAnswerWait : public QObject {
    Q_OBJECT
private slots:
    void states_data();
    void states();
    void timed_data();
    void timed();
};

void TestAnswerWait::states_data() {
    using S = AnswerRule::State;
    QTest::addColumn<QList<qint64>>("heardAt"); // ms after the start
    QTest::addColumn<qint64>("askedAt");
    QTest::addColumn<AnswerRule::State>("state");
    QTest::addColumn<qint64>("nextChange"); // from askedAt
    // Limits below: quiet 500, silent 10000, longest 30000.
    QTest::newRow("nothing yet") << QList<qint64>{} << qint64(9999) << S::Waiting << qint64(1);
    QTest::newRow("nothing at all") << QList<qint64>{} << qint64(10000) << S::Silent << qint64(0);
    QTest::newRow("an answer, still talking")
        << QList<qint64>{100, 400} << qint64(899) << S::Waiting << qint64(1);
    QTest::newRow("an answer, then quiet")
        << QList<qint64>{100, 400} << qint64(900) << S::Answered << qint64(0);
    // A late answer is an answer: the silent limit counts only while nothing came.
    QTest::newRow("answered after 9.9 s")
        << QList<qint64>{9900} << qint64(10399) << S::Waiting << qint64(1);
    QTest::newRow("answered after 9.9 s, then quiet")
        << QList<qint64>{9900} << qint64(10400) << S::Answered << qint64(0);
    // However much arrives, the wait has an end.
    QTest::newRow("never quiet") << QList<qint64>{0, 400, 29800} << qint64(30000) << S::Endless
                                 << qint64(0);
    QTest::newRow("talking at the last moment")
        << QList<qint64>{0, 29600} << qint64(29999) << S::Waiting << qint64(1);
    QTest::newRow("quiet just before the longest wait")
        << QList<qint64>{0, 29400} << qint64(30000) << S::Answered << qint64(0);
}

void TestAnswerWait::states() {
    QFETCH(QList<qint64>, heardAt);
    QFETCH(qint64, askedAt);
    const qint64 start = 1000; // any clock
    AnswerRule wait({500, 10000, 30000});
    wait.start(start);
    for (const qint64 t : heardAt)
        wait.heard(start + t);
    QTEST(wait.state(start + askedAt), "state");
    QTEST(wait.nextChangeMs(start + askedAt), "nextChange");
    QCOMPARE(wait.answered(), !heardAt.isEmpty());
}

void TestAnswerWait::timed_data() {
    QTest::addColumn<QList<int>>("bytesAt"); // ms after the start, one chunk each
    QTest::addColumn<AnswerRule::State>("state");
    QTest::addColumn<int>("notBefore"); // ms after the start
    // Limits below: quiet 100, silent 300, longest 600.
    QTest::newRow("an answer, then quiet") << QList<int>{50, 120} << AnswerRule::State::Answered
                                           << 220;
    QTest::newRow("nothing") << QList<int>{} << AnswerRule::State::Silent << 300;
    QTest::newRow("talking on and on")
        << QList<int>{0, 80, 160, 240, 320, 400, 480, 560, 640} << AnswerRule::State::Endless
        << 600;
}

// The rule on its timer, hearing the terminal: over once, when the state changes, never before.
void TestAnswerWait::timed() {
    QFETCH(QList<int>, bytesAt);
    QFETCH(int, notBefore);
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
    AnswerWait wait(terminal);
    QSignalSpy over(&wait, &AnswerWait::over);
    QElapsedTimer since;
    since.start();
    wait.start({100, 300, 600});
    for (int ms : bytesAt)
        wire.receiveLater(ms, "answer ");
    QTRY_COMPARE_WITH_TIMEOUT(over.size(), 1, 5000);
    QVERIFY(since.elapsed() >= notBefore);
    QTEST(over[0][0].value<AnswerRule::State>(), "state");
    QVERIFY(!wait.running());
    QTest::qWait(300); // later bytes are no answer of this wait
    QCOMPARE(over.size(), 1);
}

QTEST_GUILESS_MAIN(TestAnswerWait)
#include "tst_answer_wait.moc"
