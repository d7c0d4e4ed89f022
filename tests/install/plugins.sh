# Sourced by the install and package tests, which define fail():
#   check_plugins PROGRAM PLUGINS_FOLDER
# The window's plugins in the folder its program looks in: each with no run path (they
# link only the system's libraries), every library found, and each symbol those
# libraries lack exported by the program, which the plugins take its classes from.
check_plugins() {
  local program="$1" folder="$2" plugin file exported from_program lacking
  exported="$(nm -D --defined-only "$program" | awk '{print $3}' | LC_ALL=C sort -u)"
  [ -n "$exported" ] || fail "$program exports no symbols for its plugins"
  for plugin in qm03-publishing qm03-trends; do
    file="$folder/$plugin.so"
    [ -f "$file" ] || { fail "no plugin $file"; continue; }
    readelf -d "$file" | grep -qE '\((RPATH|RUNPATH)\)' && fail "$plugin.so has a run path: $(readelf -d "$file" | grep -E 'RPATH|RUNPATH')"
    ldd "$file" | grep -q 'not found' && fail "$plugin.so lacks libraries: $(ldd "$file" | grep 'not found')"
    # None would mean it holds its own copy of the program's classes.
    from_program="$(ldd -r "$file" 2>&1 | sed -n 's/^undefined symbol: \([^[:space:]]*\).*/\1/p' | LC_ALL=C sort -u)"
    [ -n "$from_program" ] || fail "$plugin.so takes nothing from the program"
    lacking="$(LC_ALL=C comm -23 <(echo "$from_program") <(echo "$exported"))"
    [ -z "$lacking" ] || fail "$plugin.so needs symbols $program does not export: $(head -n 5 <<<"$lacking")"
  done
}
