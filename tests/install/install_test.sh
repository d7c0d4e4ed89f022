#!/usr/bin/env bash
# Installs the build tree into a temporary DESTDIR under /usr, as a package would, and
# checks what the installed programs have: their files where the programs look for them,
# qm03's bash completion as written, answers on a terminal without a display, options of
# the publishing service that qm03 accepts, qm03 linking none of the network's libraries
# and finding the plugin that holds them, a valid desktop entry that names an installed
# program and icon, and the window's plugins where it finds and loads them.
#   install_test.sh BUILD_DIR VERSION SOURCE_RESOURCES_DIR
set -uo pipefail
build="$1" version="$2" resources="$3"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

# Every installed file, the whole list; the resources are those of the source tree.
expected="$(
  printf '%s\n' \
    etc/default/qm03-publish \
    usr/bin/qm03 \
    usr/bin/qm03-diagnostic \
    usr/bin/qm03-sim \
    usr/lib/qm03-diagnostic/plugins/qm03-publish.so \
    usr/lib/qm03-diagnostic/plugins/qm03-publishing.so \
    usr/lib/qm03-diagnostic/plugins/qm03-trends.so \
    usr/lib/systemd/system/qm03-publish@.service \
    usr/share/bash-completion/completions/qm03 \
    usr/share/applications/qm03-diagnostic.desktop \
    usr/share/doc/qm03/changelog.gz \
    usr/share/doc/qm03/copyright \
    usr/share/doc/qm03-diagnostic/changelog.gz \
    usr/share/doc/qm03-diagnostic/copyright \
    usr/share/icons/hicolor/256x256/apps/qm03-diagnostic.png \
    usr/share/icons/hicolor/48x48/apps/qm03-diagnostic.png \
    usr/share/icons/hicolor/scalable/apps/qm03-diagnostic.svg \
    usr/share/lintian/overrides/qm03 \
    usr/share/man/man1/qm03.1.gz \
    usr/share/man/man1/qm03-diagnostic.1.gz \
    usr/share/man/man1/qm03-sim.1.gz
  (cd "$resources" && find . -type f | sed 's|^\./|usr/share/qm03-diagnostic/resources/|')
)"
installed="$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
if ! difference="$(diff <(echo "$expected" | LC_ALL=C sort) <(echo "$installed"))"; then
  fail "installed files (< expected, > installed):"
  echo "$difference"
fi

# The installed programs on a terminal with no display and no Qt platform chosen:
# arguments | exit status | first line of standard output
while IFS='|' read -r program arguments status first; do
  read -ra args <<<"$arguments"
  output="$(env -i PATH=/usr/bin:/bin "$root/usr/bin/$program" "${args[@]}" 2>&1)"
  got=$?
  line="$(head -n 1 <<<"$output" | sed "s|$root||")"
  if [ "$got" != "$status" ] || [ "$line" != "$first" ]; then
    fail "$program $arguments: exit $got, first line '$line'; wanted exit $status, '$first'"
  fi
done <<ROWS
qm03-diagnostic|--version|0|qm03-diagnostic $version
qm03-diagnostic|-v|0|qm03-diagnostic $version
qm03-diagnostic|--port /dev/ttyUSB9 --version|0|qm03-diagnostic $version
qm03-diagnostic|--help|0|Usage: /usr/bin/qm03-diagnostic [options]
qm03-sim|--help|0|usage: qm03-sim [options]
qm03|--version|0|qm03 $version
qm03|--help|0|qm03: the QM-03 converter from the command line, for test benches and boats.
ROWS

