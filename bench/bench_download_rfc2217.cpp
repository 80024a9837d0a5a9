// Transfer Data against the paced simulator: on its pseudo-terminal directly, and through
// ser2net in RFC 2217 mode on the loopback address (the network line, telnet framing, the
// speed switches as COM-PORT-OPTION commands), once with ser2net's default chardelay (it holds
// back the instrument's bytes to gather more) and once without, as the README configures it.
// Reports how much of the line's capacity each XMODEM phase used; the last line is the
// network figure.
#include "PacedDownload.h"
#include "SimRecords.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>

namespace {

bool report(const char* route, const PacedDownload::Result& r, const char* figure) {
    if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", route, qPrintable(r.error));
        return false;
    }
    const double capacityS = PacedDownload::lineCapacityS(r.receivedBytes);
    std::vector<qint64> turns = r.turnaroundsNs;
    std::sort(turns.begin(), turns.end());
    const double medianMs = turns.empty() ? 0.0 : double(turns[turns.size() / 2]) / 1e6;
    std::printf("route=%s xmodem_phase_s=%.3f line_capacity_s=%.3f ack_turnaround_median_ms=%.4f "
                "cpu_s=%.3f wake_ups=%lld sim_cpu_s=%.3f line_after=%s\n",
                route, r.phaseS, capacityS, medianMs, r.phaseCpuS, r.phaseWakeUps, r.simCpuS,
                qPrintable(r.lineAfter));
    std::printf("%s=%.4f\n", figure, capacityS / r.phaseS);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int records = argc > 1 ? atoi(argv[1]) : 16384; // 256 KiB
    std::printf("records=%d data_bytes=%d\n", records, records * SimRecords::RecordSize);
    const bool local =
        report("local", PacedDownload::run(records, {}, false), "download_line_efficiency");
    const bool gathering =
        report("rfc2217_chardelay",
               PacedDownload::run(records, {}, false, PacedDownload::Route::Ser2netCharDelay),
               "rfc2217_chardelay_line_efficiency");
    const bool network =
        report("rfc2217", PacedDownload::run(records, {}, false, PacedDownload::Route::Ser2net),
               "rfc2217_line_efficiency");
    return local && gathering && network ? 0 : 1;
}
