#pragma once

// What a line reports besides its data, by the code each event has always had: 1 to 8 are
// notifications, 1001 and up faults. Line::lineError carries them, LineFaults finds those the
// system counts, and LineEventHandler says what each means to the user.
enum class LineEvent : int {
    SendThreshold = 1,    // the output buffer ran low
    ReceiveThreshold = 2, // input is waiting
    CtsChange = 3,
    DsrChange = 4,
    CdChange = 5,
    Ring = 6,
    EndOfFile = 7,
    Prompt = 8, // a watched prompt: the prompt responder runs for the last one found
    Break = 1001,
    CtsTimeout = 1002,
    DsrTimeout = 1003,
    FramingError = 1004,
    OverrunError = 1006,
    CdTimeout = 1007,
    ReceiveOverflow = 1008,
    ParityError = 1009,
    TransmitFull = 1010,
    DcbError = 1011,
};
