#pragma once

#include <QDateTime>
#include <QString>

// The texts of the two clocks of the session window.
class ClockText {
public:
    // The PC's time of day for the panel's clock box: "hh:mm:ss" and "  UTC". No zone
    // conversion: the PC clock is shown as it is.
    static QString systemTime(const QTime& time);
    // Time elapsed since connecting, as a time of day ("hh:nn:ss" and a blank): the hours
    // start again from 00 after a day.
    static QString connectTime(const QDateTime& start, const QDateTime& now);
    // Milliseconds from `time` to just past the next whole second, so that a timer armed
    // with it changes the clock text right after the second has turned.
    static int msToNextSecond(const QTime& time);
};
