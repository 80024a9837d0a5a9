#!/usr/bin/env bash
# The process-table scan that every open of the line makes (who else holds the device):
# median and slowest of 50 scans, with the size of the table scanned.
set -euo pipefail
"$BUILD_DIR/bench/bench_holders" 50
