/*
 * Paints the lines of a Screen in a scroll area and turns typing and pasting into character codes,
 * which it only emits through keyPressed. refresh() coalesces updates onto a single-shot timer
 * that calls sync(), and sync() does nothing while the screen's revision matches the one last
 * shown. The selection is held as two Places whose line numbers are absolute (droppedLines plus
 * index), so it stays on the same text as old lines are dropped at the top. sync() and
 * resizeEvent() keep a view that was at the bottom following new lines.
 */
#include "ScreenView.h"

#include "Screen.h"
#include "ScreenViewAccessible.h"

#include <QAccessible>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

namespace {
// A burst of refresh() calls within this window produces a single sync().
constexpr int RepaintMs = 30;
constexpr int Margin = 3;
} // namespace

ScreenView::ScreenView(const Screen& screen, QWidget* parent)
    : QAbstractScrollArea(parent), m_screen(screen) {
    ScreenViewAccessible::install();
    setAccessibleName(tr("Terminal"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10.2);
    font.setWeight(QFont::Normal);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_repaint.setSingleShot(true);
    m_repaint.setInterval(RepaintMs);
    connect(&m_repaint, &QTimer::timeout, this, &ScreenView::sync);
    // paintEvent reads both scroll bar values, so any scroll must repaint the viewport.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
    updateScrollRange();
}

QString ScreenView::text() const {
    return m_screen.text();
}

void ScreenView::refresh() {
    // Starting only when idle matters because start() restarts a running timer, so a steady stream
    // of data would otherwise postpone sync() forever.
    if (!m_repaint.isActive())
        m_repaint.start();
}

int ScreenView::lineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

int ScreenView::visibleLines() const {
    // With a 206-pixel viewport and a 20-pixel line spacing, this gives (206 - 6) / 20 = 10 lines,
    // and never fewer than one.
    return std::max(1, (viewport()->height() - 2 * Margin) / lineHeight());
}

void ScreenView::updateScrollRange() {
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(visibleLines());
    // With 50 lines and 10 visible, the maximum is 40, and value 40 shows the last ten lines.
    v->setRange(0, std::max(0, m_screen.lineCount() - visibleLines()));
    QScrollBar* h = horizontalScrollBar();
    // Wide enough for a long line; measured on a typical character to stay cheap.
    int widest = 0;
    // Only the lines in view are measured, so the horizontal range can change as the view scrolls
    // vertically.
    const int first = v->value();
    const int last = std::min(m_screen.lineCount(), first + visibleLines() + 1);
    for (int i = first; i < last; ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(m_screen.line(i)));
    h->setPageStep(viewport()->width());
    h->setRange(0, std::max(0, widest + 2 * Margin - viewport()->width()));
}

void ScreenView::sync() {
    m_repaint.stop();
    if (m_shownRevision == m_screen.revision())
        return;
    QScrollBar* v = verticalScrollBar();
    // This is captured before updateScrollRange moves the maximum, so a view that was following
    // the end keeps following it.
    const bool atEnd = v->value() >= v->maximum();
    const int oldFirst = v->value();
    // Keep the same text in view when lines scroll away at the top.
    const qint64 droppedNow = m_screen.droppedLines() - m_shownDropped;
    m_shownDropped = m_screen.droppedLines();
    m_shownRevision = m_screen.revision();
    if (QAccessible::isActive()) { // a screen reader is listening: tell it the text changed
        QAccessibleEvent changed(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&changed);
    }
    updateScrollRange();
    if (atEnd)
        v->setValue(v->maximum());
    else
        v->setValue(int(std::max<qint64>(0, oldFirst - droppedNow)));
    viewport()->update();
}

void ScreenView::scrollToEnd() {
    // Brings the range up to date with the latest screen before jumping, because sync() only moves
    // to the end when it was already there.
    sync();
    updateScrollRange();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

void ScreenView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // This is taken before the range is recomputed for the new size, for the same reason as in
    // sync().
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    updateScrollRange();
    if (atEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ScreenView::paintEvent(QPaintEvent*) {
    // A paint that comes before the timer still draws the current lines, and it starts a sync so
    // that the scroll range catches up.
    if (m_shownRevision != m_screen.revision() && !m_repaint.isActive())
        m_repaint.start();
    QPainter p(viewport());
    const QFontMetrics fm = fontMetrics();
    const int h = lineHeight();
    const int first = verticalScrollBar()->value();
    const int last = std::min(m_screen.lineCount(), first + visibleLines() + 1);
    const int x0 = Margin - horizontalScrollBar()->value();
    // Whichever of the anchor and the cursor comes first starts the highlight, so dragging upward
    // works as well as downward.
    const Place from = std::min(m_anchor, m_cursor);
    const Place to = std::max(m_anchor, m_cursor);
    const qint64 dropped = m_screen.droppedLines();
    for (int i = first; i < last; ++i) {
        const QString text = m_screen.line(i);
        const int y = Margin + (i - first) * h;
        // Selection Places hold absolute line numbers, so the row index is shifted by the dropped
        // count before comparing.
        const qint64 abs = dropped + i;
        if (hasSelection() && abs >= from.line && abs <= to.line) {
            const int c0 = abs == from.line ? std::min<int>(from.column, text.size()) : 0;
            const int c1 =
                abs == to.line ? std::min<int>(to.column, text.size()) : int(text.size());
            const int sx = fm.horizontalAdvance(text.left(c0));
            int ex = fm.horizontalAdvance(text.left(c1));
            // A selected line that continues onto the next one gets one extra space of highlight,
            // showing that its line break is selected.
            if (abs != to.line)
                ex += fm.horizontalAdvance(u' ');
            p.fillRect(QRect(x0 + sx, y, ex - sx, h), palette().highlight());
        }
        p.setPen(palette().color(QPalette::Text));
        p.drawText(x0, y + fm.ascent(), text);
    }
    // The cursor: where the next received character goes, on the last line.
    const int cursorLine = m_screen.lineCount() - 1;
    if (hasFocus() && cursorLine >= first && cursorLine < last) {
        const QString text = m_screen.line(cursorLine);
        const int column = m_screen.cursorColumn();
        const int x =
            x0 + fm.horizontalAdvance(text.left(column)) +
            int(std::max<qsizetype>(0, column - text.size())) * fm.horizontalAdvance(u' ');
        p.fillRect(QRect(x, Margin + (cursorLine - first) * h, 2, h), palette().text());
    }
}

ScreenView::Place ScreenView::placeAt(const QPoint& pos) const {
    const int n = m_screen.lineCount();
    int index = verticalScrollBar()->value() + (pos.y() - Margin) / lineHeight();
    index = std::clamp(index, 0, n - 1);
    const QString text = m_screen.line(index);
    const QFontMetrics fm = fontMetrics();
    const int x = pos.x() - Margin + horizontalScrollBar()->value();
    int column = 0;
    int left = 0;
    while (column < text.size()) {
        const int w = fm.horizontalAdvance(text[column]);
        // A point past a character's midpoint counts as after that character, so the click lands
        // on the nearest boundary.
        if (x < left + w / 2)
            break;
        left += w;
        ++column;
    }
    // The line is returned as an absolute number, matching what paintEvent and selectedText
    // expect.
    return {m_screen.droppedLines() + index, column};
}

void ScreenView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_anchor = m_cursor = placeAt(event->position().toPoint());
        viewport()->update();
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void ScreenView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        m_cursor = placeAt(event->position().toPoint());
        viewport()->update();
    }
}

void ScreenView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click selects the whole line.
    const Place at = placeAt(event->position().toPoint());
    // This converts back to an index into the lines the screen still holds.
    const int index = int(at.line - m_screen.droppedLines());
    m_anchor = {at.line, 0};
    m_cursor = {at.line, int(m_screen.line(index).size())};
    viewport()->update();
}

