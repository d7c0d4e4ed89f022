#!/usr/bin/env bash
# `qm03 monitor` on 1, 2 and 4 simulated converters at once: its share of one core while
# they stream, and its resident memory, with what each added converter costs.
#   bench/monitor_converters.sh [frames-per-second] [seconds]
# BUILD_DIR names the build to measure (default build); each figure is the median of
# RUNS runs (default 3). The simulators' own CPU is not counted.
set -euo pipefail
cd "$(dirname "$0")/.."
rate="${1:-450}"
seconds="${2:-20}"
build="${BUILD_DIR:-build}"
runs="${RUNS:-3}"

. bench/common.sh

rss_kb() { awk '/VmRSS/ { print $2 }' "/proc/$1/status"; }

# One run on `n` converters: "cpu-percent rss-kB".
measure() {
  local n="$1" run="$2" ports=() sims=() i monitor cpu rss
  for i in $(seq "$n"); do
    link="$work/run$run-n$n/port$i"
    mkdir -p "$(dirname "$link")"
    "$build/qm03-sim" --steady --rate "$rate" --link "$link" >/dev/null 2>&1 &
    sims+=($!)
    pids+=($!)
    ports+=(--port "$link")
  done
  sleep 1
  "$build/qm03" monitor "${ports[@]}" --json >/dev/null 2>"$work/err" &
  monitor=$!
  pids+=("$monitor")
  # Past the start and the identity reads.
  sleep 3
  cpu="$(cpu_share "$monitor" "$seconds")"
  rss="$(rss_kb "$monitor")"
  kill "$monitor" "${sims[@]}"
  wait "$monitor" "${sims[@]}" 2>/dev/null || true
  echo "$cpu $rss"
}

printf 'qm03 monitor at %d frames/s per converter, %d s, median of %d runs\n' "$rate" "$seconds" "$runs"
printf '%-11s %12s %10s %22s %18s\n' converters 'CPU % core' 'RSS MB' 'CPU per converter %' 'RSS per added MB'
base_cpu=""
base_rss=""
for n in 1 2 4; do
  for run in $(seq "$runs"); do measure "$n" "$run"; done >"$work/n$n"
  cpu="$(awk '{ print $1 }' "$work/n$n" | median)"
  rss="$(awk '{ print $2 }' "$work/n$n" | median)"
  [ -z "$base_cpu" ] && base_cpu="$cpu" && base_rss="$rss"
  awk -v n="$n" -v cpu="$cpu" -v rss="$rss" -v brss="$base_rss" 'BEGIN {
    added = n > 1 ? sprintf("%.2f", (rss - brss) / 1024 / (n - 1)) : "-"
    printf "%-11d %12.2f %10.1f %22.2f %18s\n", n, cpu, rss / 1024, cpu / n, added
  }'
done
