#!/usr/bin/env bash
# Measures the program without a window, as a script at the end of a line runs it: against the
# simulated ECU on a pseudo-terminal, the time from the program's start to its "connected:" line
# and its peak memory (maximum resident set, from GNU time), for a save alone, a save recorded in
# a job, and a save with the job's report.
#
#   scripts/measure-headless.sh [--runs N] [--model NAME]
#
# Prints, for each kind of run, the median and the slowest time to "connected" and the largest
# peak memory over the runs. Exit status: 0 when every figure is within its target (under 3 s,
# under 30 MB), 2 when one is not, 1 when it could not measure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=10
model=ign6
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --model) model=$2; shift 2 ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "measure-headless: unknown option $1" >&2; exit 1 ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "measure-headless: --runs wants a whole number" >&2; exit 1; }

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build" --target orvane tarvil ecusim -j"$(nproc)" >/dev/null
bin=$build/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-headless.XXXXXX")
config=$work/config
mkdir -p "$config/orvane/ports"
sim_pid=""
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  local status=$?
  set +e
  [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "measure-headless: $*" >&2; exit 1; }

link=$config/orvane/ports/com1
"$bin/ecusim" --model "$model" --period 33 --link "$link" --log "$work/ecusim.log" \
  >/dev/null 2>"$work/ecusim.err" &
sim_pid=$!
for ((i = 0; i < 50; i++)); do [[ -e "$link" ]] && break; sleep 0.1; done
[[ -e "$link" ]] || fail "ecusim did not start: $(cat "$work/ecusim.err")"

echo "load before: $(uptime)"
echo "orvane without a window against ecusim --model $model, $runs runs each"
printf '%-16s  %18s  %18s  %16s\n' run "to connected, p50" "to connected, max" "peak memory MB"
worst=0
for kind in save job report; do
  times=() peak=0
  for ((r = 0; r < runs; r++)); do
    rm -f "$work/unit.orvcal" "$work/report.pdf"
    args=(--port 1 --save "$work/unit.orvcal")
    case "$kind" in
      job) args+=(--job "BENCH-$r" --jobs-db "$work/jobs.sqlite") ;;
      report) args+=(--job "BENCH-$r" --jobs-db "$work/jobs.sqlite" --report "$work/report.pdf") ;;
    esac
    start=$(date +%s%N)
    connected=""
    # GNU time writes its figure to a file of its own; the program's lines come through the pipe
    # as they are written, each stamped as it arrives.
    while IFS= read -r line; do
      if [[ -z "$connected" && "$line" == connected:* ]]; then connected=$(date +%s%N); fi
    done < <(XDG_CONFIG_HOME=$config XDG_DATA_HOME=$work/data \
      /usr/bin/time -f %M -o "$work/time.out" "$bin/orvane" "${args[@]}" 2>&1)
    [[ -n "$connected" ]] || fail "$kind: no connected line"
    times+=($(((connected - start) / 1000000)))
    kb=$(tail -n1 "$work/time.out")
    ((kb > peak)) && peak=$kb
  done
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  p50=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
  max=$(tail -n1 <<<"$sorted")
  peak_mb=$(awk -v kb="$peak" 'BEGIN { printf "%.1f", kb * 1.024 / 1000 }')
  printf '%-16s  %15s ms  %15s ms  %16s\n' "$kind" "$p50" "$max" "$peak_mb"
  ((max < 3000)) || worst=2
  awk -v v="$peak_mb" 'BEGIN { exit !(v < 30) }' || worst=2
done
echo "load after: $(uptime)"
exit "$worst"
