/*
 * Updates the server state and produces line events from one COM-PORT-OPTION answer. A speed
 * answer records the speed, a modem report replaces the signal set and yields the changes, and a
 * line-state report yields fault events. While the line is opening, nothing is emitted.
 */
#include "ServerReports.h"

#include "ComPortOption.h"
#include "Line.h"
#include "LineFaults.h"

#include <array>
#include <optional>
#include <utility>

QList<LineEvent> ServerReports::take(QByteArrayView payload, bool open) {
    // A payload that does not decode yields no events and leaves the state unchanged.
    const std::optional<ComPortOption::Answer> a = ComPortOption::decode(payload);
    if (!a)
        return {};
    switch (a->command) {
    case ComPortOption::Command::SetBaudRate:
        m_speed = a->value;
        return {};
    case ComPortOption::Command::NotifyModemState: {
        int now = 0;
        // Maps the server's four modem bits onto Line flags; any other bits are dropped.
        const std::array<std::pair<int, int>, 4> lines{{{ComPortOption::Cts, Line::Cts},
                                                        {ComPortOption::Dsr, Line::Dsr},
                                                        {ComPortOption::Cd, Line::Cd},
                                                        {ComPortOption::Ri, Line::Ri}}};
        for (const auto& [bit, flag] : lines)
            if (a->value & bit)
                now |= flag;
        const int before = std::exchange(m_signals, now);
        // A previous value of -1 means there was no earlier report, so the first report only
        // records the state.
        if (before < 0 || !open)
            return {};
        return LineFaults::signalEvents(before, now);
    }
    case ComPortOption::Command::NotifyLineState:
        return open ? ComPortOption::faultEvents(quint8(a->value)) : QList<LineEvent>{};
    default:
        return {}; // the echo of a setting, the signature, flow-control pauses
    }
}
