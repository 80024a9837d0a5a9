#include "LineGarbler.h"
#include "LinePacer.h"
#include "UnplugPlan.h"

#include <QTest>

// The host's line model: pacing by an absolute schedule in bursts, garbage at a wrong speed.
class TstSimLine : public QObject {
    Q_OBJECT

private slots:
    void pacerSchedule_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<qint64>("atUs");
        QTest::addColumn<qint64>("due");
        // 9600 baud: a byte each 1041.67 us; byte k may start at k * 1041.67 us.
        QTest::newRow("9600 first byte at once") << 9600 << qint64(0) << qint64(1);
        QTest::newRow("9600 second not yet") << 9600 << qint64(1041) << qint64(1);
        QTest::newRow("9600 second due") << 9600 << qint64(1042) << qint64(2);
        QTest::newRow("9600 one second") << 9600 << qint64(1'000'000) << qint64(961);
        QTest::newRow("115200 one second") << 115200 << qint64(1'000'000) << qint64(11521);
    }
    void pacerSchedule() {
        QFETCH(int, baud);
        QFETCH(qint64, atUs);
        QFETCH(qint64, due);
        LinePacer p;
        QCOMPARE(p.due(0, baud), 1);
        QCOMPARE(p.due(atUs, baud), due);
    }

    // Late wake-ups do not push the schedule back: what is due catches up.
    void pacerDoesNotDrift() {
        LinePacer p;
        qint64 sent = 0;
        for (qint64 t = 0; t <= 1'000'000; t = qMin<qint64>(t + 3333, 1'000'000)) {
            const qint64 n = p.due(t, 115200); // wakes every 3.3 ms, late or not
            p.sent(n);
            sent += n;
            if (t == 1'000'000)
                break;
        }
        QCOMPARE(sent, 11521);
        QCOMPARE(p.endUs(), 11521 * 10'000'000LL / 115200);
    }

    // After the line was idle a new run starts no earlier than the last byte's end.
    void pacerIdleRestart() {
        LinePacer p;
        p.sent(p.due(0, 9600)); // one byte: on the wire until 1041 us
        p.idle();
        QCOMPARE(p.due(500, 9600), 0);
        QCOMPARE(p.dueAt(500, 9600, 1), qint64(1041));
        p.idle();
        QCOMPARE(p.due(5000, 9600), 1); // long idle: starts now
        QCOMPARE(p.dueAt(5000, 9600, 3), qint64(5000 + 2084));
    }

    // Bursts at 115200 baud (byte k's slot: k * 86.806 us): from a run started at 0 with
    // `waiting` bytes, what may be written at `atUs`, and when the next write is due then.
    void pacerBursts_data() {
        QTest::addColumn<int>("burst");
        QTest::addColumn<qint64>("waiting");
        QTest::addColumn<qint64>("firstUs"); // when the first write is due
        QTest::addColumn<qint64>("atUs");
        QTest::addColumn<qint64>("writable");
        QTest::addColumn<qint64>("nextUs"); // -1: nothing left
        QTest::newRow("byte by byte")
            << 1 << qint64(100) << qint64(0) << qint64(0) << qint64(1) << qint64(87);
        QTest::newRow("late wake-up catches up")
            << 1 << qint64(100) << qint64(0) << qint64(1000) << qint64(12) << qint64(1042);
        QTest::newRow("burst waits for its last byte")
            << 14 << qint64(100) << qint64(1129) << qint64(1128) << qint64(0) << qint64(1129);
        QTest::newRow("burst at its last byte's slot")
            << 14 << qint64(100) << qint64(1129) << qint64(1129) << qint64(14) << qint64(2344);
        QTest::newRow("late wake-up: whole bursts only")
            << 14 << qint64(100) << qint64(1129) << qint64(2300) << qint64(14) << qint64(2344);
        QTest::newRow("the rest short of a burst goes at its last byte")
            << 14 << qint64(20) << qint64(1129) << qint64(1129) << qint64(14) << qint64(1650);
        QTest::newRow("less than a burst waits for its own last byte")
            << 14 << qint64(6) << qint64(435) << qint64(435) << qint64(6) << qint64(-1);
        QTest::newRow("USB packet")
            << 64 << qint64(1029) << qint64(5469) << qint64(5469) << qint64(64) << qint64(11025);
    }
    void pacerBursts() {
        QFETCH(int, burst);
        QFETCH(qint64, waiting);
        QFETCH(qint64, firstUs);
        QFETCH(qint64, atUs);
        QFETCH(qint64, writable);
        QFETCH(qint64, nextUs);
        LinePacer p(burst);
        QCOMPARE(p.nextWriteAt(0, 115200, waiting), firstUs);
        const qint64 n = p.writable(atUs, 115200, waiting);
        QCOMPARE(n, writable);
        p.sent(n);
        if (nextUs >= 0)
            QCOMPARE(p.nextWriteAt(atUs, 115200, waiting - n), nextUs);
    }

    void garbageAtWrongSpeed_data() {
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("receiver");
        QTest::addColumn<int>("count"); // of 1440 bytes sent
        QTest::newRow("fast sender, slow receiver") << 115200 << 9600 << 120;
        QTest::newRow("slow sender, fast receiver") << 9600 << 115200 << 2880;
        QTest::newRow("receiver speed unknown") << 9600 << 0 << 1440;
    }
    void garbageAtWrongSpeed() {
        QFETCH(int, sent);
        QFETCH(int, receiver);
        QFETCH(int, count);
        LineGarbler g;
        const QByteArray text = QByteArray("Start XMODEM 1K reception now.\r\nOK\r\n").repeated(40);
        QByteArray out;
        for (qsizetype i = 0; i < text.size(); i += 7) // in pieces, as the host writes
            out += g.mismatched(text.mid(i, 7), sent, receiver);
        QCOMPARE(out.size(), count);
        for (char c : out)
            QVERIFY(LineGarbler::isGarbage(c));
    }

    void noiseCorruptsSomeBytes() {
        LineGarbler g(3);
        const QByteArray text(30000, 'A');
        const QByteArray out = g.noise(text, 1000);
        QCOMPARE(out.size(), text.size());
        const qsizetype changed = text.size() - out.count('A');
        QVERIFY2(changed > 5 && changed < 100, qPrintable(QString::number(changed)));
        QCOMPARE(g.noise(text, 0), text);
    }

    // Driven by its own clock: the times of the changes, out and in by turns.
    void unplugPlanOnItsOwn_data() {
        QTest::addColumn<qint64>("unplugAfter");
        QTest::addColumn<qint64>("returnAfter");
        QTest::addColumn<int>("times");
        QTest::addColumn<QList<qint64>>("changes");
        QTest::newRow("once") << qint64(100) << qint64(50) << 1 << QList<qint64>{100, 150};
        QTest::newRow("twice") << qint64(100) << qint64(50) << 2
                               << QList<qint64>{100, 150, 250, 300};
        QTest::newRow("without end")
            << qint64(100) << qint64(50) << 0 << QList<qint64>{100, 150, 250, 300, 400, 450};
        QTest::newRow("out for good") << qint64(100) << qint64(-1) << 1 << QList<qint64>{100};
        QTest::newRow("only by hand") << qint64(-1) << qint64(50) << 1 << QList<qint64>{};
    }
    void unplugPlanOnItsOwn() {
        QFETCH(qint64, unplugAfter);
        QFETCH(qint64, returnAfter);
        QFETCH(int, times);
        QFETCH(QList<qint64>, changes);
        UnplugPlan plan({unplugAfter, returnAfter, times}, 0);
        QList<qint64> seen;
        while (plan.nextUs() >= 0 && seen.size() < changes.size() + 1) {
            const qint64 t = plan.nextUs();
            QCOMPARE(plan.due(t - 1), UnplugPlan::Change::None);
            const UnplugPlan::Change change = plan.due(t);
            QCOMPARE(change,
                     plan.pluggedIn() ? UnplugPlan::Change::Unplug : UnplugPlan::Change::PlugIn);
            if (change == UnplugPlan::Change::Unplug)
                plan.unplugged(t, true);
            else
                plan.pluggedIn(t);
            seen.append(t);
            if (times == 0 && seen.size() == changes.size())
                break;
        }
        QCOMPARE(seen, changes);
    }

    // Out and in by hand between: the clock starts again from each, and a pull by hand does not
    // use up one of the planned times.
    void unplugPlanByHand() {
        UnplugPlan plan({100, 50, 1}, 0);
        plan.unplugged(30, false);
        QCOMPARE(plan.nextUs(), qint64(80));
        plan.pluggedIn(70); // back by hand before its time
        QCOMPARE(plan.nextUs(), qint64(170));
        QCOMPARE(plan.due(170), UnplugPlan::Change::Unplug);
        plan.unplugged(170, true);
        plan.pluggedIn(220);
        QCOMPARE(plan.nextUs(), qint64(-1)); // its one time is used up
    }
};

QTEST_GUILESS_MAIN(TstSimLine)
#include "tst_simline.moc"
