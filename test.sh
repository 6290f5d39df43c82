#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then does the
# same under AddressSanitizer and UndefinedBehaviorSanitizer (TAVRINO_SANITIZE=0 skips that).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

run_suite "$here/build" -DCMAKE_BUILD_TYPE=Release
if [ "${TAVRINO_SANITIZE:-1}" != "0" ]; then
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTAVRINO_SANITIZE=ON -DTAVRINO_BENCH=OFF
fi
