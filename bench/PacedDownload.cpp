/*
 * Runs one Transfer Data through a LiveSession against zorv-sim in paced mode and times its XMODEM
 * phase. run starts the simulator and, for the network routes, a ser2net server that COM1 is
 * pointed at. It builds the session on timedLines so that ACK turnarounds land in the result, then
 * drives a local event loop until a poll timer sees a failure or the end. Wall time, own CPU,
 * wake-ups and simulator CPU are sampled at the StartXmodem prompt and at receiveFinished, and
 * holdsRecords then checks the file.
 */
#include "PacedDownload.h"

#include "AppSettings.h"
#include "CpuTime.h"
#include "LiveSession.h"
#include "Ser2netFixture.h"
#include "SimFixture.h"
#include "SimRecords.h"
#include "TerminalError.h"
#include "TerminalWidget.h"
#include "TimedLine.h"
#include "ZorvPrompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// With ZORV_PERF_CONTROL naming the control FIFO of `perf record -D -1 --control fifo:...`,
// the profile covers the XMODEM phase only.
void tellProfiler(const char* command) {
    // Nothing is sent when the variable is unset or the FIFO does not open; a non-blocking
    // write-only open of a FIFO with no reader fails at once, so a run without perf never blocks
    // here.
    const QByteArray fifo = qgetenv("ZORV_PERF_CONTROL");
    if (fifo.isEmpty())
        return;
    const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)!::write(fd, command, std::strlen(command));
    ::close(fd);
}

} // namespace

bool PacedDownload::holdsRecords(const QString& path, int records) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray got = f.readAll();
    const QByteArray expected = SimRecords::binaryImage(records, SimRecords::DefaultSeed);
    // The exact seeded image must come first, then only 0x1A bytes, possibly none: a 1000-byte
    // image received as 1024 bytes passes only if the last 24 are all 0x1A.
    return got.size() >= expected.size() && got.left(expected.size()) == expected &&
           std::all_of(got.begin() + expected.size(), got.end(), [](char c) { return c == 0x1A; });
}

PacedDownload::Result PacedDownload::run(int records, const QStringList& simArguments, bool shown,
                                         Route route) {
    Result r;
    SimFixture sim(QStringList{QStringLiteral("--pace"), QStringLiteral("--records"),
                               QString::number(records)} +
                   simArguments);
    if (!sim.start()) {
        r.error = QStringLiteral("zorv-sim: %1").arg(sim.error());
        return r;
    }
    Ser2netFixture server(sim.device(), Ser2netFixture::Mode::Rfc2217,
                          route == Route::Ser2netCharDelay);
    if (route != Route::Local) { // COM1 stands for the server's port
        if (!server.start()) {
            r.error = QStringLiteral("ser2net: %1").arg(server.error());
            return r;
        }
        // The server is built on every route but started only here; for Local, port 1 keeps its
        // setting.
        AppSettings::setPortDevice(1, server.address());
    }
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("data.DATX"));

    // The session's own wiring runs the responder; its lines time the ACKs.
    LiveSession s(timedLines(r.turnaroundsNs));
    TerminalEngine& terminal = s.terminal;
    // Declared after s, the view is destroyed first, before the terminal it shows.
    std::unique_ptr<TerminalWidget> view;
    if (shown) {
        view = std::make_unique<TerminalWidget>(terminal);
        view->resize(800, 500);
        view->show();
    }
    QElapsedTimer clock;
    clock.start();
    qint64 startNs = -1, endNs = -1;
    double startCpu = 0, endCpu = 0, startSimCpu = 0, endSimCpu = 0;
    qint64 startWakeUps = 0, endWakeUps = 0;
    QEventLoop loop;
    QTimer poll; // not during the phase: its wake-ups are not the program's
    bool ok = false;
    QString message;
    // The phase starts with the receive: marked right after the responder started it, before
    // the first block can have been read.
    QObject::connect(&terminal, &TerminalEngine::promptFound, &terminal, [&](int index) {
        if (ZorvProtocol::promptAt(index) == ZorvProtocol::Prompt::StartXmodem && startNs < 0) {
            poll.stop();
            startNs = clock.nsecsElapsed();
            startCpu = CpuTime::self();
            startWakeUps = CpuTime::selfWakeUps();
            tellProfiler("enable\n");
            startSimCpu = CpuTime::ofProcess(sim.processId());
        }
    });
    QObject::connect(&terminal, &TerminalEngine::receiveFinished, &terminal,
                     [&](bool done, const QString& m) {
                         // The profiler stops first, and this process's figures are taken before
                         // the poll restarts and /proc is read, so that work stays out of the
                         // phase's CPU and wake-ups; the restarted poll is what lets the loop see
                         // the end.
                         tellProfiler("disable\n");
                         endNs = clock.nsecsElapsed();
                         endCpu = CpuTime::self();
                         endWakeUps = CpuTime::selfWakeUps();
                         poll.start();
                         endSimCpu = CpuTime::ofProcess(sim.processId());
                         ok = done;
                         message = m;
                     });
    // Exit 1 on any session failure, or 0 once the phase has ended and the download is no longer
    // armed; the single shot below gives 2 after 600000 ms, ten minutes.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!s.failures().isEmpty())
            loop.exit(1);
        else if (endNs >= 0 && !s.download.armed())
            loop.exit(0);
    });
    poll.start(20);
    QTimer::singleShot(600000, &loop, [&] { loop.exit(2); });

    try {
        s.open();
        s.prompter.files.enqueue(target);
        s.downloadActions.transferData();
    } catch (const TerminalError& e) {
        r.error = e.text();
        return r;
    }
    // wholeS starts after open and transferData have returned, so their synchronous work is not
    // counted in it.
    const qint64 total0 = clock.nsecsElapsed();
    const int rc = loop.exec();
    r.wholeS = double(clock.nsecsElapsed() - total0) / 1e9;
    // startNs < 0 rejects a run that ended without the StartXmodem prompt, whose phase would have
    // no start.
    if (rc != 0 || !ok || startNs < 0) {
        r.error = QStringLiteral("download failed (%1): %2")
                      .arg(rc)
                      .arg(message + s.failures().join(QLatin1Char('\n')));
        return r;
    }
    if (!holdsRecords(target, records)) {
        r.error = QStringLiteral("the received file differs from the record set");
        return r;
    }
    r.receivedBytes = QFile(target).size();
    // For example, startNs 1.2e9 and endNs 24.7e9 give a 23.5 s phase.
    r.phaseS = double(endNs - startNs) / 1e9;
    r.phaseCpuS = endCpu - startCpu;
    r.phaseWakeUps = endWakeUps - startWakeUps;
    r.simCpuS = endSimCpu - startSimCpu;
    r.lineAfter = terminal.lineSettings().toString();
    r.panel = s.panels.settings;
    r.ok = true;
    return r;
}
