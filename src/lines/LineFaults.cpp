/*
 * Turns two readings of a serial port's kernel fault counts, or of its modem status bits, into the
 * events between them, each at most once however far a count moved.
 */
#include "LineFaults.h"

#include "Line.h"

#include <utility>

QList<LineEvent> LineFaults::faultEvents(const Counts& before, const Counts& after) {
    const std::pair<int Counts::*, LineEvent> kinds[] = {
        {&Counts::frame, LineEvent::FramingError},
        {&Counts::overrun, LineEvent::OverrunError},
        {&Counts::parity, LineEvent::ParityError},
        {&Counts::breaks, LineEvent::Break},
        {&Counts::bufferOverrun, LineEvent::ReceiveOverflow},
    };
    QList<LineEvent> events;
    for (const auto& [count, event] : kinds)
        if (before.*count != after.*count)
            events << event;
    return events;
}

QList<LineEvent> LineFaults::signalEvents(int before, int after) {
    const std::pair<int, LineEvent> lines[] = {
        {Line::Cts, LineEvent::CtsChange},
        {Line::Dsr, LineEvent::DsrChange},
        {Line::Cd, LineEvent::CdChange},
        {Line::Ri, LineEvent::Ring},
    };
    QList<LineEvent> events;
    // XOR keeps only the bits that differ, so a line that drops counts as much as one that rises:
    // before Cts|Cd (5), after Cd (4) gives 1, one CtsChange.
    for (const auto& [bit, event] : lines)
        if ((before ^ after) & bit)
            events << event;
    return events;
}
