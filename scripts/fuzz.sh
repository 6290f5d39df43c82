#!/usr/bin/env bash
# Fuzzes the score-file reader and the audio readers with clang's libFuzzer,
# each for half of SECONDS (default 60): the score-file reader from the stored
# score files and crash inputs (tests/data/scorefile, tests/data/fuzz), the
# audio readers from a small file of each format and their crash inputs
# (tests/data/fuzz-audio, first byte = the reader; fuzz/AudioReaderInput.h).
# A crash leaves its input in build-fuzz/<fuzzer>/artifacts/; keep it small in
# the fuzzer's folder under tests/data once mended.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
half=$(((seconds + 1) / 2))
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVRINO_FUZZ=ON -DTAVRINO_TESTS=OFF -DTAVRINO_BENCH=OFF -DTAVRINO_WERROR=ON >/dev/null
cmake --build build-fuzz --target ScoreFileFuzz AudioReaderFuzz

# fuzz NAME MAX_LEN SEED_FOLDER...
fuzz() {
  local name=$1 max_len=$2
  shift 2
  local work=build-fuzz/$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  for seeds in "$@"; do
    cp "$seeds"/* "$work/corpus/"
  done
  if ! ASAN_OPTIONS=abort_on_error=1 "build-fuzz/bin/$name" "$work/corpus" \
      -max_total_time="$half" -max_len="$max_len" -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" >"$work/fuzz.log" 2>&1; then
    tail -n 60 "$work/fuzz.log" >&2
    echo "$name found a fault; its input is in $work/artifacts/" >&2
    exit 1
  fi
  echo "$name: $(grep -E '^stat::number_of_executed_units' "$work/fuzz.log" | awk '{print $2}') inputs in ${half} s"
}

fuzz ScoreFileFuzz 8192 tests/data/scorefile tests/data/fuzz
fuzz AudioReaderFuzz 8192 tests/data/fuzz-audio
