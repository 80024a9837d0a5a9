// The whole Transfer Data path against the simulator held to a real line's speed: the
// prompt responder, the real control on a pseudo-terminal, XMODEM-1K at 115200 baud and the
// switch back. Reports how much of the line's capacity the XMODEM phase used.
#include "LiveSession.h"
#include "SimFixture.h"
#include "SimRecords.h"
#include "TerminalError.h"
#include "ZorvProtocol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int records = argc > 1 ? atoi(argv[1]) : 16384; // 256 KiB
    constexpr double wireBytesPerSecond = 115200.0 / 10;  // 8N1: ten bits a byte
    constexpr double blockOnWire = 1030;                  // STX, two numbers, 1024, CRC-16

    SimFixture sim(
        {QStringLiteral("--pace"), QStringLiteral("--records"), QString::number(records)});
    if (!sim.start()) {
        std::fprintf(stderr, "zorv-sim: %s\n", qPrintable(sim.error()));
        return 1;
    }
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("data.DATX"));

    LiveSession s; // the session's own wiring runs the responder
    TerminalControl& comm = s.comm;
    QElapsedTimer clock;
    clock.start();
    qint64 xmodemStart = -1, xmodemEnd = -1;
    bool ok = false;
    QString message;
    // The phase starts with the receive: marked right after the responder started it, before
    // the first block can have been read.
    QObject::connect(&comm, &TerminalControl::triggerMatched, &comm, [&](int index) {
        if (index == ZorvProtocol::PromptStartXmodem && xmodemStart < 0)
            xmodemStart = clock.nsecsElapsed();
    });
    QObject::connect(&comm, &TerminalControl::receiveFinished, &comm,
                     [&](bool done, const QString& m) {
                         xmodemEnd = clock.nsecsElapsed();
                         ok = done;
                         message = m;
                     });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!s.failures().isEmpty())
            app.exit(1);
        else if (xmodemEnd >= 0 && !s.state.downloadActive)
            app.exit(0);
    });
    poll.start(20);
    QTimer::singleShot(600000, &app, [&] { app.exit(2); });

    try {
        s.open();
        s.prompter.files.enqueue(target);
        s.responder.transferData();
    } catch (const TerminalError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    const qint64 total0 = clock.nsecsElapsed();
    const int rc = app.exec();
    const double totalS = (clock.nsecsElapsed() - total0) / 1e9;
    if (rc != 0 || !ok || xmodemStart < 0) {
        std::fprintf(stderr, "download failed (%d): %s\n", rc,
                     qPrintable(message + s.failures().join(QLatin1Char('\n'))));
        return 1;
    }

    QFile f(target);
    f.open(QIODevice::ReadOnly);
    const QByteArray got = f.readAll();
    const QByteArray expected = SimRecords::binaryImage(records, SimRecords::DefaultSeed);
    if (got.left(expected.size()) != expected) {
        std::fprintf(stderr, "the received file differs from the record set\n");
        return 1;
    }
    const double blocks = double(got.size()) / 1024;
    const double capacityS = blocks * blockOnWire / wireBytesPerSecond;
    const double phaseS = (xmodemEnd - xmodemStart) / 1e9;
    std::printf("records=%d data_bytes=%lld blocks=%.0f\n", records, qlonglong(expected.size()),
                blocks);
    std::printf("xmodem_phase_s=%.3f line_capacity_s=%.3f whole_transfer_data_s=%.3f\n", phaseS,
                capacityS, totalS);
    std::printf("line_after=%s panel=\"%s\"\n", qPrintable(comm.settings()),
                qPrintable(s.settings));
    std::printf("download_line_efficiency=%.4f\n", capacityS / phaseS);
    return 0;
}