QString ScreenView::selectedText() const {
    if (!hasSelection())
        return {};
    const Place from = std::min(m_anchor, m_cursor);
    const Place to = std::max(m_anchor, m_cursor);
    const qint64 dropped = m_screen.droppedLines();
    QStringList lines;
    // Lines of the selection that have already been dropped are skipped, and the loop stops at the
    // last line the screen holds.
    for (qint64 abs = std::max(from.line, dropped); abs <= to.line; ++abs) {
        const int index = int(abs - dropped);
        if (index >= m_screen.lineCount())
            break;
        const QString text = m_screen.line(index);
        const int c0 = abs == from.line ? std::min<int>(from.column, text.size()) : 0;
        const int c1 = abs == to.line ? std::min<int>(to.column, text.size()) : int(text.size());
        lines.append(text.mid(c0, c1 - c0));
    }
    // Selected lines are joined with LF alone.
    return lines.join(u'\n');
}

void ScreenView::copy() {
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void ScreenView::paste() {
    const QString text = QApplication::clipboard()->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone CR and a lone LF each also become a single 13.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // CR LF is one Enter
        emit keyPressed(c == u'\n' ? 13 : c.unicode());
    }
}

void ScreenView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &ScreenView::copy);
    copyAction->setEnabled(hasSelection());
    QAction* pasteAction = menu.addAction(tr("&Paste"), this, &ScreenView::paste);
    pasteAction->setEnabled(!QApplication::clipboard()->text().isEmpty());
    menu.exec(event->globalPos());
}

void ScreenView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(); // the cursor shows only with the focus
}

void ScreenView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool ScreenView::focusNextPrevChild(bool) {
    return false;
} // Tab is a key for the line

void ScreenView::keyPressEvent(QKeyEvent* event) {
    int code = -1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = 13;
        break;
    case Qt::Key_Backspace:
        code = 8;
        break;
    case Qt::Key_Tab:
        code = 9;
        break;
    case Qt::Key_Escape:
        code = 27;
        break;
    default:
        if ((event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_At &&
            event->key() <= Qt::Key_Underscore)
            code = event->key() - Qt::Key_At; // Ctrl+C is ETX
        else if (!event->text().isEmpty())
            code = event->text().at(0).unicode();
        break;
    }
    if (code < 0) {
        // Keys with no code, such as the arrows and page keys, go to the scroll area.
        QAbstractScrollArea::keyPressEvent(event); // arrows, page keys scroll
        return;
    }
    emit keyPressed(code);
}
