#pragma once

// What a line reports besides its data, by the code each event has always had: below 1000
// modem-signal changes, 1001 and up faults. Only what a line really detects is here: the system's
// fault counters and status lines (LineFaults) or a device server's reports (ComPortOption).
// Line::lineEvent carries them, and LineEventHandler says what each means to the user.
enum class LineEvent : int {
    CtsChange = 3,
    DsrChange = 4,
    CdChange = 5,
    Ring = 6,
    Break = 1001,
    FramingError = 1004,
    OverrunError = 1006,
    ReceiveOverflow = 1008,
    ParityError = 1009,
};
