#!/usr/bin/env bash
# What each converter costs the window when several are connected at once: the program's
# CPU share of one core with 1, 2 and 4 simulated converters streaming together (the
# Status page shown, the list of converters beside it from two on), and its resident
# memory per added converter. Each converter is measured after its settings read.
# Each run prints a line per count; the medians over the runs come last.
# Needs xvfb and xdotool (scripts/setup installs them); uses the programs in build/ (or
# BUILD_DIR=) without building.
#   bench/converters_cpu.sh [runs] [seconds] [frames-per-second]
#   SHOT=two.png bench/converters_cpu.sh 1 10
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
seconds="${2:-20}"
rate="${3:-450}"
build="${BUILD_DIR:-build}"
counts="1 2 4"

. bench/common.sh

rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

# The window with $1 converters, run $2: sets $cpu and $rss (kB). Not in a subshell, so
# that what it starts is ended at exit whatever happens.
one_window() {
  local n="$1" dir="$work/run$2-n$1" started=() ports=() i
  mkdir -p "$dir/home"
  start_xvfb
  local display="$xvfb_display"
  started+=("${pids[-1]}")
  for i in $(seq "$n"); do
    "$build/qm03-sim" --steady --rate "$rate" --link "$dir/port$i" >"$dir/sim$i.out" 2>&1 &
    pids+=($!)
    started+=($!)
    ports+=(--port "$dir/port$i")
  done
  sleep 1

  HOME="$dir/home" XDG_RUNTIME_DIR="$dir" DISPLAY="$display" "$build/qm03-diagnostic" "${ports[@]}" \
    >"$dir/app.out" 2>&1 &
  local app=$!
  pids+=("$app")
  started+=("$app")
  local window
  window="$(window_mapped "$display" 'QM-03 Diagnostic tool')" || {
    tail -n 5 "$dir/app.out" >&2
    end_all "${started[@]}"
    return 1
  }
  sleep 1
  # Without a window manager the window sits at 0,0; its content area starts below the
  # menu bar. Connect takes the last port listed; each chooser offers the last free one.
  # Nothing gives the window the keyboard back when a dialog closes: a click on the
  # product picture does.
  local menu=19
  DISPLAY="$display" xdotool mousemove --window "$window" 381 $((31 + menu)) click 1
  for i in $(seq 2 "$n"); do
    sleep 0.5
    DISPLAY="$display" xdotool mousemove --window "$window" 120 $((80 + menu)) click 1
    DISPLAY="$display" xdotool key ctrl+shift+n  # File › Connect another converter…
    sleep 0.5
    DISPLAY="$display" xdotool key Return
  done
  sleep 18  # the pages open 5.5 s after connecting, then the settings reads take 10 s

  # Every simulator's line is open in the program.
  local open
  open="$(for i in $(seq "$n"); do
    pty="$(awk '/^PORT / {print $2}' "$dir/sim$i.out")"
    ls -l "/proc/$app/fd" 2>/dev/null | grep -c -- "-> $pty\$" || true
  done | awk '$1 > 0' | wc -l)"
  if [ "$open" != "$n" ]; then
    echo "the window holds $open of $n converters' lines" >&2
    end_all "${started[@]}"
    return 1
  fi

  cpu="$(cpu_share "$app" "$seconds")"
  rss="$(rss_kb "$app")"
  if [ -n "${SHOT:-}" ] && [ "$n" = 2 ]; then DISPLAY="$display" import -window root "$SHOT"; fi
  end_all "${started[@]}"
}

end_all() {
  for p in "$@"; do kill "$p" 2>/dev/null || true; done
  for p in "$@"; do wait "$p" 2>/dev/null || true; done
}

printf 'run\tconverters\tcpu%%\tper-converter%%\trss-MB\n'
: >"$work/runs"
for run in $(seq "$runs"); do
  for n in $counts; do
    # A virtual display can fail to start (another program took its number): once more.
    one_window "$n" "$run" || one_window "$n" "$run"
    per="$(awk -v c="$cpu" -v n="$n" 'BEGIN { printf "%.2f", c / n }')"
    echo "$run $n $cpu $per $rss" >>"$work/runs"
    printf '%s\t%s\t%s\t%s\t%.1f\n' "$run" "$n" "$cpu" "$per" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
  done
done

# Medians over the runs, for one count: CPU share, per converter, resident kB.
med() { awk -v n="$1" -v c="$2" '$2 == n {print $c}' "$work/runs" | median; }
cpu1="$(med 1 3)"
echo
echo "median of $runs runs, $rate frames/s from each converter, $seconds s each, Status page:"
previous=""
for n in $counts; do
  cpu="$(med "$n" 3)"
  per="$(med "$n" 4)"
  rss="$(med "$n" 5)"
  printf '  %s converter(s): CPU %s %% of a core, %s %% each (%s of one alone); RSS %.1f MB' \
    "$n" "$cpu" "$per" "$(awk -v a="$per" -v b="$cpu1" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" \
    "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
  # The second converter also brings the list of converters and the port chooser, made once.
  if [ -n "$previous" ]; then
    set -- $previous
    printf '; each added since %s: CPU %.2f %%, RSS %.2f MB' "$1" \
      "$(awk -v a="$cpu" -v b="$2" -v n="$n" -v m="$1" 'BEGIN { print (a - b) / (n - m) }')" \
      "$(awk -v a="$rss" -v b="$3" -v n="$n" -v m="$1" 'BEGIN { print (a - b) / 1024 / (n - m) }')"
  fi
  echo
  previous="$n $cpu $rss"
done
