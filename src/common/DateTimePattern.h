#pragma once

#include <QDateTime>
#include <QString>

// Formats with the program's patterns: "yyyy", "yy", "dd", "mm" (month, or minutes once
// "hh" has appeared), "nn" (minutes), "hh" (24-hour), "ss"; every other character stands
// for itself.
class DateTimePattern {
public:
    static QString format(const QDateTime& when, const QString& pattern);
    static QString format(const QDate& date, const QString& pattern);
    static QString format(const QTime& time, const QString& pattern);
};
