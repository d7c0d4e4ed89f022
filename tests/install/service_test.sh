#!/usr/bin/env bash
# The publishing service on a machine without systemd as PID 1: the qm03 package's maintainer
# scripts as dpkg runs them, with and without a running systemd, and the real qm03 publish
# inside the unit's restrictions, rebuilt with setpriv, bubblewrap and seccomp, against the
# simulator: it loads its publishing plugin from the installed layout's lib folder, publishes
# to MQTT and Signal K, takes the port's lock where the window sees it, and ends well on
# SIGTERM. Needs root (to fake a running systemd and to change users); skipped (77) otherwise.
#   service_test.sh BUILD_DIR
set -uo pipefail
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../.." && pwd)"
unit="$source/packaging/qm03-publish@.service"
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root"; exit 77; }
for tool in unshare setpriv bwrap systemd-analyze /usr/bin/python3 deb-systemd-invoke mosquitto mosquitto_sub; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool missing (scripts/setup installs it)"; exit 1; }
done
work="$(mktemp -d)"
pids=()
cleanup() {
  ((${#pids[@]})) && kill "${pids[@]}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- Maintainer scripts -------------------------------------------------------------------
# Each runs in its own mount namespace over an empty /run, with or without
# /run/systemd/system, and a systemctl on PATH that only logs. policy-rc.d, which may forbid
# every action on a build machine, allows them, so the real deb-systemd-invoke gets through.
fake="$work/fake"
mkdir -p "$fake"
printf '#!/bin/sh\necho "systemctl $*" >>"$SYSTEMCTL_LOG"\n' >"$fake/systemctl"
printf '#!/bin/sh\nexit 0\n' >"$fake/policy-rc.d"
chmod 755 "$fake/systemctl" "$fake/policy-rc.d"
# A file the instance pattern would match, to catch a pattern left to the shell.
touch "$work/qm03-publish@x.service"
run_script() { # systemd(yes|no) dpkg_root script arguments...
  local systemd="$1" dpkg_root="$2" script="$3"
  shift 3
  SYSTEMCTL_LOG="$work/log" DPKG_ROOT="$dpkg_root" PATH="$fake:$PATH" unshare --mount --propagation private \
    sh -c 'mount -t tmpfs tmpfs /run || exit 90
           [ "$1" = yes ] && mkdir -p /run/systemd/system
           [ -e /usr/sbin/policy-rc.d ] && { mount --bind "$2" /usr/sbin/policy-rc.d || exit 91; }
           cd "$3" || exit 92
           shift 3
           exec "$@"' sh "$systemd" "$fake/policy-rc.d" "$work" "$source/packaging/qm03.$script" "$@"
}
# systemd running | DPKG_ROOT | script | arguments | systemctl calls, ';' between them
while IFS='|' read -r systemd dpkg_root script arguments calls; do
  rm -f "$work/log"
  read -ra args <<<"$arguments"
  output="$(run_script "$systemd" "$dpkg_root" "$script" "${args[@]}" 2>&1)"
  status=$?
  got="$( [ -f "$work/log" ] && paste -sd ';' "$work/log")"
  case_name="$script ${arguments:-(no arguments)} (systemd $systemd${dpkg_root:+, DPKG_ROOT $dpkg_root})"
  [ "$status" = 0 ] || fail "$case_name: exit $status: $output"
  [ "$got" = "$calls" ] || fail "$case_name: '$got'; wanted '$calls'"
done <<'ROWS'
yes||postinst|configure|systemctl --system daemon-reload
yes||postinst|configure 2.0.8|systemctl --system daemon-reload;systemctl try-restart qm03-publish@*.service
yes||postinst|abort-upgrade 2.0.9|systemctl --system daemon-reload;systemctl try-restart qm03-publish@*.service
yes||postinst|triggered foo|
yes||prerm|remove|systemctl stop qm03-publish@*.service
yes||prerm|upgrade 2.0.10|
yes||prerm|deconfigure in-favour other 1.0|
yes||postrm|remove|systemctl --system daemon-reload
yes||postrm|purge|
yes||postrm|upgrade 2.0.10|
no||postinst|configure|
no||postinst|configure 2.0.8|
no||prerm|remove|
no||postrm|remove|
no||postrm|purge|
yes|/srv/chroot|postinst|configure 2.0.8|
yes|/srv/chroot|prerm|remove|
yes|/srv/chroot|postrm|remove|
ROWS
for script in postinst prerm postrm; do
  [ -x "$source/packaging/qm03.$script" ] || fail "packaging/qm03.$script is not executable"
  sh -n "$source/packaging/qm03.$script" || fail "packaging/qm03.$script: not POSIX sh"
done

# --- qm03 publish inside the unit's restrictions ----------------------------------------------
# systemd directive -> what stands in for it here:
#   DynamicUser=, SupplementaryGroups=dialout  setpriv: uid nobody, group dialout only
#   CapabilityBoundingSet=, AmbientCapabilities=, NoNewPrivileges=  setpriv
#   PrivateUsers=        bubblewrap's user namespace, which maps nobody alone; dialout shows as
#                        nogroup yet still opens the device, a root:dialout 0660 node here
#   ProtectSystem=strict, ProtectHome=, PrivateTmp=, ReadWritePaths=, StateDirectory=
#                        read-only /, empty /tmp /var/tmp /home /root, the unit's paths and the
#                        state folder writable
#   DevicePolicy=closed, DeviceAllow=   a /dev with the adapter's node and the pseudo devices
#   ProtectProc=invisible, ProcSubset=pid   a /proc mounted hidepid=invisible,subset=pid
#   PrivateIPC=, ProtectHostname=       IPC and UTS namespaces
#   SystemCallFilter=, SystemCallArchitectures=, RestrictAddressFamilies=, MemoryDenyWriteExecute=
#                        unit_seccomp.py, from the unit's own lines
#   UMask=               the unit's umask
chmod 755 "$work"
cp "$build/qm03" "$build/qm03-sim" "$work/" || { echo "FAIL: no qm03 and qm03-sim in $build"; exit 1; }
# As installed: the program in bin, its plugin in lib/qm03-diagnostic/plugins, which it
# maps executable under MemoryDenyWriteExecute.
mkdir -p "$work/usr/bin" "$work/usr/lib/qm03-diagnostic/plugins"
mv "$work/qm03" "$work/usr/bin/qm03"
cp "$build/plugins/qm03-publish.so" "$work/usr/lib/qm03-diagnostic/plugins/" ||
  { echo "FAIL: no plugins/qm03-publish.so in $build"; exit 1; }
# The sandbox hides /tmp and /home, where the sources may be.
cp "$here/unit_seccomp.py" "$unit" "$work/"
mkdir -p "$work/proc" "$work/state"
chown 65534:65534 "$work/state"
dialout="$(getent group dialout | cut -d: -f3)"
[ -n "$dialout" ] || { echo "FAIL: no group dialout"; exit 1; }
setting() { sed -n "s/^$1=//p" "$unit"; }
umask_value="$(setting UMask)"
writable=()
for path in $(setting ReadWritePaths); do
  path="$(realpath -e "${path#-}" 2>/dev/null)" || continue
  [[ " ${writable[*]} " == *" $path "* ]] || writable+=("$path")
done
binds=()
for path in "${writable[@]}"; do binds+=(--bind "$path" "$path"); done

coproc sim { exec "$work/qm03-sim" --link "$work/port"; }
pids+=("$sim_PID")
read -r -t 10 _ pty <&"${sim[0]}" || { echo "FAIL: the simulator made no port"; exit 1; }
chgrp "$dialout" "$pty" && chmod 660 "$pty"
# Counts the Signal K datagrams, up to three, for at most 15 s: its port, then the count.
/usr/bin/python3 -c '
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
s.settimeout(15)
n = 0
try:
    while n < 3:
        s.recv(65536)
        n += 1
except socket.timeout:
    pass
print(n, flush=True)' >"$work/udp" &
pids+=("$!")
listener=$!
for _ in $(seq 100); do
  udp="$(head -n 1 "$work/udp" 2>/dev/null)"
  [ -n "$udp" ] && break
  sleep 0.1
done
[ -n "$udp" ] || { echo "FAIL: no UDP listener"; exit 1; }

# A broker on this machine alone; the program finds it by name.
broker="$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$broker" >"$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" >"$work/mosquitto.log" 2>&1 &
pids+=("$!")
answered=""
for _ in $(seq 100); do
  mosquitto_pub -h 127.0.0.1 -p "$broker" -t probe -n 2>/dev/null && answered=yes && break
  sleep 0.1
done
[ "$answered" ] || { echo "FAIL: the broker did not answer: $(cat "$work/mosquitto.log")"; exit 1; }
mosquitto_sub -h 127.0.0.1 -p "$broker" -t 'qm03/#' -C 1 -W 30 >"$work/mqtt" 2>&1 &
subscriber=$!
pids+=("$subscriber")

unshare --mount --propagation private sh -c '
  work="$1" umask_value="$2"
  shift 2
  mount -t proc -o hidepid=invisible,subset=pid proc "$work/proc" || exit 92
  umask "$umask_value" || exit 93
  exec "$@"' sh "$work" "$umask_value" \
  setpriv --reuid=65534 --regid=65534 --groups="$dialout" --inh-caps=-all --bounding-set=-all --no-new-privs \
  bwrap --unshare-user --unshare-ipc --unshare-uts --die-with-parent \
  --ro-bind / / --tmpfs /tmp --tmpfs /var/tmp --tmpfs /home --tmpfs /root \
  --ro-bind "$work" "$work" --bind "$work/state" "$work/state" "${binds[@]}" \
  --dev /dev --tmpfs /dev/pts --dev-bind "$pty" "$pty" --ro-bind "$work/proc" /proc \
  -- /usr/bin/python3 "$work/unit_seccomp.py" "$work/$(basename "$unit")" -- \
  "$work/usr/bin/qm03" publish --port "$work/port" --mqtt "localhost:$broker" --signalk-udp "127.0.0.1:$udp" \
  --record "$work/state" \
  >"$work/publish.log" 2>&1 &
sandbox=$!
pids+=("$sandbox")

# Named after the device the port's link leads to.
pty_name="${pty#/dev/}"
lock="/run/lock/LCK..${pty_name//\//_}"
for _ in $(seq 100); do
  [ -s "$lock" ] && break
  kill -0 "$sandbox" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$lock" ]; then
  fail "no lock at $lock; the service's output:"
  cat "$work/publish.log"
  exit 1
fi
pid="$(head -n 1 "$lock")"
[ "$(cat "/proc/$pid/comm" 2>/dev/null)" = qm03 ] || fail "the lock names process $pid, not qm03"
# The restrictions in force on the running program: field | value in /proc/PID/status
while IFS='|' read -r field value; do
  got="$(sed -n "s/^$field:[[:space:]]*//p" "/proc/$pid/status" | sed 's/[[:space:]]*$//')"
  [ "$got" = "$value" ] || fail "the program's $field: '$got'; wanted '$value'"
done <<ROWS
Uid|65534	65534	65534	65534
Groups|$dialout
CapInh|0000000000000000
CapPrm|0000000000000000
CapEff|0000000000000000
CapBnd|0000000000000000
CapAmb|0000000000000000
NoNewPrivs|1
Seccomp|2
Seccomp_filters|3
ROWS
grep -qF " $work/usr/lib/qm03-diagnostic/plugins/qm03-publish.so" "/proc/$pid/maps" ||
  fail "the program has not mapped its plugin from $work/usr/lib/qm03-diagnostic/plugins"
[ "$(stat -c '%U %a' "$lock")" = "nobody 644" ] || fail "the lock is $(stat -c '%U %a' "$lock"); wanted nobody's, 644"

# The window, another account in dialout, finds the port taken and names its holder.
other="$(setpriv --reuid=65533 --regid=65533 --groups="$dialout" "$work/usr/bin/qm03" publish --port "$work/port" \
  --signalk-udp 127.0.0.1:9 2>&1)"
status=$?
[ "$status" = 3 ] || fail "a second qm03 on the port: exit $status; wanted 3"
grep -qF "Another program is using $work/port: qm03 (process $pid, account nobody)" <<<"$other" ||
  fail "a second qm03 on the port does not name the service: $other"

wait "$listener"
datagrams="$(sed -n 2p "$work/udp")"
[ "${datagrams:-0}" = 3 ] || fail "Signal K datagrams received: ${datagrams:-0}; wanted 3"
wait "$subscriber" || fail "nothing published to MQTT: $(cat "$work/mqtt")"
ls "$work/state"/*.csv >/dev/null 2>&1 || fail "no status log in the state folder"

kill -TERM "$pid"
for _ in $(seq 100); do
  kill -0 "$sandbox" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$sandbox" 2>/dev/null; then
  fail "qm03 publish still runs 10 s after SIGTERM"
else
  wait "$sandbox"
  status=$?
  [ "$status" = 0 ] || fail "qm03 publish ended with $status after SIGTERM; wanted 0"
fi
[ -e "$lock" ] && fail "the lock $lock outlives the program"
if ((failures)); then
  echo "the service's output:"
  cat "$work/publish.log"
  echo "$failures failed"
  exit 1
fi
grep '^seccomp:' "$work/publish.log"
echo "maintainer scripts, and qm03 publish in the unit's sandbox (publishes, holds the lock, ends on SIGTERM): all checks passed"
