#!/usr/bin/env bash
# CPU share of one core that qm03-diagnostic takes while a simulated converter streams,
# first on the Status page, then on the Raw Data page, then with the converter gone
# (the simulator ended while connected). Runs the program under a virtual display;
# needs the packages xvfb and xdotool (scripts/setup installs them).
#   bench/page_cpu.sh [frames-per-second] [seconds-per-page]
set -euo pipefail
cd "$(dirname "$0")/.."
rate="${1:-450}"
seconds="${2:-20}"
build="${BUILD_DIR:-build}"
display=":$((90 + RANDOM % 9))"

. bench/common.sh

Xvfb "$display" -screen 0 1024x900x24 >/dev/null 2>&1 &
pids+=($!)
"$build/qm03-sim" --steady --rate "$rate" --link "$work/port" >"$work/sim.out" 2>&1 &
sim=$!
pids+=("$sim")
sleep 1
DISPLAY="$display" "$build/qm03-diagnostic" --port "$work/port" >"$work/app.out" 2>&1 &
app=$!
pids+=("$app")
sleep 2

export DISPLAY="$display"
window="$(xdotool search --name 'QM-03 Diagnostic tool' | tail -n 1)"
# Without a window manager the window sits at 0,0; the content area starts below the menu bar.
menu=19
click() { xdotool mousemove --window "$window" "$1" "$(($2 + menu))" click 1; }
click 381 31          # Connect
sleep 18              # the pages open 5.5 s after connecting, then the settings read takes 10 s

ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
measure() {
  local before after
  before="$(ticks)"
  sleep "$seconds"
  after="$(ticks)"
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v page="$1" \
    'BEGIN { printf "%-9s %5.1f %% of one core\n", page, 100 * t / hz / s }'
}
click 35 132          # Status tab
sleep 1
measure "Status"
click 261 132         # Raw Data tab
sleep 1
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
measure "Raw Data"
echo "RSS: $(awk '/VmRSS/ {print $2, $3}' "/proc/$app/status")"
kill "$sim"
sleep 1
measure "Unplugged"
