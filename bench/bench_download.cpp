// The whole Transfer Data path against the simulator held to a real line's speed: the
// prompt responder, the real control on a pseudo-terminal, XMODEM-1K at 115200 baud and the
// switch back. Reports how much of the line's capacity the XMODEM phase used, and the ACK
// turnaround (the bytes that complete a block read, to the ACK handed to the port).
#include "PacedDownload.h"
#include "SimRecords.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int records = argc > 1 ? atoi(argv[1]) : 16384; // 256 KiB

    const PacedDownload::Result r = PacedDownload::run(records, {}, false);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
        return 1;
    }
    const double capacityS = PacedDownload::lineCapacityS(r.receivedBytes);
    std::printf("records=%d data_bytes=%d blocks=%lld\n", records, records * SimRecords::RecordSize,
                r.receivedBytes / 1024);
    std::printf("xmodem_phase_s=%.3f line_capacity_s=%.3f whole_transfer_data_s=%.3f\n", r.phaseS,
                capacityS, r.wholeS);
    std::vector<qint64> turns = r.turnaroundsNs;
    std::sort(turns.begin(), turns.end());
    const auto atMs = [&](size_t i) { return turns.empty() ? 0.0 : double(turns[i]) / 1e6; };
    std::printf("ack_turnaround_median_ms=%.4f ack_turnaround_p99_ms=%.4f acks=%zu\n",
                atMs(turns.size() / 2), atMs(turns.size() * 99 / 100), turns.size());
    std::printf("line_after=%s panel=\"%s\"\n", qPrintable(r.lineAfter), qPrintable(r.panel));
    std::printf("download_line_efficiency=%.4f\n", capacityS / r.phaseS);
    return 0;
}
