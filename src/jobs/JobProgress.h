#pragma once

#include "TransferFigures.h"

#include <QString>

// The texts of a job's progress on standard error: a bar that a terminal redraws in place,
// and a plain line for a log or a pipe. Unknown figures are left out.
class JobProgress {
public:
    using Figures = TransferFigures;

    // "[#########---------------]  35%  91136 of 262144 bytes  89 blocks  11.3 kB/s  0:15 left"
    static QString bar(const Figures& f);
    // "91136 of 262144 bytes (35%), 89 blocks, 11.3 kB/s, 0:15 left"
    static QString line(const Figures& f);
};
