#pragma once

#include <QtGlobal>

struct rusage;

// CPU time (user + system, seconds) and wake-ups of this process, of a reaped child, or of
// another running process.
class CpuTime {
public:
    static double self();
    static double of(const rusage& usage);
    // From /proc, in clock ticks (10 ms): for a process that is not our child to reap.
    static double ofProcess(qint64 pid);
    // Times the process went to sleep waiting for something (voluntary context switches):
    // each is a wake-up, whatever the work it found.
    static qint64 selfWakeUps();
    static qint64 wakeUps(const rusage& usage);
};
