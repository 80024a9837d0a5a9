#pragma once

#include <QAccessibleWidget>

class ScreenView;

// Lets a screen reader read the terminal: the view paints its text itself, so without this
// the platform's accessibility sees an empty area.
class ScreenViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ScreenViewAccessible(ScreenView* view);

    // Registers the interface for every ScreenView; once is enough.
    static void install();

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface: the whole terminal text, lines joined with CR LF.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QString screenText() const;
};
