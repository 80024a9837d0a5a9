// How close to each whole second the clock box of the session window changes, and how
// often its timer wakes the program: the window shown, the line closed, for N seconds.
#include "Clock.h"
#include "QtPrompter.h"
#include "Session.h"
#include "SessionWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QElapsedTimer started;
    started.start();
    QtPrompter prompter;
    SystemClock clock;
    Session session(prompter, clock);
    SessionWindow window(session);
    window.load();
    window.show();
    const qint64 shownMs = started.elapsed();

    QList<int> lateMs; // after the turn of the second, when the text changed
    int ticks = 0;
    QObject::connect(&window.clockTimer(), &QTimer::timeout, [&] {
        ++ticks;
        lateMs << QTime::currentTime().msec();
    });
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();

    std::sort(lateMs.begin(), lateMs.end());
    const int n = int(lateMs.size());
    std::printf("window shown after %lld ms (in process)\n", shownMs);
    std::printf("clock ticks: %d in %d s; text changes after the turn of the second: "
                "median %d ms, max %d ms\n",
                ticks, seconds, n ? lateMs[n / 2] : -1, n ? lateMs.last() : -1);
    return 0;
}
