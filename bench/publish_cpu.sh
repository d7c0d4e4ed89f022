#!/usr/bin/env bash
# What publishing costs: `qm03 monitor`, `qm03 publish` to a local mosquitto broker, and
# `qm03 publish` to the broker and a Signal K UDP port, in turn on the same simulated
# stream: each one's share of a core, resident memory and threads once it runs, the median
# of RUNS runs of each (default 3). Needs mosquitto (scripts/setup installs it).
#   bench/publish_cpu.sh [frames-per-second] [seconds]
# BUILD_DIR names the build to measure (default build).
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

status_field() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }

# "cpu-percent rss-kB threads" of the command once it runs; RSS and threads at the end.
measure() {
  "$build/qm03" "$@" --port "$work/port" >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  local share
  share="$(cpu_share "$pid" "$seconds")"
  echo "$share $(status_field "$pid" VmRSS) $(status_field "$pid" Threads)"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

commands=(monitor
          "publish --mqtt 127.0.0.1:$port"
          "publish --mqtt 127.0.0.1:$port --signalk-udp 127.0.0.1:$((port + 1))")
labels=("qm03 monitor" "qm03 publish, MQTT" "qm03 publish, MQTT + Signal K")
for _ in $(seq "$runs"); do
  for i in "${!commands[@]}"; do
    read -ra args <<<"${commands[$i]}"
    echo "$(measure "${args[@]}")" >>"$work/runs$i"
  done
done
printf '%d frames/s, %d s, median of %d runs\n' "$rate" "$seconds" "$runs"
printf '%-32s %12s %8s %8s\n' command 'CPU % core' 'RSS MB' threads
for i in "${!commands[@]}"; do
  cpu="$(awk '{ print $1 }' "$work/runs$i" | median)"
  rss="$(awk '{ print $2 }' "$work/runs$i" | median)"
  threads="$(awk '{ print $3 }' "$work/runs$i" | median)"
  printf '%-32s %12.2f %8.1f %8d\n' "${labels[$i]}" "$cpu" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$threads"
  [ "$i" = 0 ] && monitor="$cpu"
done
publish="$(awk '{ print $1 }' "$work/runs1" | median)"
awk -v m="$monitor" -v p="$publish" 'BEGIN { printf "MQTT publishing adds:            %12.2f %% of one core\n", p - m }'
