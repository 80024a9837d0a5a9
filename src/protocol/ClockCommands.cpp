/*
 * Builds each clock command from a prefix, the formatted value and a CR. For the time,
 * milliseconds are dropped before one second is added: 23:59:59.700 becomes 00 00 00, while the
 * date is formatted on its own.
 */
#include "ClockCommands.h"

#include "DateTimePattern.h"
#include "ZorvCommands.h"

QString ClockCommands::setDate(const QDate& today) {
    return ZorvProtocol::SetDatePrefix +
           DateTimePattern::format(today, QStringLiteral("mm dd yyyy")) + QChar(ZorvProtocol::CR);
}

QString ClockCommands::setTime(const QDateTime& now) {
    const QDateTime whole = now.addMSecs(-now.time().msec());
    return ZorvProtocol::SetTimePrefix +
           DateTimePattern::format(whole.addSecs(1).time(), QStringLiteral("hh mm ss")) +
           QChar(ZorvProtocol::CR);
}
