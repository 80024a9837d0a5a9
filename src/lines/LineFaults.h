#pragma once

#include "LineEvent.h"

#include <QList>

// What the system's counters and status lines of a serial port mean as line events: from two
// readings, the events that happened between them.
class LineFaults {
public:
    // The kernel's counts of what went wrong on receive.
    struct Counts {
        int frame = 0;
        int overrun = 0;
        int parity = 0;
        int breaks = 0;
        int bufferOverrun = 0;
        bool operator==(const Counts&) const = default;
    };

    // One event for each count that changed, in the order of Counts.
    static QList<LineEvent> faultEvents(const Counts& before, const Counts& after);
    // One event for each modem status line (Line::ModemSignal bits) that changed: CTS, DSR,
    // CD, RI in that order.
    static QList<LineEvent> signalEvents(int before, int after);
};
