#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder, as
# scripts/package does from its own build, and checks its relations and lintian's verdict.
#   package_test.sh BUILD_DIR
set -uo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"
  echo "FAIL: cpack"
  exit 1
}
debs=("$out"/qm03-diagnostic_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no package in $out"; exit 1; }
deb="${debs[0]}"

# field | a relation that must be in it
while IFS='|' read -r field relation; do
  value="$(dpkg-deb -f "$deb" "$field")"
  grep -qE "(^|, )$relation( \(|,|$)" <<<"$value" || fail "$field lacks $relation: '$value'"
done <<ROWS
Depends|libqt6core6
Depends|libqt6gui6
Depends|libqt6widgets6
Depends|libqt6serialport6
Depends|qt6-qpa-plugins
Recommends|avrdude
ROWS
[ "$(dpkg-deb -f "$deb" Package)" = qm03-diagnostic ] || fail "package name"

root=()
[ "$(id -u)" -eq 0 ] && root=(--allow-root)
if ! verdict="$(lintian "${root[@]}" --fail-on error "$deb" 2>&1)"; then
  fail "lintian reports errors (or is not installed: scripts/setup installs it):"
fi
[ -n "$verdict" ] && echo "$verdict"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "package relations and lintian: all checks passed"
