/*
 * Formats dates and times by scanning the pattern left to right and replacing each token with its
 * two- or four-digit value. The longer "yyyy" is tried before "yy". The one piece of state,
 * afterHour, makes "mm" mean the month until an "hh" has been output, and minutes after it. The
 * date-only and time-only overloads fill in the missing half with filler values and use the same
 * scanner.
 */
#include "DateTimePattern.h"

namespace {
QString two(int v) {
    // Zero-padded to two digits, e.g. 7 gives "07".
    return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0'));
}
} // namespace

QString DateTimePattern::format(const QDateTime& when, const QString& pattern) {
    const QDate d = when.date();
    const QTime t = when.time();
    QString out;
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        const QStringView rest = QStringView(pattern).mid(i);
        if (rest.startsWith(u"yyyy")) {
            out += QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'));
            i += 4;
        } else if (rest.startsWith(u"yy")) {
            // For example, 2024 gives "24".
            out += two(d.year() % 100);
            i += 2;
        } else if (rest.startsWith(u"dd")) {
            out += two(d.day());
            i += 2;
        } else if (rest.startsWith(u"hh")) {
            out += two(t.hour());
            afterHour = true;
            i += 2;
        } else if (rest.startsWith(u"mm")) {
            // For example, "dd/mm/yy hh:mm" on 5 March 2024 at 14:09 gives "05/03/24 14:09": the
            // first mm is the month, the second the minute.
            out += two(afterHour ? t.minute() : d.month());
            i += 2;
        } else if (rest.startsWith(u"nn")) {
            out += two(t.minute());
            i += 2;
        } else if (rest.startsWith(u"ss")) {
            out += two(t.second());
            i += 2;
        } else {
            // Any unmatched character, including a lone "y" or "m", is copied as it is.
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

QString DateTimePattern::format(const QDate& date, const QString& pattern) {
    return format(QDateTime(date, QTime(0, 0)), pattern);
}

QString DateTimePattern::format(const QTime& time, const QString& pattern) {
    // The date is filler; only the time fields matter to a time pattern.
    return format(QDateTime(QDate(2000, 1, 1), time), pattern);
}
