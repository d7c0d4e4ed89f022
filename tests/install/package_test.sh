#!/usr/bin/env bash
# Builds the Debian packages from the build tree into a temporary folder, as
# scripts/package does from its own build, and checks each one's files, its relations and
# lintian's verdict: qm03 alone must install on a machine without a screen, and
# qm03-diagnostic must bring qm03 of its own version along, with the window's plugins
# that its stripped program can still load. qm03's publishing service must
# pass systemd's check, keep its exposure to systemd's security check at 2.0 or below, match
# the README's instance names, and come with its maintainer scripts.
#   package_test.sh BUILD_DIR
set -uo pipefail
build="$1"
source="$(cd "$(dirname "$0")/../.." && pwd)"
resources="$source/resources"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"
  echo "FAIL: cpack"
  exit 1
}
built="$(cd "$out" && ls -- *.deb 2>/dev/null | LC_ALL=C sort)"
arch="$(dpkg --print-architecture)"
wanted="$(printf '%s\n' "qm03-diagnostic_${version}_$arch.deb" "qm03_${version}_$arch.deb" | LC_ALL=C sort)"
[ "$built" = "$wanted" ] || { echo "FAIL: packages built: '$built'; wanted: '$wanted'"; exit 1; }
cli="$out/qm03_${version}_$arch.deb"
window="$out/qm03-diagnostic_${version}_$arch.deb"

# Every entry of a package as "mode owner path", so a lost execute bit shows too.
contents() { dpkg-deb -c "$1" | awk '{print $1, $2, $6}' | LC_ALL=C sort; }
dir() { echo "drwxr-xr-x root/root ./$1/"; }
file() { echo "-rw-r--r-- root/root ./$1"; }
program() { echo "-rwxr-xr-x root/root ./$1"; }
check_contents() {
  local deb="$1" expected="$2" difference
  if ! difference="$(diff <(LC_ALL=C sort <<<"$expected") <(contents "$deb"))"; then
    fail "$(basename "$deb") files (< expected, > packaged):"
    echo "$difference"
  fi
}

# The shared resources are those of the source tree, folders and files.
resource_entries="$(
  cd "$resources"
  find . -mindepth 1 -type d | sed 's|^\./||' | while read -r d; do dir "usr/share/qm03-diagnostic/resources/$d"; done
  find . -type f | sed 's|^\./||' | while read -r f; do file "usr/share/qm03-diagnostic/resources/$f"; done
)"
check_contents "$cli" "$(
  for d in etc etc/default usr usr/bin usr/lib usr/lib/qm03-diagnostic usr/lib/qm03-diagnostic/plugins \
           usr/lib/systemd usr/lib/systemd/system usr/share \
           usr/share/bash-completion usr/share/bash-completion/completions usr/share/doc usr/share/doc/qm03 usr/share/lintian usr/share/lintian/overrides usr/share/man \
           usr/share/man/man1 usr/share/qm03-diagnostic usr/share/qm03-diagnostic/resources; do
    dir "$d"
  done
  file etc/default/qm03-publish
  program usr/bin/qm03
  file usr/lib/qm03-diagnostic/plugins/qm03-publish.so
  file usr/lib/systemd/system/qm03-publish@.service
  file usr/share/bash-completion/completions/qm03
  file usr/share/doc/qm03/changelog.gz
  file usr/share/doc/qm03/copyright
  file usr/share/lintian/overrides/qm03
  file usr/share/man/man1/qm03.1.gz
  echo "$resource_entries"
)"
check_contents "$window" "$(
  for d in usr usr/bin usr/lib usr/lib/qm03-diagnostic usr/lib/qm03-diagnostic/plugins \
           usr/share usr/share/applications usr/share/doc usr/share/doc/qm03-diagnostic \
           usr/share/icons usr/share/icons/hicolor usr/share/icons/hicolor/256x256 \
           usr/share/icons/hicolor/256x256/apps usr/share/icons/hicolor/48x48 \
           usr/share/icons/hicolor/48x48/apps usr/share/icons/hicolor/scalable \
           usr/share/icons/hicolor/scalable/apps usr/share/man usr/share/man/man1; do
    dir "$d"
  done
  program usr/bin/qm03-diagnostic
  program usr/bin/qm03-sim
  file usr/lib/qm03-diagnostic/plugins/qm03-publishing.so
  file usr/lib/qm03-diagnostic/plugins/qm03-trends.so
  file usr/share/applications/qm03-diagnostic.desktop
  file usr/share/doc/qm03-diagnostic/changelog.gz
  file usr/share/doc/qm03-diagnostic/copyright
  file usr/share/icons/hicolor/256x256/apps/qm03-diagnostic.png
  file usr/share/icons/hicolor/48x48/apps/qm03-diagnostic.png
  file usr/share/icons/hicolor/scalable/apps/qm03-diagnostic.svg
  file usr/share/man/man1/qm03-diagnostic.1.gz
  file usr/share/man/man1/qm03-sim.1.gz
)"

