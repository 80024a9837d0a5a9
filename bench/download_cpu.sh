#!/usr/bin/env bash
# CPU cost of an XMODEM-1K receive at 115200 baud from zorv-sim --pace handing its output
# over in bursts of 1 and of 14 bytes: ours (the Transfer Data path) and lrzsz's rx on the same
# paced stream, DOWNLOAD_CPU_ROUNDS rounds of each (default 3), medians.
#
#   download_cpu.sh [RECORDS]      (default 16384: 256 KiB)
#
# Last lines, for bursts of 14: download_cpu_percent=<ours, % of one core over the XMODEM
# phase>, download_cpu_ratio=<ours / rx, CPU time>, download_line_efficiency=<fraction>; the
# same for bursts of 1 on the lines before, with the suffix _burst1. DOWNLOAD_CPU_PERF=1 first
# profiles our receive (bursts of 14) with perf and prints where the time goes.
set -euo pipefail
BUILD_DIR="${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}"
records="${1:-16384}"
rounds="${DOWNLOAD_CPU_ROUNDS:-3}"
[ "$rounds" -ge 1 ] || { echo "DOWNLOAD_CPU_ROUNDS must be 1 or more" >&2; exit 2; }
cfg="$(mktemp -d)"
run="$(mktemp -d)"
chmod 700 "$run"
trap 'rm -rf "$cfg" "$run"' EXIT
export XDG_CONFIG_HOME="$cfg" XDG_RUNTIME_DIR="$run" QT_QPA_PLATFORM=offscreen
bench="$BUILD_DIR/bench/bench_download_cpu"

if [ "${DOWNLOAD_CPU_PERF:-0}" = 1 ]; then
    # Sampled on CPU time (hardware counters may be missing in a virtual machine), with DWARF
    # call chains (Debian's Qt has no frame pointers), during the XMODEM phase only.
    mkfifo "$run/perf.ctl"
    ZORV_PERF_CONTROL="$run/perf.ctl" perf record -q -D -1 --control "fifo:$run/perf.ctl" \
        --no-inherit -e cpu-clock -F 4999 --call-graph dwarf,16384 -o "$run/perf.data" -- \
        "$bench" 14 "$records" --only ours >/dev/null
    # Functions of Qt without a symbol (no debug package) show as bare addresses: left out.
    report() {
        perf report -i "$run/perf.data" --stdio "$@" 2>/dev/null | grep -v -e '^#' -e '^$' \
            -e '\] 0x0000' | sed 's/[ -]*$//'
    }
    echo "perf, our XMODEM phase with bursts of 14: by library, by function (self), and inclusive"
    report --no-children --sort dso -g none --percent-limit 1
    report --no-children --sort dso,symbol -g none --percent-limit 1 | head -25
    report --children --sort symbol -g none --percent-limit 1 | head -60
fi

results="$run/results"
for burst in 1 14; do
    for ((i = 1; i <= rounds; i++)); do
        out="$("$bench" "$burst" "$records")"
        echo "bursts of $burst, round $i: $(echo "$out" |
            grep -E '^(ours|rx)_cpu_percent|^cpu_ratio|^line_eff' | tr '\n' ' ')"
        echo "$out" | sed "s/^/$burst /" >>"$results"
    done
done

median() { # BURST KEY
    awk -v b="$1" -v k="$2" -F'[ =]' '$1 == b && $2 == k { print $3 }' "$results" | sort -g |
        awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                                  printf "%.4f\n", m }'
}
for burst in 1 14; do
    suffix=""
    [ "$burst" = 14 ] || suffix="_burst$burst"
    echo "bursts of $burst, medians of $rounds rounds:"
    for who in ours rx; do
        printf '  %-4s %s s CPU in %s s: %s %% of a core, %s us a byte, %s wake-ups/s; ' "$who" \
            "$(median "$burst" ${who}_cpu_s)" "$(median "$burst" ${who}_phase_s)" \
            "$(median "$burst" ${who}_cpu_percent)" "$(median "$burst" ${who}_us_per_byte)" \
            "$(median "$burst" ${who}_wakeups_per_s)"
        echo "simulator $(median "$burst" ${who}_sim_cpu_percent) %"
    done
    echo "rx_cpu_percent$suffix=$(median "$burst" rx_cpu_percent)"
    echo "download_cpu_percent$suffix=$(median "$burst" ours_cpu_percent)"
    echo "download_cpu_ratio$suffix=$(median "$burst" cpu_ratio)"
    echo "download_line_efficiency$suffix=$(median "$burst" line_efficiency)"
done
