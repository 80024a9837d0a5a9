// Transfer Data against the paced simulator: on its pseudo-terminal directly, and through
// ser2net in RFC 2217 mode on the loopback address (the network line, telnet framing, the
// speed switches as COM-PORT-OPTION commands), once with ser2net's default chardelay (it holds
// back the instrument's bytes to gather more) and once without, as the README configures it.
// Reports for each route how much of the line's capacity its XMODEM phase used and what that
// phase cost this process (CPU seconds, wake-ups); last, rfc2217_cpu_ratio, the network
// route's CPU over the local one's in the same run.
//
//   bench_download_rfc2217 [RECORDS] [--only local|rfc2217_chardelay|rfc2217]
#include "PacedDownload.h"
#include "SimRecords.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>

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
    const QStringList args = app.arguments();
    const int records = args.size() > 1 && !args[1].startsWith(QLatin1Char('-')) ? args[1].toInt()
                                                                                 : 16384; // 256 KiB
    const qsizetype only = args.indexOf(QStringLiteral("--only"));
    const QString which = only > 0 ? args.value(only + 1) : QString();
    struct RouteRow {
        const char* name;
        PacedDownload::Route route;
        const char* figure;
    };
    const RouteRow routes[] = {
        {"local", PacedDownload::Route::Local, "download_line_efficiency"},
        {"rfc2217_chardelay", PacedDownload::Route::Ser2netCharDelay,
         "rfc2217_chardelay_line_efficiency"},
        {"rfc2217", PacedDownload::Route::Ser2net, "rfc2217_line_efficiency"},
    };
    if (records <= 0 ||
        (only > 0 && std::none_of(std::begin(routes), std::end(routes), [&](const RouteRow& r) {
             return which == QLatin1String(r.name);
         }))) {
        std::fprintf(stderr, "usage: bench_download_rfc2217 [RECORDS] "
                             "[--only local|rfc2217_chardelay|rfc2217]\n");
        return 2;
    }
    std::printf("records=%d data_bytes=%d\n", records, records * SimRecords::RecordSize);
    bool ok = true;
    std::map<PacedDownload::Route, double> cpu; // of the routes that ran
    for (const RouteRow& row : routes) {
        if (only > 0 && which != QLatin1String(row.name))
            continue;
        const PacedDownload::Result r = PacedDownload::run(records, {}, false, row.route);
        if (report(row.name, r, row.figure))
            cpu[row.route] = r.phaseCpuS;
        else
            ok = false;
    }
    // Both measured in this run, on the same machine under the same load.
    const auto local = cpu.find(PacedDownload::Route::Local);
    const auto network = cpu.find(PacedDownload::Route::Ser2net);
    if (local != cpu.end() && network != cpu.end() && local->second > 0)
        std::printf("rfc2217_cpu_ratio=%.2f\n", network->second / local->second);
    return ok ? 0 : 1;
}
