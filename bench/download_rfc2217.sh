#!/usr/bin/env bash
# Transfer Data against zorv-sim --pace at 115200 baud, 256 KiB of records, on the local
# pseudo-terminal and through ser2net in RFC 2217 mode (with its default chardelay, then
# without): the XMODEM phase's time against the line's capacity. Figures:
# download_line_efficiency (local), rfc2217_chardelay_line_efficiency, and last
# rfc2217_line_efficiency=<fraction> (through the device server as the README sets it up).
set -euo pipefail
BUILD_DIR="${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}"
cfg="$(mktemp -d)"
run="$(mktemp -d)"
chmod 700 "$run"
trap 'rm -rf "$cfg" "$run"' EXIT
XDG_CONFIG_HOME="$cfg" XDG_RUNTIME_DIR="$run" QT_QPA_PLATFORM=offscreen \
    "$BUILD_DIR/bench/bench_download_rfc2217" "${1:-16384}"
