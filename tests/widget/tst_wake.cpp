/*
 * Checks the window that offers to wake the sensor: its title, its frame buttons, its sizes and
 * the picture button that does the waking. The sizes are given in 1/1440-inch units and converted
 * at the screen's logical DPI. Each slot builds a TerminalControl on a MemoryWire and hands it to
 * a WakeWindow. Clicking the picture hides the window, and only when the line is open does it
 * write two bytes, as two writes at least 10 ms apart. A click elsewhere in the window leaves it
 * shown and sends nothing.
 */
#include "MemoryWire.h"
#include "TerminalControl.h"
#include "WakeWindow.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QToolButton>

// The wake window: its look, and the click that wakes the instrument.
class TestWake : public QObject {
    Q_OBJECT
private slots:
    void look();
    void click_data();
    void click();
    void clickOutsideThePicture();
};

void TestWake::look() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    WakeWindow w(comm);
    QCOMPARE(w.windowTitle(), QStringLiteral("WAKE the Sleeping Sensor"));
    QVERIFY(!w.isModal());
    const auto flags = w.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // 1/1440 inch at the screen's resolution.
    const double dpi = w.screen()->logicalDotsPerInch();
    // At 96 dpi the frame width is 3948 × 96 / 1440 = 263.2, rounded to 263, and the height of 600
    // units gives 40.
    auto px = [dpi](int units) { return qRound(units * dpi / 1440); };
    QCOMPARE(w.size(), QSize(px(3948), px(600)));
    QToolButton* pic = w.findChild<QToolButton*>(QStringLiteral("WakeUpPic"));
    QVERIFY(pic);
    QCOMPARE(pic->geometry(), QRect(px(1680), px(96), px(432), px(420)));
    QCOMPARE(WakeWindow::wakePicture().size(), QSize(32, 32));
    QVERIFY(!WakeWindow::wakePicture().toImage().isNull());
    QVERIFY(w.minimumSize().width() < w.width()); // the frame stays sizable
}

void TestWake::click_data() {
    QTest::addColumn<bool>("lineOpen");
    QTest::newRow("line open") << true;
    QTest::newRow("line closed") << false;
}

void TestWake::click() {
    QFETCH(bool, lineOpen);
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    if (lineOpen)
        comm.setLineOpen(true);
    comm.show();
    WakeWindow w(comm);
    w.show();
    w.show(); // a second "SNOOZING" leaves the one window shown
    QVERIFY(w.isVisible());

    QTest::mouseClick(w.wakeUpPic(), Qt::LeftButton);

    QVERIFY(!w.isVisible());
    if (lineOpen) {
        QCOMPARE(wire.sent(), QByteArray("\x03\x03"));
        const auto writes = wire.writes();
        QCOMPARE(writes.size(), 2);
        // The timestamps of the wire's writes; the difference is the pause between the two bytes.
        QVERIFY(writes[1].ms - writes[0].ms >= 10);
    } else {
        // With the line closed, the click still hides the window but writes nothing.
        QVERIFY(wire.sent().isEmpty());
    }
    // Shown again by the next "SNOOZING".
    w.show();
    QVERIFY(w.isVisible());
}

void TestWake::clickOutsideThePicture() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    WakeWindow w(comm);
    w.show();
    // (5, 5) is near the top-left corner, left of the picture, which starts px(1680) across.
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(w.isVisible());
    QVERIFY(wire.sent().isEmpty());
}

QTEST_MAIN(TestWake)
#include "tst_wake.moc"
