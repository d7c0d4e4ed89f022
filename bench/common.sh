# Sourced by the benchmark scripts: a scratch folder, and the processes they start,
# both gone when the script ends however it ends; the median of numbers on stdin; a
# virtual display and a wait for a window on it; and a process's share of a core.
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Waits until a window of that name is mapped on the display; prints its id. xdotool's
# own --sync looks only every half second, too coarse for a start-up figure.
window_mapped() {
  local display="$1" name="$2" id
  for _ in $(seq 1000); do
    id="$(DISPLAY="$display" xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -n 1 || true)"
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.005
  done
  echo "no window '$name' on $display" >&2
  return 1
}

# Starts a virtual display on a free number and waits until it takes clients; sets
# $xvfb_display and adds the server to the processes ended at exit.
start_xvfb() {
  local n
  for _ in $(seq 100); do
    n=$((60 + RANDOM % 200))
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  # -noreset: by default the server resets when its last client leaves, and a program
  # connecting meanwhile, just after the check below, fails to open the display.
  Xvfb ":$n" -screen 0 1024x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  pids+=($!)
  xvfb_display=":$n"
  for _ in $(seq 500); do
    DISPLAY="$xvfb_display" xdotool getdisplaygeometry >/dev/null 2>&1 && return
    sleep 0.01
  done
  echo "the virtual display $xvfb_display did not start" >&2
  return 1
}

# CPU time a process has used so far (user and system, all its threads), in clock ticks;
# the share of one core that a number of ticks over some seconds makes; and the share a
# running process takes over the next seconds.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu_percent() { awk -v t="$1" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }
cpu_share() {
  local before
  before="$(cpu_ticks "$1")"
  sleep "$2"
  cpu_percent $(($(cpu_ticks "$1") - before)) "$2"
}
