#!/usr/bin/env bash
# qm03's bash completion in a plain bash, without the bash-completion package: what a TAB
# offers after a few command lines, serial devices from a fake device folder after --port,
# and for every command the options that `qm03 COMMAND --help` names.
#   completion_test.sh COMPLETION_FILE QM03
set -uo pipefail
completion="$1" qm03="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck source=/dev/null
source "$completion" || { echo "FAIL: sourcing $completion"; exit 1; }
[ "$(complete -p qm03 2>/dev/null)" = "complete -F _qm03 qm03" ] || fail "qm03 has no completion: $(complete -p qm03 2>&1)"

# What a TAB offers at the end of LINE, sorted, on one line: as bash would call it, with
# the line split into words and "=" a word of its own.
offered() {
  local line="$1"
  COMP_LINE="$line" COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _qm03 qm03 "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ *$//'
}

mkdir -p "$work/dev/serial/by-id" "$work/files/logs"
touch "$work/dev/ttyUSB0" "$work/dev/ttyUSB1" "$work/dev/ttyACM0" "$work/dev/ttyS0"
ln -s ../../ttyUSB0 "$work/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
touch "$work/files/fw.hex" "$work/files/OLD.HEX" "$work/files/notes.txt"
_qm03_device_globs=("$work/dev/serial/by-id/*" "$work/dev/ttyUSB*" "$work/dev/ttyACM*")
byid="$work/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
cd "$work/files" || exit 1

# command line | what a TAB offers
while IFS='|' read -r line expected; do
  got="$(offered "$line")"
  [ "$got" = "$expected" ] || fail "qm03 completes '$line' with '$got'; wanted '$expected'"
done <<ROWS
qm03 |flash info monitor ports publish record settings
qm03 se|settings
qm03 -|--help --version
qm03 settings |apply diff read write
qm03 settings a|apply
qm03 monitor --|--catalogue --count --csv --duration --help --json --port --timeout
qm03 settings apply --port /dev/ttyUSB0 --d|--dry-run
qm03 publish --signalk-batteries --mqtt-t|--mqtt-tls --mqtt-tls-ca
qm03 info --port |$byid $work/dev/ttyACM0 $work/dev/ttyUSB0 $work/dev/ttyUSB1
qm03 info --port $work/dev/serial|$byid
qm03 info --port=$work/dev/ttyU|$work/dev/ttyUSB0 $work/dev/ttyUSB1
qm03 info --port $work/dev/ttyS|$work/dev/ttyS0
qm03 info --timeout |
qm03 flash --port /dev/ttyUSB0 |OLD.HEX fw.hex logs
qm03 settings diff --port /dev/ttyUSB0 n|notes.txt
qm03 record --out |logs
qm03 settings write --port /dev/ttyUSB0 |
ROWS

# Every command's options are those its help names.
for command in ports info monitor "settings read" "settings write" "settings diff" "settings apply" flash record publish; do
  read -ra words <<<"$command"
  help="$("$qm03" "${words[@]}" --help)" || fail "qm03 $command --help failed"
  wanted="$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ *$//')"
  got="$(offered "qm03 $command --")"
  [ "$got" = "$wanted" ] || fail "qm03 $command: the completion offers '$got'; its help names '$wanted'"
done

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "bash completion: commands, options, devices and files: all checks passed"
