#!/usr/bin/env bash
# The clock box of the session window: wake-ups per second and how late after each whole
# second its text changes (bar: a few ms), under xvfb-run.
set -euo pipefail
export XDG_CONFIG_HOME="$(mktemp -d)"
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD_DIR/bench/bench_clock" 10