# The service's options, as shipped and as in the commented example, pass qm03's checks and
# find the publishing plugin: with no such port it stops at opening it (3), not at refusing
# them (2) nor for want of the plugin (7). A login comes with the password file that the
# login drop-in passes.
printf 'secret\n' >"$root/mqtt-password"
lines="$(grep -E '^#?QM03_PUBLISH_OPTIONS=' "$root/etc/default/qm03-publish")"
[ "$(wc -l <<<"$lines")" = 2 ] || fail "the options file's QM03_PUBLISH_OPTIONS lines: '$lines'"
while IFS= read -r line; do
  read -ra args <<<"$(sed 's/^#\{0,1\}QM03_PUBLISH_OPTIONS="\(.*\)"$/\1/' <<<"$line")"
  [[ " ${args[*]} " == *" --mqtt-user "* ]] && args+=(--mqtt-password-file "$root/mqtt-password")
  env -i PATH=/usr/bin:/bin "$root/usr/bin/qm03" publish --port /dev/qm03-no-such-port "${args[@]}" >/dev/null 2>&1
  got=$?
  [ "$got" = 3 ] || fail "qm03 publish ${args[*]}: exit $got; wanted 3"
done <<<"$lines"

# Only publish needs the network: qm03 links none of its libraries, and publish looks for
# them in the installed plugins folder.
linked="$(ldd "$root/usr/bin/qm03" | grep -oE 'lib(mosquitto|Qt6Network|ssl|crypto|gssapi_krb5)\.so[^ ]*' | tr '\n' ' ')"
[ -z "$linked" ] || fail "qm03 links the network's libraries: $linked"
plugin=usr/lib/qm03-diagnostic/plugins/qm03-publish.so
mv "$root/$plugin" "$root/$plugin.away"
output="$(env -i PATH=/usr/bin:/bin "$root/usr/bin/qm03" publish --port /dev/qm03-no-such-port --mqtt localhost 2>&1)"
got=$?
mv "$root/$plugin.away" "$root/$plugin"
wanted="qm03: Publishing is unavailable: its plugin $root/$plugin is missing. Reinstall qm03 to get it back."
[ "$got" = 7 ] && [ "$output" = "$wanted" ] ||
  fail "qm03 publish without its plugin: exit $got, '$output'; wanted exit 7, '$wanted'"

source_tree="$(cd "$(dirname "$0")/../.." && pwd)"
cmp -s "$root/usr/share/bash-completion/completions/qm03" "$source_tree/packaging/qm03.bash-completion" ||
  fail "the installed bash completion differs from packaging/qm03.bash-completion"

desktop="$root/usr/share/applications/qm03-diagnostic.desktop"
if ! report="$(desktop-file-validate "$desktop" 2>&1)" || [ -n "$report" ]; then
  fail "desktop-file-validate: ${report:-not installed? scripts/setup installs desktop-file-utils}"
fi
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts '$exec_name', which is not installed in /usr/bin"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
for size in 48x48/apps/"$icon".png scalable/apps/"$icon".svg; do
  [ -f "$root/usr/share/icons/hicolor/$size" ] || fail "the desktop entry's icon '$icon' is missing at hicolor/$size"
done

# The window's plugins need no run path, and what their libraries lack, the installed
# program exports.
. "$source_tree/tests/install/plugins.sh"
check_plugins "$root/usr/bin/qm03-diagnostic" "$root/usr/lib/qm03-diagnostic/plugins"

# With publishing saved on, the installed window loads its plugin at start-up, from there.
home="$root/home"
mkdir -m 700 -p "$home/config/Unknown Organization"
printf '[publishing]\nsignalK=true\nsignalKAddress=127.0.0.1:9\nfaultAlerts=false\n' \
  >"$home/config/Unknown Organization/qm03-diagnostic.conf"
env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/qm03-diagnostic" >"$home/output" 2>&1 &
window=$!
plugin="$root/usr/lib/qm03-diagnostic/plugins/qm03-publishing.so"
loaded=""
for _ in $(seq 100); do
  grep -qF "$plugin" "/proc/$window/maps" 2>/dev/null && { loaded=yes; break; }
  sleep 0.1
done
kill "$window" 2>/dev/null
wait "$window" 2>/dev/null
[ "$loaded" ] || fail "the installed window, publishing, did not load $plugin within 10 s: $(tail -n 3 "$home/output")"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "installed tree, programs without a display, service options, desktop entry and plugins: all checks passed"
