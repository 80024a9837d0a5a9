/*
 * Turns one set of transfer figures into text, either a bar for a terminal or a line for a log.
 * Both leave out what the figures cannot tell: there is no percent without a known total, no
 * blocks when the count is below zero, and no rate or time left when their text is empty.
 */
#include "JobProgress.h"

#include <QStringList>

namespace {
constexpr int BarWidth = 24;
} // namespace

QString JobProgress::bar(const Figures& f) {
    QStringList parts;
    const int p = f.percent();
    if (p >= 0) {
        // Integer division rounds the filled part down: 35% of 24 gives 8 '#' and 16 '-'.
        const int filled = p * BarWidth / 100;
        parts << QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
                     QString(BarWidth - filled, QLatin1Char('-')) + QLatin1Char(']')
              << QStringLiteral("%1%").arg(p, 3);
        parts << QStringLiteral("%1 of %2 bytes").arg(f.shownBytes()).arg(f.total);
    } else {
        parts << QStringLiteral("%1 bytes").arg(f.bytes);
    }
    if (f.blocks >= 0)
        parts << QStringLiteral("%1 blocks").arg(f.blocks);
    for (const QString& s : {f.rateText(), f.leftText()})
        if (!s.isEmpty())
            parts << s;
    return parts.join(QStringLiteral("  "));
}

QString JobProgress::line(const Figures& f) {
    const int p = f.percent();
    QString text =
        p >= 0 ? QStringLiteral("%1 of %2 bytes (%3%)").arg(f.shownBytes()).arg(f.total).arg(p)
               : QStringLiteral("%1 bytes").arg(f.bytes);
    if (f.blocks >= 0)
        text += QStringLiteral(", %1 blocks").arg(f.blocks);
    for (const QString& s : {f.rateText(), f.leftText()})
        if (!s.isEmpty())
            text += QStringLiteral(", ") + s;
    return text;
}
