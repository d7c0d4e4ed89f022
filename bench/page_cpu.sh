#!/usr/bin/env bash
# What qm03-diagnostic costs next to CuteCom, a general Qt serial terminal showing the same
# simulated stream in hex, both measured over the same seconds on virtual displays of their own,
# and next to build/bare_window, a bare Qt Widgets window (two tabs, a label and a text box)
# as large as the program's: the floor any Qt Widgets program of that size starts from.
#   - start-up: from launch until the window is mapped, the bare window's too;
#   - CPU share of one core, the program on the Status page, then on the Raw Data page;
#   - resident memory after both pages, the bare window's once shown, and where both lie;
#   - the program alone: a line that talks nonsense (Status page), then the converter gone (the simulator
#     ended while connected).
# Each run prints a line; the medians (and ranges) over the runs come last.
# Needs xvfb, xdotool and cutecom (scripts/setup installs them); uses the programs in build/
# (or BUILD_DIR=) without building: qm03-diagnostic, qm03-sim and bare_window.
#   bench/page_cpu.sh [runs] [seconds-per-page] [frames-per-second]
#   JUNK_SECONDS=60 UNPLUGGED_SECONDS=10 SHOT=raw.png bench/page_cpu.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
seconds="${2:-20}"
rate="${3:-450}"
junk_seconds="${JUNK_SECONDS:-60}"
unplugged_seconds="${UNPLUGGED_SECONDS:-10}"
build="${BUILD_DIR:-build}"

. bench/common.sh

rss_mb() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# CPU share of both processes over the same seconds: "program cutecom".
measure_pair() {
  local a0 b0 a1 b1
  a0="$(cpu_ticks "$1")"; b0="$(cpu_ticks "$2")"
  sleep "$3"
  a1="$(cpu_ticks "$1")"; b1="$(cpu_ticks "$2")"
  echo "$(cpu_percent $((a1 - a0)) "$3") $(cpu_percent $((b1 - b0)) "$3")"
}

one_run() {
  local run="$1" dir="$work/run$1"
  local app_display cc_display bare_display
  mkdir -p "$dir/app-home" "$dir/cc-home/.config/CuteCom" "$dir/bare-home"
  start_xvfb
  app_display="$xvfb_display"
  start_xvfb
  cc_display="$xvfb_display"
  start_xvfb
  bare_display="$xvfb_display"

  mkfifo "$dir/sim-in"
  "$build/qm03-sim" --steady --rate "$rate" --link "$dir/port" <"$dir/sim-in" >"$dir/sim.out" 2>&1 &
  local sim=$!
  pids+=("$sim")
  exec 7>"$dir/sim-in"
  "$build/qm03-sim" --steady --rate "$rate" --link "$dir/cc-port" >"$dir/cc-sim.out" 2>&1 &
  pids+=($!)
  # CuteCom keeps its session here: the port, and no reconnecting (it would close a pty,
  # which no device list shows).
  cat >"$dir/cc-home/.config/CuteCom/CuteCom5.conf" <<EOF
[sessions]
1\\BaudRate=57600
1\\DataBits=8
1\\Device=$dir/cc-port
1\\FlowControl=0
1\\OpenMode=3
1\\Parity=0
1\\StopBits=1
1\\autoReconnect=false
1\\name=Default
1\\showCtrlCharacters=false
1\\showTimestamp=false
size=1
EOF
  sleep 1

  local t0 app_ms cc_ms app_window cc_window
  t0="$(now_ms)"
  HOME="$dir/app-home" XDG_RUNTIME_DIR="$dir" DISPLAY="$app_display" \
    "$build/qm03-diagnostic" --port "$dir/port" >"$dir/app.out" 2>&1 &
  local app=$!
  pids+=("$app")
  app_window="$(window_mapped "$app_display" 'QM-03 Diagnostic tool')" || { tail -n 5 "$dir/app.out" >&2; return 1; }
  app_ms=$(($(now_ms) - t0))
  t0="$(now_ms)"
  HOME="$dir/cc-home" XDG_CONFIG_HOME="$dir/cc-home/.config" XDG_RUNTIME_DIR="$dir" \
    DISPLAY="$cc_display" cutecom >"$dir/cc.out" 2>&1 &
  local cc=$!
  pids+=("$cc")
  cc_window="$(window_mapped "$cc_display" '^CuteCom')" || { tail -n 5 "$dir/cc.out" >&2; return 1; }
  cc_ms=$(($(now_ms) - t0))
  # The window's backing store grows with its area: the yardstick takes the program's size.
  local bare_ms app_size
  app_size="$(DISPLAY="$app_display" xdotool getwindowgeometry "$app_window" | awk '/Geometry:/ {print $2}')"
  t0="$(now_ms)"
  HOME="$dir/bare-home" XDG_RUNTIME_DIR="$dir" DISPLAY="$bare_display" \
    "$build/bare_window" "$app_size" >"$dir/bare.out" 2>&1 &
  local bare=$!
  pids+=("$bare")
  window_mapped "$bare_display" '^Bare Qt yardstick$' >/dev/null || { tail -n 5 "$dir/bare.out" >&2; return 1; }
  bare_ms=$(($(now_ms) - t0))
  sleep 1

  # Without a window manager both windows sit at 0,0; the program's content area starts
  # below its menu bar.
  local menu=19
  DISPLAY="$app_display" xdotool mousemove --window "$app_window" 381 $((31 + menu)) click 1  # Connect
  DISPLAY="$cc_display" xdotool mousemove --window "$cc_window" 101 640 click 1              # Hex output
  DISPLAY="$cc_display" xdotool mousemove --window "$cc_window" 50 43 click 1                # Open
  # A pty has no modem lines; CuteCom says so in a box and goes on reading, but closes the
  # port when the box is answered. Out of sight, the box leaves the whole output in view.
  local box
  if box="$(window_mapped "$cc_display" '^Device Error$' 2>/dev/null)"; then
    DISPLAY="$cc_display" xdotool windowunmap "$box"
  fi
  # The bare window has settled; it is gone before the CPU is measured.
  sleep 1
  local bare_rss
  bare_rss="$(rss_mb "$bare")"
  bench/rss_libraries.sh "$bare" 12 >"$work/bare-libraries"
  kill "$bare"
  sleep 17  # the pages open 5.5 s after connecting, then the settings read takes 10 s

  local status raw
  DISPLAY="$app_display" xdotool mousemove --window "$app_window" 35 $((132 + menu)) click 1   # Status tab
  sleep 1
  status="$(measure_pair "$app" "$cc" "$seconds")"
  DISPLAY="$app_display" xdotool mousemove --window "$app_window" 261 $((132 + menu)) click 1  # Raw Data tab
  sleep 1
  [ -n "${SHOT:-}" ] && DISPLAY="$app_display" import -window root "$SHOT"
  [ -n "${CC_SHOT:-}" ] && DISPLAY="$cc_display" import -window root "$CC_SHOT"
  raw="$(measure_pair "$app" "$cc" "$seconds")"
  local app_rss cc_rss
  app_rss="$(rss_mb "$app")"
  cc_rss="$(rss_mb "$cc")"
  bench/rss_libraries.sh "$app" 12 >"$work/libraries"
  kill "$cc"

  # Nonsense, on the Status page: past the baud fallback, then the line stays at 9600 and
  # still makes no sense.
  DISPLAY="$app_display" xdotool mousemove --window "$app_window" 35 $((132 + menu)) click 1
  echo "garbage on" >&7
  sleep 5
  local junk unplugged
  junk="$(cpu_share "$app" "$junk_seconds")"
  exec 7>&-
  kill "$sim"
  sleep 1
  unplugged="$(cpu_share "$app" "$unplugged_seconds")"
  kill "$app"

  set -- $status
  local s_app=$1 s_cc=$2
  set -- $raw
  local r_app=$1 r_cc=$2
  printf '%s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s\n' "$run" \
    "$s_app" "$s_cc" "$(ratio "$s_app" "$s_cc")" \
    "$r_app" "$r_cc" "$(ratio "$r_app" "$r_cc")" \
    "$app_rss" "$cc_rss" "$(ratio "$app_rss" "$cc_rss")" \
    "$app_ms" "$cc_ms" "$(ratio "$app_ms" "$cc_ms")" "$junk" "$unplugged" \
    "$bare_rss" "$(ratio "$app_rss" "$bare_rss")" "$bare_ms" "$(ratio "$app_ms" "$bare_ms")" >>"$work/runs"
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}

