#pragma once

#include <QString>

// A job from the command line that runs without a window: what to do, on which file, and how
// the questions the window would ask are settled.
struct JobRequest {
    enum class Kind { None, Download, Send, Dump };
    // How long the instrument may stay silent while a job waits for it.
    static constexpr int AnswerTimeoutSeconds = 10;

    Kind kind = Kind::None;
    QString file;           // the download's or the dump's FILE, the command LIST of --send
    bool quiet = false;     // no progress, only a failure
    bool force = false;     // an existing FILE is replaced
    bool findSpeed = false; // --line auto: the job finds the instrument's console speed
};
