#pragma once

#include "FlowControl.h"

#include <QString>
#include <optional>

// A job from the command line that runs without a window: what to do, on which file, and how
// the questions the window would ask are settled.
struct JobRequest {
    enum class Kind { None, Download, Send, Dump };
    // How long the instrument may stay silent while a job waits for it.
    static constexpr int AnswerTimeoutSeconds = 10;
    // How long it may take to become ready (answered, then quiet) however much it sends.
    static constexpr int ReadyTimeoutSeconds = 30;

    Kind kind = Kind::None;
    QString file;       // the download's or the dump's FILE, the command LIST of --send
    bool quiet = false; // no progress, only a failure
    bool force = false; // an existing FILE is replaced
    bool wake = false;  // an instrument found asleep is woken, as the wake window does
    QString line;       // --line: this run's line settings, already checked; empty: not given
    std::optional<FlowControl> flow; // --flow: this run's flow control
    bool findSpeed = false;          // --line auto: the job finds the instrument's console speed
};
