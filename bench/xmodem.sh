#!/usr/bin/env bash
# XMODEM-1K receive: ours (terminal control) against lrzsz's rx -c, both fed by sx -k.
set -euo pipefail
BUILD_DIR="${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "$BUILD_DIR/bench/xmodem_bench" --size $((4 * 1024 * 1024)) --rounds "${XMODEM_ROUNDS:-5}"
