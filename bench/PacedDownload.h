#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Transfer Data against zorv-sim --pace at 115200 baud on the session objects of
// LiveSession: the prompt responder, the real control on a pseudo-terminal, XMODEM-1K and the
// switch back. Measures the XMODEM phase, from the prompt that starts the receive to its end,
// in wall time and in CPU time of this process and of the simulator.
class PacedDownload {
public:
    static constexpr double WireBytesPerSecond = 115200.0 / 10; // 8N1: ten bits a byte
    static constexpr double BlockOnWire = 1030; // STX, two numbers, 1024, CRC-16, the ACK

    struct Result {
        bool ok = false;
        QString error;
        qint64 receivedBytes = 0; // the record set and the last block's padding
        double phaseS = 0;
        double phaseCpuS = 0; // this process
        qint64 phaseWakeUps = 0;
        double simCpuS = 0; // in clock ticks
        double wholeS = 0;  // all of Transfer Data
        // For each ACK: from the bytes that completed the block read to the ACK handed over,
        // timed by the line.
        std::vector<qint64> turnaroundsNs;
        QString lineAfter;
        QString panel;
    };

    // The way from the session to the simulator's pseudo-terminal.
    enum class Route {
        Local,            // the serial line on the pseudo-terminal itself
        Ser2net,          // the network line to ser2net on the loopback address, in RFC 2217 mode
        Ser2netCharDelay, // the same with ser2net's default chardelay (it gathers bytes)
    };

    // simArguments go to zorv-sim after --pace and --records. shown: the terminal is shown
    // (offscreen too), so that its screen and progress paint as in the window.
    static Result run(int records, const QStringList& simArguments, bool shown,
                      Route route = Route::Local);

    // The least time a receive of this many bytes takes on the line.
    static double lineCapacityS(qint64 receivedBytes) {
        return double(receivedBytes) / 1024 * BlockOnWire / WireBytesPerSecond;
    }
    // Whether the file holds the record set, followed by XMODEM padding only.
    static bool holdsRecords(const QString& path, int records);
};
