// What asking the process table who holds a device costs: the scan that every open of the
// line makes before it touches the device. Prints the median and slowest of N scans of a
// pseudo-terminal, with the number of processes and open descriptors looked through.
#include "DeviceHolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("posix_openpt");
        return 1;
    }
    const QString device = QString::fromLocal8Bit(::ptsname(master));
    int processes = 0, descriptors = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        pid.toLongLong(&ok);
        if (!ok)
            continue;
        ++processes;
        descriptors += int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                               .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                               .size());
    }
    QList<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const QList<DeviceHolder> holders = DeviceHolders::of(device);
        ms.append(double(t.nsecsElapsed()) / 1e6);
        if (!holders.isEmpty())
            std::printf("unexpected holder: %s\n", qPrintable(holders.first().program));
    }
    std::sort(ms.begin(), ms.end());
    std::printf("holder scan of %s: %d processes, %d descriptors; %d scans: median %.2f ms, "
                "slowest %.2f ms\n",
                qPrintable(device), processes, descriptors, rounds, ms.at(ms.size() / 2),
                ms.last());
    ::close(master);
    return 0;
}
