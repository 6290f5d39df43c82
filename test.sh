#!/usr/bin/env bash
# What a reviewer checks, in order: installs what is missing, checks the
# formatting, builds everything with warnings as errors and runs every test
# (with a quick pass over the benchmarks), then the same under AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer (TAVRINO_SANITIZE=0 skips that),
# then fuzzes the score-file reader and the audio readers for half a minute
# each (TAVRINO_FUZZ_SECONDS in all, 0 skips).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/check-format.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S "$here" -B "$dir" -G Ninja -DTAVRINO_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

run_suite "$here/build" -DCMAKE_BUILD_TYPE=Release
if [ "${TAVRINO_SANITIZE:-1}" != "0" ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTAVRINO_SANITIZE=ON -DTAVRINO_BENCH=OFF
fi
if [ "${TAVRINO_FUZZ_SECONDS:-60}" != "0" ]; then
  "$here/scripts/fuzz.sh" "${TAVRINO_FUZZ_SECONDS:-60}"
fi
