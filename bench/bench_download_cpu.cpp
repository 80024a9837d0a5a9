// CPU cost of an XMODEM-1K receive at 115200 baud from the paced simulator that hands its
// output over in bursts of N bytes, as a UART's receive FIFO or a USB adapter does: ours (the
// whole Transfer Data path, the control shown offscreen as in the window) and lrzsz's rx on the
// same paced stream (zorv-sim --xmodem-only). One round; bench/download_cpu.sh repeats it and
// takes the medians.
//
//   bench_download_cpu BURST [RECORDS] [--only ours|rx]
//
// Prints key=value lines: the XMODEM phase's wall time and this receiver's CPU time over it.
#include "CpuTime.h"
#include "PacedDownload.h"
#include "SenderPty.h"
#include "SimFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct PeerResult {
    bool ok = false;
    QString error;
    qint64 receivedBytes = 0;
    double phaseS = 0;
    double cpuS = 0;
    qint64 wakeUps = 0;
    double simCpuS = 0;
};

bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n > 0) {
            data += n;
            size -= n;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

// lrzsz's rx takes the stream of `zorv-sim --xmodem-only` on the simulator's pseudo-terminal.
// rx flushes its tty right after its last ACK, which the simulator might then never see, so
// it gets no tty: a socket pair, relayed here to and from the line. Its CPU time is its own,
// from wait4. Its phase ends with the last byte from the line (the EOT): rx sleeps a second
// after it before its last ACK, which would dilute its share of a core.
PeerResult runRx(int burst, int records) {
    PeerResult r;
    SimFixture sim({QStringLiteral("--pace"), QStringLiteral("--burst"), QString::number(burst),
                    QStringLiteral("--xmodem-only"), QStringLiteral("--records"),
                    QString::number(records)});
    if (!sim.start()) {
        r.error = QStringLiteral("zorv-sim: %1").arg(sim.error());
        return r;
    }
    const int line =
        ::open(sim.device().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line < 0) {
        r.error = QStringLiteral("cannot open %1: %2").arg(sim.device(), strerror(errno));
        return r;
    }
    termios t{};
    ::tcgetattr(line, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B115200); // the simulator sends garbage to a receiver at another speed
    ::tcsetattr(line, TCSANOW, &t);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        r.error = QStringLiteral("socketpair: %1").arg(strerror(errno));
        ::close(line);
        return r;
    }

    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path()); // rx refuses absolute paths: it writes into the current folder
    const double simCpu0 = CpuTime::ofProcess(sim.processId());
    QElapsedTimer clock;
    clock.start();
    const pid_t rx = SenderPty::spawnOn(pair[1], {"rx", "-c", "-q", "data.DATX"},
                                        dir.filePath("rx.err"), &r.error);
    QDir::setCurrent(before);
    ::close(pair[1]);
    bool relayOk = rx > 0;
    qint64 lastFromLineNs = 0;
    for (bool rxOpen = relayOk; rxOpen;) {
        pollfd fds[2] = {{line, POLLIN, 0}, {pair[0], POLLIN, 0}};
        if (::poll(fds, 2, 1000) < 0 && errno != EINTR)
            break;
        char buf[4096];
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(line, buf, sizeof buf);
            if (n > 0)
                lastFromLineNs = clock.nsecsElapsed();
            if (n > 0 && !writeAll(pair[0], buf, n))
                break;
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = ::read(pair[0], buf, sizeof buf);
            if (n > 0)
                relayOk = writeAll(line, buf, n);
            rxOpen = n > 0 && relayOk; // rx has ended: its last ACK is on the line
        }
        if (clock.elapsed() > 600000) {
            relayOk = false;
            r.error = QStringLiteral("rx did not end within 10 minutes");
            ::kill(rx, SIGKILL);
            break;
        }
    }
    int status = -1;
    rusage usage{};
    if (rx > 0 && ::wait4(rx, &status, 0, &usage) == rx) {
        r.phaseS = double(lastFromLineNs) / 1e9;
        r.cpuS = CpuTime::of(usage);
        r.wakeUps = CpuTime::wakeUps(usage);
    }
    r.simCpuS = CpuTime::ofProcess(sim.processId()) - simCpu0;
    ::close(pair[0]);
    ::close(line);
    const QString target = dir.filePath("data.DATX");
    if (!relayOk || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (r.error.isEmpty()) {
            QFile err(dir.filePath("rx.err"));
            err.open(QIODevice::ReadOnly);
            r.error = QStringLiteral("rx failed (status %1): %2")
                          .arg(status)
                          .arg(QString::fromLocal8Bit(err.readAll()).trimmed());
        }
    } else if (!PacedDownload::holdsRecords(target, records)) {
        r.error = QStringLiteral("rx: the received file differs from the record set");
    } else {
        r.receivedBytes = QFileInfo(target).size();
        r.ok = true;
    }
    return r;
}

QtMessageHandler g_standardHandler = nullptr;

// The offscreen platform says this on every show(); it is no news here.
void quietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (g_standardHandler)
        g_standardHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void print(const QByteArray& key, double value) {
    std::printf("%s=%.4f\n", key.constData(), value);
}

// One receiver's figures over its XMODEM phase, keys prefixed with `who`.
void printReceiver(const char* who, double phaseS, double cpuS, qint64 bytes, qint64 wakeUps,
                   double simCpuS) {
    const auto key = [who](const char* name) { return QByteArray(who) + '_' + name; };
    print(key("phase_s"), phaseS);
    print(key("cpu_s"), cpuS);
    print(key("cpu_percent"), 100 * cpuS / phaseS);
    print(key("us_per_byte"), 1e6 * cpuS / double(bytes));
    print(key("wakeups_per_s"), double(wakeUps) / phaseS);
    print(key("sim_cpu_percent"), 100 * simCpuS / phaseS);
}

} // namespace

int main(int argc, char** argv) {
    g_standardHandler = qInstallMessageHandler(quietPlatform);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int burst = args.value(1).toInt();
    const int records = args.size() > 2 && !args[2].startsWith('-') ? args[2].toInt() : 16384;
    const qsizetype only = args.indexOf(QStringLiteral("--only"));
    const QString which = only > 0 ? args.value(only + 1) : QString();
    if (burst < 1 || records < 1) {
        std::fprintf(stderr, "usage: bench_download_cpu BURST [RECORDS] [--only ours|rx]\n");
        return 2;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("rx")).isEmpty()) {
        std::fprintf(stderr, "rx is missing (package lrzsz)\n");
        return 2;
    }

    double oursCpuS = 0;
    if (which != QLatin1String("rx")) {
        const PacedDownload::Result ours =
            PacedDownload::run(records, {QStringLiteral("--burst"), QString::number(burst)}, true);
        if (!ours.ok) {
            std::fprintf(stderr, "ours: %s\n", qPrintable(ours.error));
            return 1;
        }
        oursCpuS = ours.phaseCpuS;
        printReceiver("ours", ours.phaseS, ours.phaseCpuS, ours.receivedBytes, ours.phaseWakeUps,
                      ours.simCpuS);
        print("line_efficiency", PacedDownload::lineCapacityS(ours.receivedBytes) / ours.phaseS);
    }
    if (which != QLatin1String("ours")) {
        const PeerResult rx = runRx(burst, records);
        if (!rx.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(rx.error));
            return 1;
        }
        printReceiver("rx", rx.phaseS, rx.cpuS, rx.receivedBytes, rx.wakeUps, rx.simCpuS);
        if (which.isEmpty())
            print("cpu_ratio", oursCpuS / rx.cpuS);
    }
    return 0;
}