# Stripped, the program still exports what its plugins take from it.
. "$source/tests/install/plugins.sh"
dpkg-deb -x "$window" "$out/window"
check_plugins "$out/window/usr/bin/qm03-diagnostic" "$out/window/usr/lib/qm03-diagnostic/plugins"

# The packages a relation field names, without their versions, sorted.
names() { dpkg-deb -f "$1" "$2" | tr ',' '\n' | sed 's/([^)]*)//; s/^ *//; s/ *$//' | grep -v '^$' | LC_ALL=C sort; }
# package | field | the whole field's package names, space-separated
while IFS='|' read -r deb field relations; do
  got="$(names "$deb" "$field" | tr '\n' ' ' | sed 's/ $//')"
  [ "$got" = "$relations" ] || fail "$(basename "$deb") $field names '$got'; wanted '$relations'"
done <<ROWS
$cli|Depends|libc6 libgcc-s1 libmosquitto1 libqt6core6 libqt6serialport6 libstdc++6
$cli|Recommends|avrdude
$window|Depends|libc6 libgcc-s1 libmosquitto1 libqt6charts6 libqt6core6 libqt6dbus6 libqt6gui6 libqt6keychain1 libqt6serialport6 libqt6widgets6 libstdc++6 qm03 qt6-qpa-plugins
$window|Recommends|avrdude
ROWS

# Whatever else shlibdeps comes to name, nothing of a display may reach qm03.
display="$(names "$cli" Depends | grep -iE '^(libqt6widgets|libqt6gui|libqt6charts|libqt6opengl|libgl|qt6-qpa-plugins)' | tr '\n' ' ')"
[ -z "$display" ] || fail "qm03 depends on display packages: $display"

# The window's package takes exactly its own version of qm03.
qm03_relation="$(dpkg-deb -f "$window" Depends | tr ',' '\n' | sed 's/^ *//' | grep -E '^qm03( |$)')"
[ "$qm03_relation" = "qm03 (= $version)" ] || fail "qm03-diagnostic's relation to qm03: '$qm03_relation'; wanted 'qm03 (= $version)'"

# package | Package | Version | Architecture
while IFS='|' read -r deb fields; do
  got="$(dpkg-deb -f "$deb" Package Version Architecture | sed 's/^[^:]*: //' | tr '\n' '|' | sed 's/|$//')"
  [ "$got" = "$fields" ] || fail "$(basename "$deb") control fields '$got'; wanted '$fields'"
done <<ROWS
$cli|qm03|$version|$arch
$window|qm03-diagnostic|$version|$arch
ROWS

# The publishing service ships as written, disabled, with the maintainer scripts of
# packaging/ (executable, as dpkg runs them); the options are qm03's one conffile.
tree="$out/qm03"
dpkg-deb -x "$cli" "$tree"
unit="$tree/usr/lib/systemd/system/qm03-publish@.service"
cmp -s "$unit" "$source/packaging/qm03-publish@.service" || fail "the packaged unit differs from packaging/qm03-publish@.service"
cmp -s "$tree/etc/default/qm03-publish" "$source/packaging/qm03-publish.default" ||
  fail "the packaged /etc/default/qm03-publish differs from packaging/qm03-publish.default"
# "mode owner name" of every control file
control_files() { dpkg-deb --ctrl-tarfile "$1" | tar -tv | awk '{print $1, $2, $6}' | grep -v '^d' | sed 's| \./| |' | LC_ALL=C sort; }
expected_control() { printf '%s\n' "$@" | LC_ALL=C sort; }
[ "$(control_files "$cli")" = "$(expected_control "-rw-r--r-- root/root conffiles" "-rw-r--r-- root/root control" \
  "-rw-r--r-- root/root md5sums" "-rwxr-xr-x root/root postinst" "-rwxr-xr-x root/root postrm" \
  "-rwxr-xr-x root/root prerm")" ] || fail "qm03's control files: $(control_files "$cli")"
[ "$(control_files "$window")" = "$(expected_control "-rw-r--r-- root/root control" "-rw-r--r-- root/root md5sums")" ] ||
  fail "qm03-diagnostic's control files: $(control_files "$window")"
