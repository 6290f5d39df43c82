#!/usr/bin/env bash
# Times the editor's start-up as a whole process: from launch with the
# 25,600-note benchmark score on the command line until the main window is
# mapped on a display of its own (Xvfb), and reads the process's peak memory
# (VmHWM) when the window maps and again, with the thread count, once it has
# come to rest (the synthesizer loads after the window). Prints each run and the
# minimum and median. Run after a Release build in build/.
#
#   scripts/bench-startup.sh [editor binary] [runs] [score]
#
# Without a score argument the benchmark score is written with
# tavrino_eighth_score; pass "-" to start with no score. The editor runs with
# empty settings and data folders (no server address, no recent files), so
# it neither waits for a server nor opens the login window.
#
# The window's mapping is heard, not polled: one xev on the root window
# reports each top-level window as the server maps it. Polling with a new
# xwininfo process every few milliseconds slowed the editor's own start-up
# by as much as it measured (on a virtual machine, nearly twice over).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
editor="${1:-$here/build/bin/tavrino}"
runs="${2:-7}"
score="${3:-}"
rest="${TAVRINO_BENCH_REST:-1.5}" # seconds after the window maps before memory is read

folder="${TMPDIR:-/tmp}/tavrino-bench"
mkdir -p "$folder"
if [ -z "$score" ]; then
  # Written afresh every time: a file left by an older build would be timed
  # instead of today's benchmark score.
  score="$folder/eighths-25600.tavr"
  "$here/build/bin/tavrino_eighth_score" "$score"
elif [ "$score" = "-" ]; then
  score=""
fi

for tool in Xvfb xwininfo xev stdbuf; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d "$folder/startup.XXXXXX")
xvfb_pid=""
editor_pid=""
XEV_PID=""
cleanup() {
  [ -z "$editor_pid" ] || kill -9 "$editor_pid" 2>/dev/null || true
  [ -z "$XEV_PID" ] || kill "$XEV_PID" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display of our own: the server picks the number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1000x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

# Milliseconds into the variable named $1, without starting a process or a
# subshell (bash 5).
now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  printf -v "$1" '%d' $((t / 1000))
}

status_field() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$2/status"; }
# The same into the variable named $3, read by the shell itself at the
# moment the window maps.
status_field_now() {
  local key value rest
  while read -r key value rest; do
    [ "$key" = "$1:" ] && { printf -v "$3" '%s' "$value"; return 0; }
  done <"/proc/$2/status"
  return 1
}
# User and system time of all the process's threads so far, in ms: on a busy
# machine it shows the work done when the wall time mostly shows the waiting.
cpu_ms() { awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print int(($12 + $13) * 1000 / hz) }' "/proc/$1/stat"; }

times=()
peaks=()
mapped_peaks=()
cpus=()
echo "editor: $editor"
echo "score:  ${score:-(none)}"
echo "load:   $(uptime)"
for run in $(seq "$runs"); do
  coproc XEV { exec stdbuf -oL xev -root -event substructure; }
  # Time for xev to connect and listen before there is anything to hear.
  sleep 0.2
  now_ms start
  if [ -n "$score" ]; then
    "$editor" "$score" >"$work/editor.log" 2>&1 &
  else
    "$editor" >"$work/editor.log" 2>&1 &
  fi
  editor_pid=$!
  mapped=""
  # "MapNotify event, ..." and on the next line "event 0x.., window 0x.., override NO".
  while read -r -t 30 line <&"${XEV[0]}"; do
    [[ "$line" == MapNotify* ]] || continue
    now_ms at
    status_field_now VmHWM "$editor_pid" peak_now 2>/dev/null || break
    read -r -t 5 line <&"${XEV[0]}" || break
    id=${line#*, window }
    id=${id%%,*}
    if xwininfo -id "$id" 2>/dev/null | grep -q '" Tavrino v1.0'; then
      mapped=$at
      mapped_peak=$peak_now
      cpu=$(cpu_ms "$editor_pid")
      break
    fi
  done
  kill "$XEV_PID" 2>/dev/null || true
  wait "$XEV_PID" 2>/dev/null || true
  XEV_PID=""
  [ -n "$mapped" ] || { echo "the editor ended or timed out before its window appeared:"; cat "$work/editor.log"; exit 1; }
  sleep "$rest"
  peak=$(status_field VmHWM "$editor_pid")
  rss=$(status_field VmRSS "$editor_pid")
  threads=$(status_field Threads "$editor_pid")
  kill -9 "$editor_pid" 2>/dev/null || true
  wait "$editor_pid" 2>/dev/null || true
  editor_pid=""
  ms=$((mapped - start))
  times+=("$ms")
  peaks+=("$peak")
  mapped_peaks+=("$mapped_peak")
  cpus+=("$cpu")
  printf 'run %2d: %5d ms to the window (%5d ms cpu), peak %6d kB at the window, %6d kB at rest (%6d kB resident), %3d threads\n' \
    "$run" "$ms" "$cpu" "$mapped_peak" "$peak" "$rss" "$threads"
done

stats() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "min %d  median %d", v[1], v[int((NR + 1) / 2)] }'; }
echo "time to window (ms): $(stats "${times[@]}")"
echo "cpu to window (ms):  $(stats "${cpus[@]}")"
echo "peak at the window (kB): $(stats "${mapped_peaks[@]}")"
echo "peak at rest (kB):    $(stats "${peaks[@]}")"
