#include "TransferProgress.h"

#include "XmodemTransfer.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSizePolicy>
#include <QStringList>
#include <QVBoxLayout>

QString TransferProgress::figuresText(const TransferFigures& f, int retries) {
    const QLocale locale;
    QStringList parts;
    const int percent = f.percent();
    parts << (percent >= 0 ? tr("%1 of %2 bytes (%3%)")
                                 .arg(locale.toString(f.shownBytes()), locale.toString(f.total))
                                 .arg(percent)
                           : tr("%1 bytes").arg(locale.toString(f.bytes)));
    parts << tr("%1 blocks").arg(f.blocks);
    const QString rate = f.rateText(locale);
    if (!rate.isEmpty())
        parts << rate;
    // The time left once a size and a rate tell it; until then, and without a size, the time
    // taken so far.
    const QString left = f.leftText();
    parts << (left.isEmpty() ? f.elapsedText() : left);
    parts << tr("%1 retries").arg(retries);
    return parts.join(QStringLiteral("   "));
}

TransferProgress::TransferProgress(QWidget* parent)
    : QFrame(parent), m_title(new QLabel(this)), m_figures(new QLabel(this)),
      m_cancel(new QPushButton(tr("Cancel"), this)) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The figures have a line of their own, as wide as the row: new figures repaint the label
    // and never change the row's size, and a narrow window cuts off their end (the retries)
    // rather than widening the terminal. The title shows the target, whatever its length.
    m_figures->setText(figuresText({}, 0));
    m_figures->setFixedHeight(m_figures->sizeHint().height());
    m_figures->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_figures->clear();
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(m_cancel);
    auto* column = new QVBoxLayout(this);
    // Low, so that it takes little of the terminal and stays clear of the panel above it.
    column->setContentsMargins(6, 3, 6, 3);
    column->setSpacing(2);
    column->addLayout(top);
    column->addWidget(m_figures);
    m_refresh.setInterval(1000); // as often as the elapsed seconds change; never per block
    connect(&m_refresh, &QTimer::timeout, this, &TransferProgress::refresh);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_transfer)
            return;
        m_cancel->setEnabled(false);
        m_cancel->setText(tr("Cancelling..."));
        m_transfer->cancel();
    });
    hide();
}

void TransferProgress::follow(XmodemTransfer* transfer) {
    m_transfer = transfer;
    if (!transfer) {
        m_refresh.stop();
        hide();
        return;
    }
    m_title->setText(
        tr("Receiving %1 by XMODEM-1K").arg(QDir::toNativeSeparators(transfer->target())));
    m_title->setToolTip(m_title->text()); // where a narrow window cuts it off
    m_cancel->setEnabled(true);
    m_cancel->setText(tr("Cancel"));
    connect(transfer, &XmodemTransfer::finished, this, [this] {
        refresh(); // the figures end with the totals, wherever the last refresh fell
        follow(nullptr);
    });
    refresh();
    m_refresh.start();
    show();
    raise();
}

QString TransferProgress::figures() const {
    return m_figures->text();
}

void TransferProgress::refresh() {
    if (!m_transfer)
        return;
    const XmodemReceiver::Progress p = m_transfer->progress();
    const QString figures = figuresText(
        {p.bytes, m_transfer->announcedBytes(), p.blocks, m_transfer->elapsedMs()}, p.retries);
    if (figures != m_figures->text())
        m_figures->setText(figures);
}
