// XMODEM-1K receive speed: a random file sent by lrzsz's `sx -k` over a pseudo-terminal,
// received in turn by the terminal control (real QSerialPort) and by lrzsz's `rx -c`.
//
//   xmodem_bench [--size BYTES] [--rounds N]
//
// Each run is timed from the start of the sender until both the sender has exited and the
// receiver is done. Prints each round, the medians, our median turnaround (bytes that end a
// block in, ACK handed to the port) and, last, xmodem_time_ratio=<ours/lrzsz>.

#include "PortName.h"
#include "SenderPty.h"
#include "TerminalEngine.h"
#include "TimedLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    bool ok = false;
    double seconds = 0;
    std::vector<qint64> turnaroundsNs;
};

bool sameWithPadding(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray got = f.readAll();
    if (got.size() < data.size() || got.left(data.size()) != data)
        return false;
    return std::all_of(got.begin() + data.size(), got.end(), [](char c) { return c == 0x1A; });
}

// Runs the event loop (sleeping while nothing happens) until done() or the timeout.
template <typename Done> bool waitFor(Done done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
    return done();
}

Run runOurs(const QString& source, const QByteArray& data, const QString& target) {
    Run run;
    QFile::remove(target);
    SenderPty pty;
    QString error;
    if (!pty.open(&error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return run;
    }
    TerminalEngine terminal(timedLines(run.turnaroundsNs));
    terminal.switchLineSettings(QStringLiteral("115200,n,8,1"));
    terminal.open(PortName::name(PortName::RunPort), pty.slavePath());
    bool finished = false, ok = false;
    QObject::connect(&terminal, &TerminalEngine::receiveFinished,
                     [&](bool good, const QString& message) {
                         finished = true;
                         ok = good;
                         if (!good)
                             fprintf(stderr, "ours: %s\n", qPrintable(message));
                     });
    terminal.receiveInto(target);
    QElapsedTimer clock;
    clock.start();
    if (!pty.start({"sx", "-k", "-q", source}, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return run;
    }
    const bool ended = waitFor([&] { return finished && !pty.running(); }, 120000);
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.ok = ended && ok && pty.exitCode() == 0 && sameWithPadding(target, data);
    return run;
}

Run runLrzsz(const QString& source, const QByteArray& data, const QString& target,
             const QString& link) {
    Run run;
    QFile::remove(target);
    QFile::remove(link);
    // rx flushes its tty right after its last ACK, so it runs without one, behind socat. It
    // refuses absolute paths (restricted mode), so it gets a name in the current folder.
    QString error;
    const QString command = QStringLiteral("rx -c -q %1").arg(QFileInfo(target).fileName());
    const int devNull = ::open("/dev/null", O_RDWR);
    const pid_t socat =
        SenderPty::spawnOn(devNull,
                           {"socat", QStringLiteral("pty,raw,echo=0,link=%1").arg(link),
                            QStringLiteral("EXEC:%1").arg(command)},
                           {}, &error);
    ::close(devNull);
    if (socat <= 0) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return run;
    }
    int fd = -1;
    waitFor(
        [&] {
            fd = ::open(link.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
            return fd >= 0;
        },
        10000);
    if (fd < 0) {
        fprintf(stderr, "socat made no pseudo-terminal\n");
        ::kill(socat, SIGKILL);
        waitpid(socat, nullptr, 0);
        return run;
    }
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, B115200);
    tcsetattr(fd, TCSANOW, &t);

    QElapsedTimer clock;
    clock.start();
    const pid_t sx = SenderPty::spawnOn(fd, {"sx", "-k", "-q", source}, {}, &error);
    // Nothing here needs the event loop: block until both have ended.
    int sxStatus = -1, socatStatus = -1;
    const bool sxDone = sx > 0 && waitpid(sx, &sxStatus, 0) == sx;
    const bool socatDone = waitpid(socat, &socatStatus, 0) == socat;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    ::close(fd);
    run.ok = sxDone && socatDone && WIFEXITED(sxStatus) && WEXITSTATUS(sxStatus) == 0 &&
             sameWithPadding(target, data);
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qint64 size = 4 << 20;
    int rounds = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--size")
            size = args[i + 1].toLongLong();
        else if (args[i] == "--rounds")
            rounds = args[i + 1].toInt();
    }
    for (const char* tool : {"sx", "rx", "socat"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            fprintf(stderr, "%s is missing (packages lrzsz, socat)\n", tool);
            return 2;
        }
    }

    QTemporaryDir dir;
    QDir::setCurrent(dir.path()); // where rx writes
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator rng(20261213);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(rng.generate() & 0xFF);
    const QString source = dir.filePath("source.bin");
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return 2;
    }
    printf("file: %lld bytes of random data, sx -k over a pseudo-terminal, %d rounds\n",
           static_cast<long long>(size), rounds);

    std::vector<double> ours, theirs;
    std::vector<qint64> turnarounds;
    for (int round = 1; round <= rounds; ++round) {
        Run a, b;
        // Alternate who goes first, so that neither always meets a warmer machine.
        if (round % 2) {
            a = runOurs(source, data, dir.filePath("ours.bin"));
            b = runLrzsz(source, data, dir.filePath("lrzsz.bin"), dir.filePath("pty"));
        } else {
            b = runLrzsz(source, data, dir.filePath("lrzsz.bin"), dir.filePath("pty"));
            a = runOurs(source, data, dir.filePath("ours.bin"));
        }
        printf("round %d: ours %.3f s%s, rx -c %.3f s%s\n", round, a.seconds,
               a.ok ? "" : " (FAILED)", b.seconds, b.ok ? "" : " (FAILED)");
        fflush(stdout);
        if (!a.ok || !b.ok)
            return 1;
        ours.push_back(a.seconds);
        theirs.push_back(b.seconds);
        turnarounds.insert(turnarounds.end(), a.turnaroundsNs.begin(), a.turnaroundsNs.end());
    }
    std::sort(turnarounds.begin(), turnarounds.end());
    const double turnMs =
        turnarounds.empty() ? 0 : double(turnarounds[turnarounds.size() / 2]) / 1e6;
    const double p99Ms =
        turnarounds.empty() ? 0 : double(turnarounds[turnarounds.size() * 99 / 100]) / 1e6;
    const double mOurs = median(ours), mTheirs = median(theirs);
    printf("median ours (TerminalEngine + QSerialPort): %.3f s (%.0f KiB/s)\n", mOurs,
           double(size) / 1024 / mOurs);
    printf("median lrzsz rx -c: %.3f s (%.0f KiB/s)\n", mTheirs, double(size) / 1024 / mTheirs);
    printf("xmodem_turnaround_median_ms=%.4f (p99 %.4f ms, %zu ACKs)\n", turnMs, p99Ms,
           turnarounds.size());
    printf("xmodem_time_ratio=%.3f\n", mOurs / mTheirs);
    return 0;
}
