# Sourced by the benchmark scripts: a scratch folder, and the processes they start,
# both gone when the script ends however it ends. Also the median of numbers on stdin.
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
