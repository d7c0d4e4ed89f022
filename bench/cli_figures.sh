#!/usr/bin/env bash
# Figures of the command-line program and of the window's start, against a simulated
# converter: `qm03 info` from start to exit, `qm03 monitor`'s CPU while the converter
# streams, and the window's time until it is mapped and its memory once shown. Needs
# xvfb and xdotool (scripts/setup installs them).
#   bench/cli_figures.sh [frames-per-second] [seconds]
# BUILD_DIR names the build to measure (default build); each figure is the median of
# RUNS runs (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
rate="${1:-450}"
seconds="${2:-20}"
build="${BUILD_DIR:-build}"
runs="${RUNS:-5}"

. bench/common.sh

"$build/qm03-sim" --steady --rate "$rate" --link "$work/port" >"$work/sim.out" 2>&1 &
pids+=($!)
sleep 1

if [ -x "$build/qm03" ]; then
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$build/qm03" info --port "$work/port" >/dev/null
    echo $(( ($(date +%s%N) - start) / 1000000 ))
  done | median | awk '{ printf "qm03 info, start to exit:      %5d ms\n", $1 }'

  "$build/qm03" monitor --port "$work/port" >/dev/null &
  monitor=$!
  pids+=("$monitor")
  sleep 2
  printf 'qm03 monitor at %d frames/s: %5.2f %% of one core\n' "$rate" "$(cpu_share "$monitor" "$seconds")"
  kill "$monitor"
fi

start_xvfb
display="$xvfb_display"
export DISPLAY="$display"
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$build/qm03-diagnostic" --port "$work/port" >/dev/null 2>&1 &
  app=$!
  window_mapped "$display" 'QM-03 Diagnostic tool' >/dev/null
  mapped=$(( ($(date +%s%N) - start) / 1000000 ))
  sleep 1
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$app/status")
  kill "$app"
  wait "$app" 2>/dev/null || true
  echo "$mapped $rss"
done >"$work/window"
awk '{ print $1 }' "$work/window" | median | awk '{ printf "window, start to mapped:       %5d ms\n", $1 }'
awk '{ print $2 }' "$work/window" | median | awk '{ printf "window RSS once shown:         %5.1f MB\n", $1 / 1024 }'
