#include "TransferProgress.h"

#include "XmodemTransfer.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString elapsedText(qint64 ms) {
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString figuresText(const XmodemReceiver::Progress& p, qint64 ms) {
    const QLocale locale;
    const double rate = ms > 0 ? double(p.bytes) * 1000.0 / double(ms) : 0.0;
    return TransferProgress::tr("%1 bytes   %2 blocks   %3/s   %4 elapsed   %5 retries")
        .arg(locale.toString(p.bytes))
        .arg(p.blocks)
        .arg(locale.formattedDataSize(qint64(rate)))
        .arg(elapsedText(ms))
        .arg(p.retries);
}

} // namespace

TransferProgress::TransferProgress(QWidget* parent)
    : QFrame(parent), m_title(new QLabel(this)), m_figures(new QLabel(this)),
      m_cancel(new QPushButton(tr("Cancel"), this)) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // Sized once, for figures wider than a download makes: new figures repaint the label and
    // never lay out the window again.
    XmodemReceiver::Progress wide;
    wide.bytes = 99'999'999;
    wide.blocks = 99'999;
    wide.retries = 999;
    m_figures->setText(figuresText(wide, 35'999'000));
    m_figures->setFixedSize(m_figures->sizeHint());
    m_figures->clear();
    auto* text = new QVBoxLayout;
    text->addWidget(m_title);
    text->addWidget(m_figures);
    auto* row = new QHBoxLayout(this);
    row->addLayout(text, 1);
    row->addWidget(m_cancel);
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
    const QString figures = figuresText(m_transfer->progress(), m_transfer->elapsedMs());
    if (figures != m_figures->text())
        m_figures->setText(figures);
}
