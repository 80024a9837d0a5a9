/*
 * Tests the window's pure arithmetic without a GUI: LayoutRule places the terminal, panel and
 * indicator from six numbers, and Units converts to and from pixels. ClockText formats the two
 * clocks and times the next tick. Each check is table-driven, with the expected values worked out
 * in the rows.
 */
#include "ClockText.h"
#include "LayoutRule.h"
#include "Units.h"

#include <QTest>

// The window's arithmetic: where things go, and what the two clocks show.
class TestSessionLayout : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void fits_data();
    void fits();
    void units();
    void systemTime_data();
    void systemTime();
    void connectTime_data();
    void connectTime();
    void nextSecond_data();
    void nextSecond();
};

void TestSessionLayout::layout_data() {
    QTest::addColumn<LayoutRule::Input>("in");
    QTest::addColumn<QRectF>("terminal");
    QTest::addColumn<QPointF>("panel");
    QTest::addColumn<QPointF>("indicator");
    // In these rows the terminal top is the first number plus 25, e.g. 372 to 397, and its height
    // is the total height less that top and the second number: 5544 minus 397 minus 312 gives
    // 4835.
    QTest::newRow("design sizes") << LayoutRule::Input{372, 312, 8772, 5544, 2000, 240}
                                  << QRectF(5, 397, 8772, 4835) << QPointF(6422, 523)
                                  << QPointF(7302, 100);
    // The panel x is the width less 2000 and 350 (12000 gives 9650), and the indicator sits 880 to
    // its right at y 100.
    QTest::newRow("wider and taller: panel keeps 350 from the right")
        << LayoutRule::Input{372, 312, 12000, 8000, 2000, 240} << QRectF(5, 397, 12000, 7291)
        << QPointF(9650, 523) << QPointF(10530, 100);
    QTest::newRow("panel top follows the status bar")
        << LayoutRule::Input{400, 400, 8772, 5544, 2000, 240} << QRectF(5, 425, 8772, 4719)
        << QPointF(6422, 625) << QPointF(7302, 100);
    // With width 2000, panel x becomes 2000 minus 2350, which is -350, and no clamping is
    // expected.
    QTest::newRow("narrower than the panel: panel beyond the left edge")
        << LayoutRule::Input{372, 312, 2000, 5544, 2000, 240} << QRectF(5, 397, 2000, 4835)
        << QPointF(-350, 523) << QPointF(530, 100);
}

void TestSessionLayout::layout() {
    QFETCH(LayoutRule::Input, in);
    QFETCH(QRectF, terminal);
    QFETCH(QPointF, panel);
    QFETCH(QPointF, indicator);
    const LayoutRule::Result r = LayoutRule::compute(in);
    QCOMPARE(r.terminal, terminal);
    QCOMPARE(r.panel, panel);
    QCOMPARE(r.indicator, indicator);
}

void TestSessionLayout::fits_data() {
    QTest::addColumn<LayoutRule::Input>("in");
    QTest::addColumn<bool>("fits");
    QTest::newRow("design") << LayoutRule::Input{372, 312, 8772, 5544, 2000, 240} << true;
    QTest::newRow("minimized: nothing") << LayoutRule::Input{372, 312, 0, 0, 2000, 240} << false;
    // 709 is exactly 372 + 25 + 312, leaving zero terminal height, so it does not fit; 710 leaves
    // one unit.
    QTest::newRow("only bars") << LayoutRule::Input{372, 312, 8772, 709, 2000, 240} << false;
    QTest::newRow("one unit of terminal")
        << LayoutRule::Input{372, 312, 8772, 710, 2000, 240} << true;
    QTest::newRow("no width") << LayoutRule::Input{372, 312, 0, 5544, 2000, 240} << false;
}

void TestSessionLayout::fits() {
    QFETCH(LayoutRule::Input, in);
    QFETCH(bool, fits);
    QCOMPARE(LayoutRule::fits(in), fits);
}

void TestSessionLayout::units() {
    // 1440 units per inch: at 96 dpi one pixel is 15 units, and results round to the nearest pixel
    // (8772 / 15 = 584.8 gives 585).
    QCOMPARE(Units::toPixels(15, 96), 1);
    QCOMPARE(Units::toPixels(8772, 96), 585);
    QCOMPARE(Units::toPixels(5544, 96), 370);
    QCOMPARE(Units::toPixels(1440, 120), 120);
    QCOMPARE(Units::fromPixels(1, 96), 15.0);
}

void TestSessionLayout::systemTime_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    // Expected format: 24-hour hh:mm:ss, then two spaces and UTC, with milliseconds dropped rather
    // than rounded.
    QTest::newRow("midnight") << QTime(0, 0, 0) << "00:00:00  UTC";
    QTest::newRow("morning, leading zeros") << QTime(7, 5, 9) << "07:05:09  UTC";
    QTest::newRow("fraction dropped") << QTime(23, 59, 59, 999) << "23:59:59  UTC";
    QTest::newRow("afternoon, 24-hour") << QTime(14, 30, 1) << "14:30:01  UTC";
}

void TestSessionLayout::systemTime() {
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(ClockText::systemTime(time), text);
}

void TestSessionLayout::connectTime_data() {
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("text");
    // Elapsed time as hh:mm:ss with one trailing space, truncated to whole seconds (59999 ms shows
    // 59) and wrapping every 24 hours.
    QTest::newRow("first tick") << qint64(1000) << "00:00:01 ";
    QTest::newRow("hours minutes seconds") << qint64((3600 + 120 + 3) * 1000) << "01:02:03 ";
    QTest::newRow("part second dropped") << qint64(59999) << "00:00:59 ";
    QTest::newRow("a day starts again") << qint64(24 * 3600 * 1000) << "00:00:00 ";
    QTest::newRow("after 25 hours") << qint64(25 * 3600 * 1000) << "01:00:00 ";
}

void TestSessionLayout::connectTime() {
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, text);
    // Across midnight, so that the date changes under the count.
    const QDateTime start(QDate(2025, 3, 7), QTime(23, 30, 0, 250));
    QCOMPARE(ClockText::connectTime(start, start.addMSecs(elapsedMs)), text);
}

void TestSessionLayout::nextSecond_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("ms");
    // Expected value is 1000 minus the milliseconds plus one, so the timer lands just past the
    // turn: 999 gives 2, and an exact turn waits 1001.
    QTest::newRow("on the turn") << QTime(10, 0, 0, 0) << 1001;
    QTest::newRow("mid second") << QTime(10, 0, 0, 500) << 501;
    QTest::newRow("just before") << QTime(10, 0, 0, 999) << 2;
}

void TestSessionLayout::nextSecond() {
    QFETCH(QTime, time);
    QFETCH(int, ms);
    QCOMPARE(ClockText::msToNextSecond(time), ms);
}

QTEST_GUILESS_MAIN(TestSessionLayout)
#include "tst_sessionlayout.moc"
