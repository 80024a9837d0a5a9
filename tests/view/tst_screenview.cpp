/*
 * Tests of the terminal widgets, each on its own Screen and view: scrolling that follows the end
 * only when the user is already there, a selection that stays on its text as lines scroll away,
 * paste turned into key presses, the text given to a screen reader, and keys typed into the
 * terminal. The QTRY_ checks let the event loop run, since the scroll bar's range may change only
 * after refresh has been handled.
 */
#include "Screen.h"
#include "ScreenView.h"
#include "TerminalEngine.h"
#include "TerminalWidget.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// The view over the screen model: following the end, keeping a selection, copy and paste.
class TestScreenView : public QObject {
    Q_OBJECT
private slots:
    void followsTheEndOnlyWhenThere();
    void selectionStaysOnItsTextWhileLinesScrollAway();
    void pasteGoesOutAsTypedKeys();
    void screenReaderReadsTheText();
    void typedKeys_data();
    void typedKeys();

private:
    // Lines from `from` up to but not including `to`, each ended with CR LF so that each fills one
    // screen line.
    static void feedLines(Screen& screen, int from, int to) {
        for (int i = from; i < to; ++i)
            screen.feed("line " + QByteArray::number(i) + "\r\n");
    }
};

void TestScreenView::followsTheEndOnlyWhenThere() {
    Screen screen;
    ScreenView view(screen);
    view.resize(400, 300);
    view.show();
    QScrollBar* bar = view.verticalScrollBar();
    feedLines(screen, 0, 100);
    view.refresh();
    QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());

    bar->setValue(10); // the user reads further up
    feedLines(screen, 100, 200);
    view.refresh();
    QTRY_VERIFY(bar->maximum() > 150);
    // The range has grown but the bar stays where the user put it.
    QCOMPARE(bar->value(), 10);

    view.scrollToEnd(); // the after-command option
    QCOMPARE(bar->value(), bar->maximum());
    feedLines(screen, 200, 250);
    view.refresh();
    QTRY_VERIFY(bar->maximum() > 200 && bar->value() == bar->maximum());
}

void TestScreenView::selectionStaysOnItsTextWhileLinesScrollAway() {
    Screen screen(200);
    ScreenView view(screen);
    view.resize(400, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    feedLines(screen, 0, 200);
    view.refresh();
    QScrollBar* bar = view.verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 100);
    bar->setValue(100);
    const int first = bar->value();
    const QString expected = screen.line(first + 2);
    const int h = view.fontMetrics().lineSpacing();
    // The point is in the middle of the third visible row, counting 3 pixels above the first; with
    // a line spacing of 16 it is y = 43, and the double click selects screen.line(first + 2).
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, 3 + 2 * h + h / 2));
    QCOMPARE(view.selectedText(), expected);

    feedLines(screen, 200, 230); // 30 lines drop off the top
    view.refresh();
    // The selected line's index falls by 30 as lines drop off, so the bar moves up 30 to keep it
    // in place: from 100 to 70.
    QTRY_COMPARE(bar->value(), first - 30); // the same text stays in view
    QCOMPARE(view.selectedText(), expected);
    view.copy();
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

void TestScreenView::pasteGoesOutAsTypedKeys() {
    Screen screen;
    ScreenView view(screen);
    QSignalSpy keys(&view, &ScreenView::keyPressed);
    QApplication::clipboard()->setText(QStringLiteral("ab\r\nc\nd"));
    view.paste();
    QList<int> codes;
    for (const auto& k : keys)
        codes.append(k.at(0).toInt());
    // CR LF and a lone LF each become one Enter (13): "ab\r\nc\nd" gives a, b, 13, c, 13, d.
    QCOMPARE(codes, (QList<int>{'a', 'b', 13, 'c', 13, 'd'}));
}

void TestScreenView::screenReaderReadsTheText() {
    Screen screen;
    ScreenView view(screen);
    screen.feed("ZORV> STATUS\r\nNUMBER RECORDS IS   120\r\n");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Terminal);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Terminal"));
    QAccessibleTextInterface* text = a->textInterface();
    QVERIFY(text);
    const QString expected = QStringLiteral("ZORV> STATUS\r\nNUMBER RECORDS IS   120\r\n");
    QCOMPARE(text->characterCount(), expected.size());
    QCOMPARE(text->text(0, text->characterCount()), expected);
    // Characters 6 to 11, just after the six characters of "ZORV> ".
    QCOMPARE(text->text(6, 12), QStringLiteral("STATUS"));
    QCOMPARE(a->text(QAccessible::Value), expected);
}

void TestScreenView::typedKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("typed");
    QTest::newRow("letter as typed") << int(Qt::Key_A) << 0 << "a" << int('a');
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "\r" << 13;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << 3;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "\b" << 8;
    QTest::newRow("Tab stays in the terminal") << int(Qt::Key_Tab) << 0 << "\t" << 9;
}

// A key typed into the terminal widget leaves as keyTyped; the engine does not send it.
void TestScreenView::typedKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, typed);
    TerminalEngine engine;
    TerminalWidget terminal(engine);
    terminal.show();
    engine.requestFocus();
    QSignalSpy keys(&terminal, &TerminalWidget::keyTyped);
    // The key goes to the focus proxy, the widget that takes the terminal's keys.
    QWidget* target = terminal.focusProxy();
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(target, &press);
    // One press must give exactly one keyTyped, with the code in its first argument.
    QCOMPARE(keys.count(), 1);
    QCOMPARE(keys.at(0).at(0).toInt(), typed);
}

QTEST_MAIN(TestScreenView)
#include "tst_screenview.moc"
