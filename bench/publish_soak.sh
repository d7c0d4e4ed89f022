#!/usr/bin/env bash
# qm03 publish left running while its broker goes away and comes back: the simulated
# converter at 450 frames/s, a local mosquitto restarted every RESTART seconds, and qm03's
# resident memory and thread count printed every RESTART seconds. Flat is the goal.
#   bench/publish_soak.sh [minutes] [restart-seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-60}"
restart="${2:-60}"
build="${BUILD_DIR:-build}"

. bench/common.sh

port=$((20000 + RANDOM % 20000))
printf 'listener %d 127.0.0.1\nallow_anonymous true\nuser %s\n' "$port" "$(id -un)" >"$work/broker.conf"
"$build/qm03-sim" --steady --rate 450 --link "$work/port" >"$work/sim.out" 2>&1 &
pids+=($!)
sleep 1
mosquitto -c "$work/broker.conf" >"$work/broker.log" 2>&1 &
broker=$!
"$build/qm03" publish --port "$work/port" --mqtt "127.0.0.1:$port" --signalk-udp "127.0.0.1:$((port + 1))" \
  >/dev/null 2>"$work/publish.err" &
publish=$!
pids+=("$publish")

rss() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
threads() { awk '/^Threads/ { print $2 }' "/proc/$1/status"; }
printf '%8s %10s %8s\n' seconds "RSS (kB)" threads
end=$((SECONDS + minutes * 60))
while ((SECONDS < end)); do
  sleep "$restart"
  kill "$broker" 2>/dev/null || true
  wait "$broker" 2>/dev/null || true
  printf '%8d %10d %8d\n' "$SECONDS" "$(rss "$publish")" "$(threads "$publish")"
  mosquitto -c "$work/broker.conf" >>"$work/broker.log" 2>&1 &
  broker=$!
done
kill "$broker" 2>/dev/null || true
echo "broker losses reported: $(grep -c 'connection lost' "$work/publish.err" || true)," \
  "comebacks: $(grep -c 'publishing to' "$work/publish.err" || true)"
