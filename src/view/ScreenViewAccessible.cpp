/*
 * Exposes a ScreenView to accessibility tools as a terminal whose value and text interface both
 * give the view's whole text, read afresh on each query. install registers, once, the factory that
 * builds it, and no selection is ever reported.
 */
#include "ScreenViewAccessible.h"

#include "ScreenView.h"

namespace {
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("ScreenView") && object && object->isWidgetType())
        return new ScreenViewAccessible(static_cast<ScreenView*>(object));
    return nullptr;
}
} // namespace

ScreenViewAccessible::ScreenViewAccessible(ScreenView* view)
    : QAccessibleWidget(view, QAccessible::Terminal) {}

void ScreenViewAccessible::install() {
    // A function-local static runs its initializer once, so repeated calls register the factory
    // only the first time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString ScreenViewAccessible::screenText() const {
    return static_cast<const ScreenView*>(widget())->text();
}

QString ScreenViewAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return screenText();
    return QAccessibleWidget::text(t);
}

void* ScreenViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void ScreenViewAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
}

int ScreenViewAccessible::selectionCount() const {
    return 0;
}

int ScreenViewAccessible::cursorPosition() const {
    return characterCount(); // the newest text is at the end
}

QString ScreenViewAccessible::text(int startOffset, int endOffset) const {
    const QString all = screenText();
    // A negative or too large end means the end of the text, and the start is clamped to 0 through
    // that end: with 10 characters, text(3, -1) gives characters 3 to 9, and text(12, 20) gives
    // nothing.
    if (endOffset < 0 || endOffset > all.size())
        endOffset = int(all.size());
    startOffset = std::clamp(startOffset, 0, endOffset);
    return all.mid(startOffset, endOffset - startOffset);
}

int ScreenViewAccessible::characterCount() const {
    return int(screenText().size());
}

QString ScreenViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}
