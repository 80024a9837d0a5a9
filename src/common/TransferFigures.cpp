/*
 * Derives percent, rate and time left from the fields of TransferFigures, and the text forms build
 * on these. rateText and leftText both go through bytesPerSecond, so neither shows anything during
 * the first 500 ms.
 */
#include "TransferFigures.h"

#include <cmath>

namespace {
constexpr qint64 EarliestRateMs = 500; // before this a rate says nothing
} // namespace

int TransferFigures::percent() const {
    if (total <= 0)
        return -1;
    // Integer division rounds down, so 1023 of 1024 bytes shows 99, and padding past the total
    // stays at 100.
    return int(qMin<qint64>(100, bytes * 100 / total));
}

double TransferFigures::bytesPerSecond() const {
    if (elapsedMs < EarliestRateMs || bytes <= 0)
        return 0;
    return double(bytes) * 1000.0 / double(elapsedMs);
}

qint64 TransferFigures::secondsLeft() const {
    const double rate = bytesPerSecond();
    if (total <= 0 || rate <= 0)
        return -1;
    const qint64 toCome = qMax<qint64>(0, total - bytes);
    // With 5000 bytes after 1000 ms the rate is 5000 B/s. A 12000 total then leaves 7000 bytes,
    // which gives 1.4, rounded up to 2 seconds.
    return qint64(std::ceil(double(toCome) / rate));
}

QString TransferFigures::rateText(const QLocale& locale) const {
    const double rate = bytesPerSecond();
    return rate > 0 ? locale.toString(rate / 1000.0, 'f', 1) + QStringLiteral(" kB/s") : QString();
}

QString TransferFigures::leftText() const {
    const qint64 s = secondsLeft();
    return s >= 0 ? duration(s) + QStringLiteral(" left") : QString();
}

QString TransferFigures::elapsedText() const {
    return duration(qMax<qint64>(0, elapsedMs) / 1000) + QStringLiteral(" elapsed");
}

QString TransferFigures::duration(qint64 seconds) {
    // 3723 seconds give 1, 2 and 3, shown as "1:02:03". Below an hour the minutes are not padded,
    // so 75 seconds give "1:15".
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString mmss = QStringLiteral("%1:%2")
                             .arg(h > 0 ? m : seconds / 60, h > 0 ? 2 : 1, 10, QLatin1Char('0'))
                             .arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QStringLiteral("%1:%2").arg(h).arg(mmss) : mmss;
}
