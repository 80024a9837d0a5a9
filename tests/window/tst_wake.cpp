/*
 * Tests the window that wakes the instrument. The look test compares title, window flags and the
 * geometry of the window and of its picture button against sizes given in 1/1440 inch. The click
 * test runs twice, with the port open and closed, on the wake window the session window owns.
 * After a click on the picture, the window hides and, with the line open, two paced writes reach
 * the wire. A click elsewhere in the window emits nothing.
 */
#include "PaceRecorder.h"
#include "WakeWindow.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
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
    WakeWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("WAKE the Sleeping Sensor"));
    QVERIFY(!w.isModal());
    const auto flags = w.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // 1/1440 inch at the screen's resolution.
    const double dpi = w.screen()->logicalDotsPerInch();
    // Converts 1/1440-inch units to pixels with rounding: at 96 dpi, 3948 units give qRound(3948 *
    // 96 / 1440) = qRound(263.2) = 263 and 600 give 40.
    auto px = [dpi](int units) { return qRound(units * dpi / 1440); };
    QCOMPARE(w.size(), QSize(px(3948), px(600)));
    QToolButton* pic = w.findChild<QToolButton*>(QStringLiteral("WakeUpPic"));
    QVERIFY(pic);
    QCOMPARE(pic->geometry(), QRect(px(1680), px(96), px(432), px(420)));
    // The picture is static, so it is checked without a window: 32 by 32 pixels with a non-null
    // image.
    QCOMPARE(WakeWindow::wakePicture().size(), QSize(32, 32));
    QVERIFY(!WakeWindow::wakePicture().toImage().isNull());
    // A minimum width below the shown width means the user can still shrink the frame.
    QVERIFY(w.minimumSize().width() < w.width()); // the frame stays sizable
}

void TestWake::click_data() {
    QTest::addColumn<bool>("lineOpen");
    QTest::newRow("line open") << true;
    QTest::newRow("line closed") << false;
}

void TestWake::click() {
    // The window's own wake window, wired as the program wires it.
    QFETCH(bool, lineOpen);
    WindowFixture f;
    if (lineOpen)
        f.session.port().open();
    // Clears anything sent before this point, so the checks below see only what the click sends.
    f.wire.clearSent();
    f.window.show();
    f.window.showWakeWindow();
    f.window.showWakeWindow(); // a second "SNOOZING" leaves the one window shown
    // Exactly one WakeWindow child proves the second call reused the first window.
    const auto made = f.window.findChildren<WakeWindow*>();
    QCOMPARE(made.size(), 1);
    WakeWindow& w = *made.first();
    QVERIFY(w.isVisible());

    const PaceRecorder pace(f.session.terminal(), &f.wire);
    QTest::mouseClick(w.wakeButton(), Qt::LeftButton);

    QVERIFY(!w.isVisible());
    if (lineOpen) {
        // With the line open, the same byte goes out twice, the second step 10 ms after the first;
        // the wire's own timestamps must show at least that gap.
        QCOMPARE(pace.trace(),
                 (QStringList{PaceRecorder::step(0, "\x03"), PaceRecorder::step(10, "\x03")}));
        const auto writes = f.wire.writes();
        QVERIFY(writes[1].ms - writes[0].ms >= 10);
    } else {
        // With the line closed, nothing reaches the wire, and no message is raised either.
        QVERIFY(f.wire.sent().isEmpty());
    }
    QVERIFY(f.prompter.messages.isEmpty());
    // Shown again by the next "SNOOZING".
    f.window.showWakeWindow();
    QVERIFY(w.isVisible());
}

void TestWake::clickOutsideThePicture() {
    WakeWindow w;
    QSignalSpy wake(&w, &WakeWindow::wakeRequested);
    w.show();
    // The point (5, 5) lies outside the picture button, which starts at px(1680), px(96).
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(w.isVisible());
    QCOMPARE(wake.count(), 0);
}

QTEST_MAIN(TestWake)
#include "tst_wake.moc"
