#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <optional>

// The texts of the deployment dialog's boxes and of the lines that configure the instrument.
class DeploymentText {
public:
    // What the boxes show: "mm/dd/yy", "hh:mm:00" (the start time's seconds are not shown),
    // "hh:mm:ss", a plain decimal integer. An unset date or time shows as an empty box.
    static QString dateBox(const QDate& date);
    static QString startTimeBox(const QTime& time);
    static QString intervalBox(const QTime& interval);
    static QString serialBox(qint32 serial);

    // Reading the boxes back; nothing when the text is not of the expected kind.
    // Dates: m/d/yy or m/d/yyyy ("/", "-" or "." between the fields, the same one twice);
    // a two-digit year is 2000 to 2099.
    static std::optional<QDate> readDate(const QString& text);
    // Times of day: h:mm or h:mm:ss on a 24-hour clock, or with AM/PM after it.
    static std::optional<QTime> readTime(const QString& text);
    // A decimal number, rounded to the nearest integer (a half to the even one), that fits
    // in 32 bits.
    static std::optional<qint32> readSerial(const QString& text);

    // The configuration lines, each ending with a carriage return.
    static QString startDateLine(const QDate& date);    // "SD= mm dd yy"
    static QString startTimeLine(const QTime& time);    // "ST= hh mm ss"
    static QString intervalLine(const QTime& interval); // "LOGINT= hh mm ss"
    static QString serialLine(qint32 serial);           // "NEPH.SN= n"
};
