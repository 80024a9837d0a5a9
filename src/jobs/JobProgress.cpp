#include "JobProgress.h"

#include <QStringList>
#include <cmath>

namespace {
constexpr int BarWidth = 24;
constexpr qint64 EarliestRateMs = 500; // before this a rate says nothing
} // namespace

int JobProgress::percent(const Figures& f) {
    if (f.total <= 0)
        return -1;
    return int(qMin<qint64>(100, f.bytes * 100 / f.total)); // padding may bring more
}

double JobProgress::bytesPerSecond(const Figures& f) {
    if (f.elapsedMs < EarliestRateMs || f.bytes <= 0)
        return 0;
    return double(f.bytes) * 1000.0 / double(f.elapsedMs);
}

QString JobProgress::rate(const Figures& f) {
    const double r = bytesPerSecond(f);
    return r > 0 ? QStringLiteral("%1 kB/s").arg(r / 1000.0, 0, 'f', 1) : QString();
}

QString JobProgress::left(const Figures& f) {
    const double r = bytesPerSecond(f);
    if (f.total <= 0 || r <= 0)
        return QString();
    const qint64 toCome = qMax<qint64>(0, f.total - f.bytes);
    return duration(qint64(std::ceil(double(toCome) / r))) + QStringLiteral(" left");
}

QString JobProgress::duration(qint64 seconds) {
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString mmss = QStringLiteral("%1:%2")
                             .arg(h > 0 ? m : seconds / 60, h > 0 ? 2 : 1, 10, QLatin1Char('0'))
                             .arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QStringLiteral("%1:%2").arg(h).arg(mmss) : mmss;
}

QString JobProgress::bar(const Figures& f) {
    QStringList parts;
    const int p = percent(f);
    if (p >= 0) {
        const int filled = p * BarWidth / 100;
        parts << QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
                     QString(BarWidth - filled, QLatin1Char('-')) + QLatin1Char(']')
              << QStringLiteral("%1%").arg(p, 3);
        parts << QStringLiteral("%1 of %2 bytes").arg(f.bytes).arg(f.total);
    } else {
        parts << QStringLiteral("%1 bytes").arg(f.bytes);
    }
    if (f.blocks >= 0)
        parts << QStringLiteral("%1 blocks").arg(f.blocks);
    for (const QString& s : {rate(f), left(f)})
        if (!s.isEmpty())
            parts << s;
    return parts.join(QStringLiteral("  "));
}

QString JobProgress::line(const Figures& f) {
    const int p = percent(f);
    QString text = p >= 0 ? QStringLiteral("%1 of %2 bytes (%3%)").arg(f.bytes).arg(f.total).arg(p)
                          : QStringLiteral("%1 bytes").arg(f.bytes);
    if (f.blocks >= 0)
        text += QStringLiteral(", %1 blocks").arg(f.blocks);
    for (const QString& s : {rate(f), left(f)})
        if (!s.isEmpty())
            text += QStringLiteral(", ") + s;
    return text;
}
