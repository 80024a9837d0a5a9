#!/usr/bin/env bash
# The paced zorv-sim's use of the line in the XMODEM phase at 115200 baud (target >= 98 %).
set -euo pipefail
XDG_CONFIG_HOME="$(mktemp -d)"
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
"$BUILD_DIR/bench/bench_sim_xmodem" "$@"
