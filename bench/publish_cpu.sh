#!/usr/bin/env bash
# The extra CPU that publishing costs: `qm03 monitor` and `qm03 publish` (to a local
# mosquitto broker and a Signal K UDP port) in turn on the same simulated stream, the
# median of RUNS runs of each (default 3). Needs mosquitto (scripts/setup installs it).
#   bench/publish_cpu.sh [frames-per-second] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
rate="${1:-450}"
seconds="${2:-15}"
build="${BUILD_DIR:-build}"
runs="${RUNS:-3}"

. bench/common.sh

port=$((20000 + RANDOM % 20000))
printf 'listener %d 127.0.0.1\nallow_anonymous true\nuser %s\n' "$port" "$(id -un)" >"$work/broker.conf"
mosquitto -c "$work/broker.conf" >"$work/broker.log" 2>&1 &
pids+=($!)
"$build/qm03-sim" --steady --rate "$rate" --link "$work/port" >"$work/sim.out" 2>&1 &
pids+=($!)
sleep 1

# Percent of one core that the command takes once it runs.
cpu() {
  "$build/qm03" "$@" --port "$work/port" >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  local share
  share="$(cpu_share "$pid" "$seconds")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$share"
}

for _ in $(seq "$runs"); do
  echo "$(cpu monitor) $(cpu publish --mqtt "127.0.0.1:$port" --signalk-udp "127.0.0.1:$((port + 1))")"
done >"$work/runs"
monitor="$(awk '{ print $1 }' "$work/runs" | median)"
publish="$(awk '{ print $2 }' "$work/runs" | median)"
printf 'qm03 monitor at %d frames/s:  %5.2f %% of one core\n' "$rate" "$monitor"
printf 'qm03 publish at %d frames/s:  %5.2f %% of one core\n' "$rate" "$publish"
awk -v m="$monitor" -v p="$publish" 'BEGIN { printf "publishing adds:              %5.2f %% of one core\n", p - m }'
