#include "TerminalWidget.h"

#include "ScreenView.h"
#include "TerminalEngine.h"
#include "TransferProgress.h"
#include "XmodemTransfer.h"

#include <QApplication>
#include <QVBoxLayout>

TerminalWidget::TerminalWidget(TerminalEngine& engine, QWidget* parent)
    : QWidget(parent), m_view(new ScreenView(engine.screen(), this)) {
    setObjectName(QStringLiteral("terminal"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    setFocusProxy(m_view);
    connect(m_view, &ScreenView::keyPressed, this, &TerminalWidget::keyTyped);
    connect(&engine, &TerminalEngine::screenChanged, m_view, &ScreenView::refresh);
    connect(&engine, &TerminalEngine::endRequested, m_view, &ScreenView::scrollToEnd);
    connect(&engine, &TerminalEngine::focusRequested, this, [this] { setFocus(); });
    connect(&engine, &TerminalEngine::bell, this, [] { QApplication::beep(); });
    connect(&engine, &TerminalEngine::receiveStarted, this,
            [this, column](XmodemTransfer* transfer) {
                if (!m_progress) { // below the screen, from the first receive on
                    m_progress = new TransferProgress(this);
                    column->addWidget(m_progress);
                }
                m_progress->follow(transfer);
            });
}
