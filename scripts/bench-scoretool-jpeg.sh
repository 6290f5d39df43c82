#!/usr/bin/env bash
# Times the JPEG page export of the benchmark score (16 staves, 200 measures,
# 25,600 notes: 40 pages) as a whole "scoretool jpeg" process, RUNS times
# (default 7) after one run that is not counted, and prints every run, the
# fastest and the median. The load average is printed before and after:
# figures taken on a busy machine are not comparable with a quiet one's.
# Run after a Release build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
runs="${RUNS:-7}"
folder="${TMPDIR:-/tmp}/tavrino-bench"
score="$folder/eighths-25600.tavr"
out="$folder/jpeg-pages"
mkdir -p "$out"
"$bin/tavrino_eighth_score" "$score"

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
errors="$folder/jpeg-stderr.txt"
if ! "$bin/scoretool" jpeg "$score" "$out/p" >/dev/null 2>"$errors"; then
  cat "$errors" >&2
  exit 1
fi
echo "pages: $(find "$out" -name 'p[0-9][0-9][0-9].jpg' | wc -l)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

TIMEFORMAT='%R %U %S'
walls=()
for ((i = 1; i <= runs; i++)); do
  if ! t=$({ time "$bin/scoretool" jpeg "$score" "$out/p" >/dev/null 2>"$errors"; } 2>&1); then
    cat "$errors" >&2
    exit 1
  fi
  read -r real user sys <<<"$t"
  echo "run $i: $real s wall, $user s user, $sys s system"
  walls+=("$real")
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s\n' "${walls[@]}" | sort -n | awk '{ w[NR] = $1 } END {
  printf "wall: fastest %.3f s, median %.3f s of %d runs\n", w[1], (NR % 2 ? w[(NR + 1) / 2] : (w[NR / 2] + w[NR / 2 + 1]) / 2), NR }'
