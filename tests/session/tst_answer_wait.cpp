#include "AnswerWait.h"

#include <QTest>

Q_DECLARE_METATYPE(AnswerWait::State)

// When the instrument has answered, by time alone: any answer, then quiet.
class TestAnswerWait : public QObject {
    Q_OBJECT
private slots:
    void states_data();
    void states();
};

void TestAnswerWait::states_data() {
    using S = AnswerWait::State;
    QTest::addColumn<QList<qint64>>("heardAt"); // ms after the start
    QTest::addColumn<qint64>("askedAt");
    QTest::addColumn<AnswerWait::State>("state");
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
    AnswerWait wait({500, 10000, 30000});
    wait.start(start);
    for (const qint64 t : heardAt)
        wait.heard(start + t);
    QTEST(wait.state(start + askedAt), "state");
    QTEST(wait.nextChangeMs(start + askedAt), "nextChange");
    QCOMPARE(wait.answered(), !heardAt.isEmpty());
}

QTEST_APPLESS_MAIN(TestAnswerWait)
#include "tst_answer_wait.moc"
