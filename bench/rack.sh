#!/usr/bin/env bash
# A rack of four instruments downloaded at once: four zorv-sim --pace at 115200 baud, each
# downloaded by its own `zorv-terminal --download` job, started together, with no display.
#
#   rack.sh [RECORDS]      (default 16384: 256 KiB each; RACK_SIM_OPTIONS adds zorv-sim options,
#                           e.g. "--burst 64" for USB adapters)
#
# Per job: its XMODEM phase against the line's capacity (line efficiency) and its CPU time over
# its whole wall time. Last lines: rack_line_efficiency_min=<the worst of four> and
# rack_cpu_percent_per_download=<the highest of four, % of one core>.
set -euo pipefail
BUILD_DIR="${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}"
records="${1:-16384}"
jobs=4
work="$(mktemp -d)"
sims=()
cleanup() {
    for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/cfg/ZORV Terminal Session" "$work/run"
chmod 700 "$work/run"
printf '[Properties]\nSettings=9600,n,8,1\n' >"$work/cfg/ZORV Terminal Session/ZORV Terminal Session.conf"
export XDG_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# shellcheck disable=SC2086 # RACK_SIM_OPTIONS is a list of options
for i in $(seq "$jobs"); do
    "$BUILD_DIR/sim/zorv-sim" --pace --records "$records" ${RACK_SIM_OPTIONS:-} \
        >"$work/sim$i.out" </dev/null &
    sims+=("$!")
done
for i in $(seq "$jobs"); do
    for _ in $(seq 50); do [ -s "$work/sim$i.out" ] && break; sleep 0.1; done
    [ -s "$work/sim$i.out" ] || { echo "zorv-sim $i printed no device" >&2; exit 1; }
done

# Each job in a subshell of its own, whose `times` are then the job's CPU time alone.
runs=()
for i in $(seq "$jobs"); do
    (
        start=$(date +%s.%N)
        status=0
        "$BUILD_DIR/src/app/zorv-terminal" --download "$work/data$i.DATX" \
            --port "$(head -1 "$work/sim$i.out")" 2>"$work/job$i.log" || status=$?
        end=$(date +%s.%N)
        times >"$work/job$i.cpu" # not in a pipeline: that would be a shell of its own
        echo "$status $start $end $(tail -1 "$work/job$i.cpu")" >"$work/job$i.times"
    ) &
    runs+=("$!")
done
wait_failed=0
for pid in "${runs[@]}"; do wait "$pid" || wait_failed=1; done
[ "$wait_failed" -eq 0 ] || { echo "a job's shell failed" >&2; exit 1; }

seconds() { # "1m2.345s" -> 62.345
    awk -v t="$1" 'BEGIN { split(t, a, "m"); sub("s", "", a[2]); printf "%.3f", a[1] * 60 + a[2] }'
}
eff_min=""
cpu_max=""
for i in $(seq "$jobs"); do
    read -r status start end user sys <"$work/job$i.times"
    if [ "$status" -ne 0 ]; then
        echo "job $i failed ($status): $(tail -1 "$work/job$i.log")" >&2
        exit 1
    fi
    # "zorv-terminal: 262144 bytes into FILE in 23.41 s, 256 blocks; ..."
    read -r bytes phase < <(sed -n 's/^zorv-terminal: \([0-9]*\) bytes into .* in \([0-9.]*\) s, .*/\1 \2/p' \
        "$work/job$i.log" | tail -1)
    [ -n "${phase:-}" ] || { echo "job $i: no summary in its log" >&2; exit 1; }
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    cpu=$(awk -v u="$(seconds "$user")" -v s="$(seconds "$sys")" 'BEGIN { printf "%.3f", u + s }')
    # The least time the data takes on the line: 1030 bytes a block (STX, two numbers, 1024,
    # CRC-16, the ACK) at 11520 bytes a second.
    eff=$(awk -v n="$bytes" -v t="$phase" 'BEGIN { printf "%.4f", n / 1024 * 1030 / 11520 / t }')
    pct=$(awk -v c="$cpu" -v w="$wall" 'BEGIN { printf "%.3f", 100 * c / w }')
    echo "job $i: $bytes bytes, XMODEM phase ${phase} s, line efficiency $eff; wall ${wall} s, CPU ${cpu} s ($pct %)"
    eff_min=$(awk -v a="${eff_min:-9}" -v b="$eff" 'BEGIN { print (b < a ? b : a) }')
    cpu_max=$(awk -v a="${cpu_max:-0}" -v b="$pct" 'BEGIN { print (b > a ? b : a) }')
done
echo "rack_line_efficiency_min=$eff_min"
echo "rack_cpu_percent_per_download=$cpu_max"
