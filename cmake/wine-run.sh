#!/bin/sh
# Runs a Windows program under Wine for ctest and gtest_discover_tests:
#   wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# in the Wine prefix PREFIX (made on first use), without a display or debug chatter.
#
# The first Windows program of a prefix's session starts Wine's own services (services.exe,
# winedevice.exe...), which inherit its output and keep it open until the session ends:
# ctest would wait for them after that test, 3 s each time the session starts anew. So the
# session is started here, once, with its services on /dev/null, and kept 10 s past the
# last program; the lock keeps two tests run side by side from both starting it (and is
# closed for the session, which would otherwise hold it as long as it runs).
#
# Once in a long CI run Wine ended at once (0.01 s, where a run takes 0.05 s or more) with
# an error code and no output at all, before the program ran. Such a run is made once
# more, and noted in PREFIX/../wine-retries.log, which scripts/test prints. A program that
# wrote anything, or fails the same way twice, fails as it is.
set -eu
export WINEPREFIX="$1"
shift
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= WAYLAND_DISPLAY=

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

mkdir -p "$WINEPREFIX"
(
  flock 9
  # Exit code 0: no session was running and this one starts it.
  if "$wineserver" -p10 </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX/.qm03-session.lock"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
  code=0
  "$wine" "$@" >"$out" 2>"$err" || code=$?
  if [ "$code" = 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" = 2 ]; then break; fi
  echo "$(date '+%F %T') Wine ended with code $code and no output, run again: $*" >>"$WINEPREFIX/../wine-retries.log"
done
cat "$out"
cat "$err" >&2
exit "$code"
