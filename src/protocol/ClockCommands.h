#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The commands that set the instrument's clock from the PC's, each ending with a carriage
// return.
class ClockCommands {
public:
    // "DATE= mm dd yyyy": the PC's date.
    static QString setDate(const QDate& today);
    // "TIME= hh mm ss": the PC's time to the whole second, one second ahead, for the moment
    // the command has reached the instrument. Just before midnight it gives 00 00 00.
    static QString setTime(const QDateTime& now);
};
