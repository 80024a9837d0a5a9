/*
 * Reads CPU seconds and voluntary context switches from getrusage for this process or from a
 * reaped child's rusage, and CPU seconds of any running process from its /proc stat line.
 */
#include "CpuTime.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <sys/resource.h>
#include <unistd.h>

double CpuTime::of(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double CpuTime::self() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return of(u);
}

qint64 CpuTime::wakeUps(const rusage& u) {
    return u.ru_nvcsw;
}

qint64 CpuTime::selfWakeUps() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return wakeUps(u);
}

double CpuTime::ofProcess(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The name in parentheses may hold blanks: the fields are counted after it.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong(); // utime, stime
    // Ticks over _SC_CLK_TCK give seconds: at 100 ticks a second, 250 ticks are 2.5 s.
    return double(ticks) / double(::sysconf(_SC_CLK_TCK));
}
