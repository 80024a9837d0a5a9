/*
 * Formats deployment values for the dialog's boxes and for the configuration lines, and reads box
 * texts back, giving nothing when a text does not match its pattern. Each reader matches a regular
 * expression first and then checks the value, so a well-formed but impossible text is refused too.
 */
#include "DeploymentText.h"

#include "DateTimePattern.h"
#include "TextNumber.h"
#include "ZorvCommands.h"

#include <QLocale>
#include <QRegularExpression>

QString DeploymentText::dateBox(const QDate& date) {
    return date.isValid() ? DateTimePattern::format(date, QStringLiteral("mm/dd/yy")) : QString();
}

QString DeploymentText::startTimeBox(const QTime& time) {
    return time.isValid() ? DateTimePattern::format(time, QStringLiteral("hh:mm:00")) : QString();
}

QString DeploymentText::intervalBox(const QTime& interval) {
    return interval.isValid() ? DateTimePattern::format(interval, QStringLiteral("hh:mm:ss"))
                              : QString();
}

QString DeploymentText::serialBox(qint32 serial) {
    return QString::number(serial);
}

std::optional<QDate> DeploymentText::readDate(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(\d{1,2})([/.-])(\d{1,2})\2(\d{4}|\d{2})\s*$)"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(4).toInt();
    if (m.captured(4).size() == 2)
        year += 2000;
    // The month comes first; QDate rejects impossible days such as 2/30/24.
    const QDate date(year, m.captured(1).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> DeploymentText::readTime(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*([AaPp][Mm]?)?\s*$)"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const QString half = m.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 AM gives hour 0, 12 PM gives 12, 1 PM gives 13; an hour of 0 or 13 with a suffix was
        // already refused above.
        hour = hour % 12 + (half.startsWith(u'P') ? 12 : 0);
    }
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    // Catches minutes or seconds of 60 or more, which the pattern lets through.
    if (!QTime::isValid(hour, minute, second))
        return std::nullopt;
    return QTime(hour, minute, second);
}

std::optional<qint32> DeploymentText::readSerial(const QString& text) {
    // Plain or scientific decimals, such as "1.5e3" for 1500; thousands separators are refused.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The C locale reads '.' as the decimal point whatever the user's locale.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return TextNumber::roundToInt32(value);
}

QString DeploymentText::startDateLine(const QDate& date) {
    // The start date goes out with a two-digit year, as the box shows it.
    return ZorvProtocol::StartDatePrefix +
           DateTimePattern::format(date, QStringLiteral("mm dd yy")) + ZorvProtocol::CR;
}

QString DeploymentText::startTimeLine(const QTime& time) {
    return ZorvProtocol::StartTimePrefix +
           DateTimePattern::format(time, QStringLiteral("hh mm ss")) + ZorvProtocol::CR;
}

QString DeploymentText::intervalLine(const QTime& interval) {
    return ZorvProtocol::IntervalPrefix +
           DateTimePattern::format(interval, QStringLiteral("hh mm ss")) + ZorvProtocol::CR;
}

QString DeploymentText::serialLine(qint32 serial) {
    return ZorvProtocol::SerialPrefix + QString::number(serial) + ZorvProtocol::CR;
}
