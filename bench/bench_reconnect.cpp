// A USB adapter pulled out and plugged in again, played by zorv-sim --link: how long the
// session takes from the device's return to the open line (median and slowest of N unplugs),
// and what waiting for it costs: CPU and wake-ups of this process over a quiet stretch.
#include "CpuTime.h"
#include "LiveSession.h"
#include "SimFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
// Runs the event loop, asleep between events, until done() or the time is up. The moments
// measured come from the session's own signal, so looking every 10 ms loses nothing.
bool waitFor(const std::function<bool()>& done, int ms) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The event loop alone for a while: what the waiting session costs, nothing of ours.
void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    SimFixture sim({}, SimFixture::Device::Link);
    if (!sim.start()) {
        std::fprintf(stderr, "bench_reconnect: %s\n", qPrintable(sim.error()));
        return 1;
    }
    LiveSession s;
    s.open();
    if (!s.terminal.isOpen()) {
        std::fprintf(stderr, "bench_reconnect: cannot connect: %s\n",
                     qPrintable(s.prompter.texts().join(' ')));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    qint64 openedAt = 0;
    QObject::connect(&s.terminal, &TerminalEngine::connectionChanged, &s.terminal, [&](bool open) {
        if (open)
            openedAt = clock.nsecsElapsed();
    });
    QList<double> ms;
    double idleCpu = 0, idleWakeUps = 0;
    for (int i = 0; i < rounds; ++i) {
        sim.unplug();
        if (!waitFor([&] { return s.session.reconnection().waiting(); }, 5000)) {
            std::fprintf(stderr, "bench_reconnect: the loss was not noticed\n");
            return 1;
        }
        if (i == 0) { // the quiet stretch: waiting, the device away
            idleFor(500);
            const double cpu0 = CpuTime::self();
            const qint64 wake0 = CpuTime::selfWakeUps();
            QElapsedTimer idle;
            idle.start();
            idleFor(idleSeconds * 1000);
            const double wall = double(idle.nsecsElapsed()) / 1e9;
            idleCpu = 100.0 * (CpuTime::self() - cpu0) / wall;
            idleWakeUps = double(CpuTime::selfWakeUps() - wake0) / wall;
        } else {
            idleFor(300);
        }
        openedAt = 0;
        const qint64 plugged = clock.nsecsElapsed();
        sim.plugIn(); // the link is made again within a millisecond or so of this
        if (!waitFor([&] { return openedAt != 0; }, 10000)) {
            std::fprintf(stderr, "bench_reconnect: the line did not open again\n");
            return 1;
        }
        ms.append(double(openedAt - plugged) / 1e6);
        waitFor([&] { return !s.terminal.pausing(); }, 2000); // the connect sequence is out
        idleFor(200);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("reconnect_return_to_open_ms_median %.1f\n", ms[ms.size() / 2]);
    std::printf("reconnect_return_to_open_ms_slowest %.1f\n", ms.last());
    std::printf("reconnect_rounds %d\n", int(ms.size()));
    std::printf("reconnect_waiting_cpu_percent %.3f (over %d s)\n", idleCpu, idleSeconds);
    std::printf("reconnect_waiting_wakeups_per_s %.1f\n", idleWakeUps);
    return 0;
}
