#!/usr/bin/env bash
# Screen model + prompt watcher throughput on 64 MiB of instrument-like text (bar: 20 MB/s,
# memory bounded by the scrollback).
set -euo pipefail
"$BUILD_DIR/bench/bench_screen" 64
"$BUILD_DIR/bench/bench_screen" 64 noise
