#!/usr/bin/env bash
# A rack of four instruments downloaded at once: four zorv-sim --pace at 115200 baud, each
# downloaded by its own `zorv-terminal --download` job, started together, with no display; first
# on their own pseudo-terminals, then all four through one ser2net in RFC 2217 mode (one TCP port
# each, no chardelay, as the README sets a device server up for downloads).
#
#   rack.sh [RECORDS]      (default 16384: 256 KiB each; RACK_SIM_OPTIONS adds zorv-sim options,
#                           e.g. "--burst 64" for USB adapters; RACK_ROUTES="local" or "rfc2217"
#                           runs one route only)
#
# Per job: its XMODEM phase against the line's capacity (line efficiency) and its CPU time over
# its whole wall time. For each route, the worst of four: rack_line_efficiency_min and
# rack_cpu_percent_per_download (% of one core) on the local route,
# rack_rfc2217_line_efficiency_min and rack_rfc2217_cpu_percent_per_download through ser2net.
set -euo pipefail
BUILD_DIR="${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}"
records="${1:-16384}"
jobs=4
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/cfg/ZORV Terminal Session" "$work/run"
chmod 700 "$work/run"
printf '[Properties]\nSettings=9600,n,8,1\n' >"$work/cfg/ZORV Terminal Session/ZORV Terminal Session.conf"
export XDG_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

seconds() { # "1m2.345s" -> 62.345
    awk -v t="$1" 'BEGIN { split(t, a, "m"); sub("s", "", a[2]); printf "%.3f", a[1] * 60 + a[2] }'
}

# Starts the four simulators of a route; their devices in $work/<route>/simN.out.
start_sims() {
    local dir="$1"
    # shellcheck disable=SC2086 # RACK_SIM_OPTIONS is a list of options
    for i in $(seq "$jobs"); do
        "$BUILD_DIR/sim/zorv-sim" --pace --records "$records" ${RACK_SIM_OPTIONS:-} \
            >"$dir/sim$i.out" </dev/null &
        pids+=("$!")
    done
    for i in $(seq "$jobs"); do
        for _ in $(seq 50); do [ -s "$dir/sim$i.out" ] && break; sleep 0.1; done
        [ -s "$dir/sim$i.out" ] || { echo "zorv-sim $i printed no device" >&2; exit 1; }
    done
}

# Whether something listens on the loopback port (the system's table of TCP sockets: asking by
# connecting would open a session on the device).
listening() {
    local hex
    hex="$(printf '0100007F:%04X' "$1")"
    awk -v l="$hex" '$2 == l && $4 == "0A" { found = 1 } END { exit !found }' /proc/net/tcp
}

# One ser2net with a connection for each simulator, on free loopback ports; the addresses in
# $work/<route>/portN.
start_ser2net() {
    local dir="$1" port=$((20000 + RANDOM % 20000)) i
    {
        echo "%YAML 1.1"
        echo "---"
        for i in $(seq "$jobs"); do
            while listening "$port"; do port=$((port + 1)); done
            echo "rfc2217://127.0.0.1:$port" >"$dir/port$i"
            echo "connection: &zorv$i"
            echo "  accepter: telnet(rfc2217),tcp,127.0.0.1,$port"
            echo "  connector: serialdev,$(head -1 "$dir/sim$i.out"),9600n81,local"
            echo "  options:"
            echo "    chardelay: false"
            port=$((port + 1))
        done
    } >"$dir/ser2net.yaml"
    "$(command -v ser2net || echo /usr/sbin/ser2net)" -d -u -c "$dir/ser2net.yaml" >"$dir/ser2net.log" 2>&1 &
    pids+=("$!")
    for _ in $(seq 50); do
        listening "$(sed 's/.*://' "$dir/port$jobs")" && return 0
        sleep 0.1
    done
    echo "ser2net does not listen: $(cat "$dir/ser2net.log")" >&2
    exit 1
}

# Runs the four jobs of a route at once and prints their figures, prefixed by `figure`.
run_rack() {
    local route="$1" figure="$2" dir="$work/$1" i
    mkdir -p "$dir"
    start_sims "$dir"
    for i in $(seq "$jobs"); do head -1 "$dir/sim$i.out" >"$dir/port$i"; done
    [ "$route" = local ] || start_ser2net "$dir"

    # Each job in a subshell of its own, whose `times` are then the job's CPU time alone.
    local runs=()
    for i in $(seq "$jobs"); do
        (
            start=$(date +%s.%N)
            status=0
            "$BUILD_DIR/src/app/zorv-terminal" --download "$dir/data$i.DATX" \
                --port "$(cat "$dir/port$i")" 2>"$dir/job$i.log" || status=$?
            end=$(date +%s.%N)
            times >"$dir/job$i.cpu" # not in a pipeline: that would be a shell of its own
            echo "$status $start $end $(tail -1 "$dir/job$i.cpu")" >"$dir/job$i.times"
        ) &
        runs+=("$!")
    done
    local wait_failed=0 pid
    for pid in "${runs[@]}"; do wait "$pid" || wait_failed=1; done
    [ "$wait_failed" -eq 0 ] || { echo "a job's shell failed" >&2; exit 1; }

    local eff_min="" cpu_max="" status start end user sys bytes phase wall cpu eff pct
    for i in $(seq "$jobs"); do
        read -r status start end user sys <"$dir/job$i.times"
        if [ "$status" -ne 0 ]; then
            echo "$route job $i failed ($status): $(tail -1 "$dir/job$i.log")" >&2
            exit 1
        fi
        # "zorv-terminal: 262144 bytes into FILE in 23.41 s, 256 blocks; ..."
        read -r bytes phase < <(sed -n 's/^zorv-terminal: \([0-9]*\) bytes into .* in \([0-9.]*\) s, .*/\1 \2/p' \
            "$dir/job$i.log" | tail -1)
        [ -n "${phase:-}" ] || { echo "$route job $i: no summary in its log" >&2; exit 1; }
        wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
        cpu=$(awk -v u="$(seconds "$user")" -v s="$(seconds "$sys")" 'BEGIN { printf "%.3f", u + s }')
        # The least time the data takes on the line: 1030 bytes a block (STX, two numbers, 1024,
        # CRC-16, the ACK) at 11520 bytes a second.
        eff=$(awk -v n="$bytes" -v t="$phase" 'BEGIN { printf "%.4f", n / 1024 * 1030 / 11520 / t }')
        pct=$(awk -v c="$cpu" -v w="$wall" 'BEGIN { printf "%.3f", 100 * c / w }')
        echo "$route job $i: $bytes bytes, XMODEM phase ${phase} s, line efficiency $eff; wall ${wall} s, CPU ${cpu} s ($pct %)"
        eff_min=$(awk -v a="${eff_min:-9}" -v b="$eff" 'BEGIN { print (b < a ? b : a) }')
        cpu_max=$(awk -v a="${cpu_max:-0}" -v b="$pct" 'BEGIN { print (b > a ? b : a) }')
    done
    echo "${figure}_line_efficiency_min=$eff_min"
    echo "${figure}_cpu_percent_per_download=$cpu_max"

    # The route's simulators and server end before the next route starts.
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}

for route in ${RACK_ROUTES:-local rfc2217}; do
    case "$route" in
    local) run_rack local rack ;;
    rfc2217) run_rack rfc2217 rack_rfc2217 ;;
    *) echo "unknown route $route (local, rfc2217)" >&2; exit 2 ;;
    esac
done
