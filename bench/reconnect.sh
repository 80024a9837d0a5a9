#!/usr/bin/env bash
# zorv-sim pulled out and plugged in again through its link: the time from its return to the
# open line (median and slowest of 7 unplugs), and the CPU and wake-ups of the waiting session
# over 10 quiet seconds.
set -euo pipefail
XDG_CONFIG_HOME="$(mktemp -d)"
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
"$BUILD_DIR/bench/bench_reconnect" 7 10
