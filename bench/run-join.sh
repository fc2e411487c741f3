#!/usr/bin/env bash
# The local SQL join benchmark: two dBase tables of ROWS records each (default 20,000) joined on
# a numeric column, timed with the equality index built once per statement and with a scan of
# the inner table per outer row; prints both times and their ratio.
# Usage: bench/run-join.sh [build dir] [rows]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
ROWS=${2:-20000}
ninja -C "$BUILD" bench_dbase >/dev/null
DIR=$(mktemp -d /tmp/vlm-bench-XXXXXX)
trap 'rm -rf "$DIR"' EXIT
"$BUILD/bin/bench_dbase" join "$DIR" "$ROWS" plain
