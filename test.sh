#!/usr/bin/env bash
# What a reviewer checks, in order: installs what is missing, checks the
# formatting, builds everything with warnings as errors and runs every test
# (with a quick pass over the benchmarks), then builds the test programs and
# the tools they run again under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer and runs every test there (TAVRINO_SANITIZE=0
# skips that), while the score-file reader and the audio readers are fuzzed
# for half a minute each beside them (TAVRINO_FUZZ_SECONDS in all, 0 skips).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/check-format.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

fuzz_pid=""
fuzz_log="$here/build-fuzz/test-sh.log"

run_suite() {
  local dir=$1 test_jobs=$jobs
  shift
  cmake -S "$here" -B "$dir" -G Ninja -DTAVRINO_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # The fuzzer keeps one core busy while it runs.
  if [ -n "$fuzz_pid" ] && kill -0 "$fuzz_pid" 2>/dev/null; then
    test_jobs=$((jobs > 1 ? jobs - 1 : 1))
  fi
  ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" --timeout 300
}

# In a session of its own, so that a failure elsewhere stops the fuzzer and
# its build with the script.
start_fuzzing() {
  mkdir -p "$here/build-fuzz"
  setsid "$here/scripts/fuzz.sh" "$1" >"$fuzz_log" 2>&1 &
  fuzz_pid=$!
  trap 'kill -- -"$fuzz_pid" 2>/dev/null || true' EXIT
}

run_suite "$here/build" -DCMAKE_BUILD_TYPE=Release
if [ "${TAVRINO_FUZZ_SECONDS:-60}" != "0" ]; then
  start_fuzzing "${TAVRINO_FUZZ_SECONDS:-60}"
fi
if [ "${TAVRINO_SANITIZE:-1}" != "0" ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS="suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # Optimised a little: the tests run several times faster than unoptimised.
  # Line tables only (-g1): the reports keep their files, lines and frames,
  # and the tree compiles and links a quarter faster without the variables.
  run_suite "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
    -DTAVRINO_SANITIZE=ON -DTAVRINO_BENCH=OFF -DTAVRINO_TESTS_ONLY=ON
fi
if [ -n "$fuzz_pid" ]; then
  if ! wait "$fuzz_pid"; then
    cat "$fuzz_log" >&2
    exit 1
  fi
  trap - EXIT
  grep -v '^\[' "$fuzz_log" || true
fi
