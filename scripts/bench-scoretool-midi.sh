#!/usr/bin/env bash
# Times the MIDI export of the 25,600-note benchmark score in-process
# (tavrino_bench) and as a whole "scoretool midi" process (hyperfine when it
# is installed, else the shell's time). Run after a Release build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
"$bin/tavrino_bench" --benchmark_filter='MidiFile25600'
folder="${TMPDIR:-/tmp}/tavrino-bench"
# Written by the in-process benchmark above: the sound score, without the
# print layout of the other scripts' eighths-25600.tavr.
score="$folder/eighths-25600-sound.tavr"
out="$folder/eighths-25600-scoretool.mid"
if command -v hyperfine >/dev/null 2>&1; then
  hyperfine --warmup 3 "$bin/scoretool midi $score $out"
else
  time "$bin/scoretool" midi "$score" "$out"
fi
