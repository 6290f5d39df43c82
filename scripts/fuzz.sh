#!/usr/bin/env bash
# Fuzzes the score-file reader for SECONDS (default 60) from the stored score
# files and crash inputs, with clang's libFuzzer. A crash leaves its input in
# build-fuzz/artifacts/; keep it small in tests/data/fuzz/ once mended.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVRINO_FUZZ=ON -DTAVRINO_TESTS=OFF -DTAVRINO_BENCH=OFF -DTAVRINO_WERROR=ON >/dev/null
cmake --build build-fuzz --target ScoreFileFuzz
rm -rf build-fuzz/corpus build-fuzz/artifacts
mkdir -p build-fuzz/corpus build-fuzz/artifacts
cp tests/data/scorefile/*.tavr tests/data/fuzz/* build-fuzz/corpus/
log=build-fuzz/fuzz.log
if ! ASAN_OPTIONS=abort_on_error=1 build-fuzz/bin/ScoreFileFuzz build-fuzz/corpus \
    -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/ >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "The score-file fuzzer found a fault; its input is in build-fuzz/artifacts/" >&2
  exit 1
fi
grep -E "^stat::number_of_executed_units|^Done" "$log" || true
