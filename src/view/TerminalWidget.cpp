/*
 * Builds the terminal area: the engine's screen in a ScreenView that fills a margin-free column,
 * with engine signals driving its repaint, its scroll to the end, focus and the beep, and its keys
 * passed on as keyTyped.
 */
#include "TerminalWidget.h"

#include "ScreenView.h"
#include "TerminalEngine.h"
#include "TransferProgress.h"
#include "XmodemTransfer.h"

#include <QApplication>
#include <QVBoxLayout>

TerminalWidget::TerminalWidget(TerminalEngine& engine, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("terminal"));
    auto* view = new ScreenView(engine.screen(), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    // Focus given to this widget, as on focusRequested, passes to the view that takes the keys.
    setFocusProxy(view);
    connect(view, &ScreenView::keyPressed, this, &TerminalWidget::keyTyped);
    connect(&engine, &TerminalEngine::screenChanged, view, &ScreenView::refresh);
    connect(&engine, &TerminalEngine::endRequested, view, &ScreenView::scrollToEnd);
    connect(&engine, &TerminalEngine::focusRequested, this, [this] { setFocus(); });
    connect(&engine, &TerminalEngine::bell, this, [] { QApplication::beep(); });
    connect(&engine, &TerminalEngine::receiveStarted, this,
            [this, column](XmodemTransfer* transfer) {
                if (!m_progress) { // below the screen, from the first receive on
                    m_progress = new TransferProgress(this);
                    column->addWidget(m_progress);
                }
                // Later receives reuse the one row, and follow switches it to the new transfer.
                m_progress->follow(transfer);
            });
}