[ "$(dpkg-deb -I "$cli" conffiles)" = "/etc/default/qm03-publish" ] || fail "qm03's conffiles: '$(dpkg-deb -I "$cli" conffiles)'"
for script in postinst prerm postrm; do
  cmp -s <(dpkg-deb -I "$cli" "$script") "$source/packaging/qm03.$script" ||
    fail "qm03's $script differs from packaging/qm03.$script"
done

# The README's adapter path, the instance it names, and its login drop-in, which the
# options file repeats.
readme="$source/README.md"
device="$(sed -n 's|.*systemctl enable --now "qm03-publish@$(systemd-escape --path \([^)]*\)).service".*|\1|p' "$readme")"
instance="$(sed -n 's|^The instance is the escaped path, here `\([^`]*\)`.*|\1|p' "$readme")"
dropin_lines() { grep -E '^[# ]*(LoadCredential=|Environment="QM03_PUBLISH_PASSWORD=)' "$1" | sed 's/^[# ]*//'; }
dropin="$(dropin_lines "$readme")"
[ "$(wc -l <<<"$dropin")" = 2 ] || fail "the README's login drop-in: '$dropin'"
[ "$dropin" = "$(dropin_lines "$source/packaging/qm03-publish.default")" ] ||
  fail "the login drop-in of the README and of the options file differ"
if command -v systemd-escape >/dev/null && command -v systemd-analyze >/dev/null; then
  [ -n "$device" ] && [ "$(systemd-escape --path "$device")" = "$instance" ] ||
    fail "README: systemd-escape --path '$device' is not the instance '$instance'"
  [ "$(systemd-escape --unescape --path "$instance")" = "$device" ] || fail "README: %f of '$instance' is not '$device'"
  # The unit hangs on the device unit systemd makes for the adapter's path.
  device_unit="$(systemd-escape --path --suffix=device "$device")"
  for key in BindsTo After WantedBy; do
    got="$(sed -n "s/^$key=//p" "$unit" | tr ' ' '\n' | grep '\.device$')"
    got="${got//%i/$instance}"
    [ "$got" = "$device_unit" ] || fail "the unit's $key names '$got'; wanted '$device_unit'"
  done
  # systemd's own check of one instance, alone and with the drop-in; the unit starts the
  # packaged program, so that its check of ExecStart= sees a real one.
  units="$out/units"
  mkdir -p "$units/qm03-publish@.service.d"
  sed "s|^ExecStart=/usr/bin/qm03 |ExecStart=$tree/usr/bin/qm03 |" "$unit" >"$units/qm03-publish@.service"
  for with in "" drop-in; do
    [ "$with" ] && printf '[Service]\n%s\n' "$dropin" >"$units/qm03-publish@.service.d/login.conf"
    verdict="$(SYSTEMD_UNIT_PATH="$units:" systemd-analyze verify --man=no "qm03-publish@$instance.service" 2>&1)" &&
      [ -z "$verdict" ] || fail "systemd-analyze verify${with:+ with the $with}: $verdict"
  done
  # systemd's own measure of what the service could reach, 0 (none) to 10; the README gives
  # the figure.
  security="$(systemd-analyze security --offline=yes --no-pager "$unit" 2>&1)"
  exposure="$(sed -n 's/^→ Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p' <<<"$security")"
  readme_exposure="$(sed -n 's/.*systemd rates its exposure \([0-9.]*\).*/\1/p' "$readme")"
  echo "systemd-analyze security: exposure $exposure"
  if [ -z "$exposure" ]; then
    fail "systemd-analyze security gave no exposure: $security"
  elif ! awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }'; then
    fail "the unit's exposure is $exposure; wanted 2.0 or below:"
    grep '✗' <<<"$security"
  fi
  [ "$readme_exposure" = "$exposure" ] || fail "the README gives the exposure as '$readme_exposure'; systemd-analyze says $exposure"
else
  echo "systemd-escape or systemd-analyze missing: the unit and the README's instance go unchecked"
fi

root=()
[ "$(id -u)" -eq 0 ] && root=(--allow-root)
for deb in "$cli" "$window"; do
  if ! verdict="$(lintian "${root[@]}" --fail-on error "$deb" 2>&1)"; then
    fail "lintian reports errors on $(basename "$deb") (or is not installed: scripts/setup installs it):"
  fi
  [ -n "$verdict" ] && echo "$verdict"
done

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "package files, the window's plugins, relations, the publishing service and lintian: all checks passed"
