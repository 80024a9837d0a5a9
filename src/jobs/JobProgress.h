#pragma once

#include <QString>
#include <QtGlobal>

// The texts of a job's progress on standard error: a bar that a terminal redraws in place,
// and a plain line for a log or a pipe. Unknown figures are left out.
class JobProgress {
public:
    struct Figures {
        qint64 bytes = 0;
        qint64 total = -1;  // announced; -1 when not known
        qint64 blocks = -1; // XMODEM blocks; -1 when the job has none
        qint64 elapsedMs = 0;
    };

    // "[#########---------------]  35%  91136 of 262144 bytes  89 blocks  11.3 kB/s  0:15 left"
    static QString bar(const Figures& f);
    // "91136 of 262144 bytes (35%), 89 blocks, 11.3 kB/s, 0:15 left"
    static QString line(const Figures& f);
    // "0:15", "12:03", "1:02:03"
    static QString duration(qint64 seconds);

private:
    static int percent(const Figures& f);
    static double bytesPerSecond(const Figures& f); // 0 while too early to say
    static QString rate(const Figures& f);
    static QString left(const Figures& f);
};