columns="run status% cutecom% ratio raw% cutecom% ratio rss-MB cutecom-MB ratio start-ms cutecom-ms ratio junk% unplugged% bare-MB ratio bare-ms ratio"
echo "$columns" | tr ' ' '\t'
: >"$work/runs"
for run in $(seq "$runs"); do
  one_run "$run"
  tail -n 1 "$work/runs" | tr ' ' '\t'
done

# Median and range of each column.
summary() {
  local col="$1" values
  values="$(awk -v c="$col" '{print $c}' "$work/runs" | sort -n)"
  printf '%s (%s–%s)' "$(echo "$values" | median)" "$(echo "$values" | head -n 1)" "$(echo "$values" | tail -n 1)"
}
echo
echo "median (range) of $runs runs, $rate frames/s, $seconds s a page, junk $junk_seconds s:"
printf '  CPU, Status page:   %s %% of a core; CuteCom %s %%; ratio %s\n' "$(summary 2)" "$(summary 3)" "$(summary 4)"
printf '  CPU, Raw Data page: %s %%; CuteCom %s %%; ratio %s\n' "$(summary 5)" "$(summary 6)" "$(summary 7)"
printf '  RSS:                %s MB; CuteCom %s MB; ratio %s\n' "$(summary 8)" "$(summary 9)" "$(summary 10)"
printf '                      bare window %s MB; ratio %s\n' "$(summary 16)" "$(summary 17)"
printf '  start to window:    %s ms; CuteCom %s ms; ratio %s\n' "$(summary 11)" "$(summary 12)" "$(summary 13)"
printf '                      bare window %s ms; ratio %s\n' "$(summary 18)" "$(summary 19)"
printf '  junk:               %s %%\n' "$(summary 14)"
printf '  unplugged:          %s %%\n' "$(summary 15)"
echo
echo "the program's resident memory in the last run (bench/rss_libraries.sh):"
cat "$work/libraries"
echo
echo "the bare window's:"
cat "$work/bare-libraries"
