#pragma once

#include <QAbstractScrollArea>
#include <QTimer>

class Screen;

// Shows a Screen. Repaints are grouped by a short timer, never made per byte; the view
// follows the end only when it was already there, and a selection stays on its text while
// lines scroll away. Typed keys and pasted text leave as key codes through keyPressed.
class ScreenView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ScreenView(const Screen& screen, QWidget* parent = nullptr);

    // The model changed; the view catches up shortly.
    void refresh();
    // Shows the end of the text at once.
    void scrollToEnd();
    QString selectedText() const;
    QString text() const; // the whole terminal text, lines joined with CR LF
    void copy();
    void paste();

signals:
    void keyPressed(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Place {
        qint64 line = 0; // counted from the first line ever received
        int column = 0;
        auto operator<=>(const Place&) const = default;
    };

    void sync();
    void updateScrollRange();
    int visibleLines() const;
    int lineHeight() const;
    Place placeAt(const QPoint& pos) const;
    bool hasSelection() const { return m_anchor != m_cursor; }

    const Screen& m_screen;
    QTimer m_repaint;
    quint64 m_shownRevision = 0;
    qint64 m_shownDropped = 0;
    Place m_anchor;
    Place m_cursor;
};
