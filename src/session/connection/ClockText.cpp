#include "ClockText.h"

#include "DateTimePattern.h"

QString ClockText::systemTime(const QTime& time) {
    return DateTimePattern::format(time, QStringLiteral("hh:mm:ss")) + QStringLiteral("  UTC");
}

QString ClockText::connectTime(const QDateTime& start, const QDateTime& now) {
    constexpr qint64 day = 24 * 3600;
    const qint64 secs = ((start.secsTo(now) % day) + day) % day;
    return DateTimePattern::format(QTime(0, 0).addSecs(int(secs)), QStringLiteral("hh:nn:ss")) +
           QLatin1Char(' ');
}

int ClockText::msToNextSecond(const QTime& time) {
    // One millisecond past the turn, so that a timer firing a little early still lands in
    // the new second more often than not; an early one simply re-arms for the remainder.
    return 1000 - time.msec() + 1;
}
