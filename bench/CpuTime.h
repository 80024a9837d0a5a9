#pragma once

#include <QtGlobal>

struct rusage;

// CPU time (user + system, seconds) of this process, of a reaped child, or of another
// running process.
class CpuTime {
public:
    static double self();
    static double of(const rusage& usage);
    // From /proc, in clock ticks (10 ms): for a process that is not our child to reap.
    static double ofProcess(qint64 pid);
};
