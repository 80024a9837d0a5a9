#!/usr/bin/env bash
# Idle cost of the session window: start-up time to a mapped window, resident memory, and
# CPU over 10 s with the window shown and the line closed (the clock box ticking), under
# xvfb-run. cutecom, when installed, is measured the same way in the same run for comparison.
# Run: ./scripts/bench idle
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
app="$BUILD_DIR/src/app/zorv-terminal"
[ -x "$app" ] || { echo "not built: $app" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (package xvfb)" >&2; exit 1; }
command -v xwininfo >/dev/null || { echo "xwininfo is missing (package x11-utils)" >&2; exit 1; }
SECONDS_IDLE="${SECONDS_IDLE:-10}"

inner() {
    # Runs inside the X server: measure one program. Args: label, window-name pattern, cmd...
    local label="$1" pattern="$2"
    shift 2
    local work
    work="$(mktemp -d)"
    local start_ns end_ns
    start_ns=$(date +%s%N)
    XDG_CONFIG_HOME="$work" HOME="$work" QT_QPA_PLATFORM=xcb "$@" >/dev/null 2>&1 &
    local pid=$!
    local shown=0
    for _ in $(seq 2000); do
        if xwininfo -root -tree 2>/dev/null | grep -qi -- "$pattern"; then
            shown=1
            break
        fi
        sleep 0.005
    done
    end_ns=$(date +%s%N)
    if [ "$shown" -ne 1 ]; then
        echo "$label: no window appeared" >&2
        kill "$pid" 2>/dev/null || true
        rm -rf "$work"
        return 1
    fi
    sleep 2 # let it settle before measuring the idle state
    local tck t0 t1 rss
    tck=$(getconf CLK_TCK)
    t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep "$SECONDS_IDLE"
    t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$work"
    awk -v l="$label" -v ms="$(((end_ns - start_ns) / 1000000))" -v rss="$rss" \
        -v d="$((t1 - t0))" -v tck="$tck" -v s="$SECONDS_IDLE" 'BEGIN {
        printf "%-14s start-up to window %5d ms   RSS %7.1f MiB   idle CPU %5.2f %% of a core over %d s\n",
               l, ms, rss / 1024, 100 * d / (tck * s), s }'
}

if [ "${1:-}" = "--inner" ]; then
    shift
    # Warm both up once (disk cache, font cache), so neither pays the first start alone.
    SECONDS_IDLE=1 inner warm-up "ZORV Terminal Session" "$app" >/dev/null
    command -v cutecom >/dev/null && SECONDS_IDLE=1 inner warm-up cutecom cutecom >/dev/null
    inner zorv-terminal "ZORV Terminal Session" "$app"
    if command -v cutecom >/dev/null; then
        inner cutecom "cutecom" cutecom
    else
        echo "cutecom not installed: no comparison (apt-get install cutecom)"
    fi
    exit 0
fi

exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inner
