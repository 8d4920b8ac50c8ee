#!/usr/bin/env bash
# Measures how long a live frame takes from its last byte on the line to the window: the real
# window with its real serial port on a pseudo-terminal, under a virtual X server, the frames
# written by build/bin/bench_latency itself. Reports the median, the 99th percentile and the
# longest time to the decoded values and to the flushed repaint, and the load of the machine.
#
#   scripts/measure-latency.sh [--all] [--frames N] [--feed per-byte|whole-frames|usb]
#                              [--model ign6|af606] [--period MS]
#
# Defaults: 10,000 frames, per-byte feed (a byte at a time at 9600 baud), ign6, a frame every
# 40 ms (about 7 minutes). --all measures the three feeds one after the other.
# Builds what it needs into build/ (or $BUILD_DIR) first. Exit status: 0 when every frame was
# measured and p99 is under 2 ms to the values and under 5 ms to the flush, 2 when a figure is
# over its target, 1 when it could not measure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

all=0
args=()
while (($#)); do
  case "$1" in
    --all) all=1; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) args+=("$1"); shift ;;
  esac
done

"$root/scripts/install-deps.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build" --target bench_latency tarvil -j"$(nproc)" >/dev/null

# Runs one measurement under its own X server; prints its report and checks the targets.
measure() {
  local out status=0
  echo "load: $(uptime)"
  out=$(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    env QT_QPA_PLATFORM=xcb "$build/bin/bench_latency" ${args[@]+"${args[@]}"} "$@" 2>&1) || status=$?
  grep -v '^QStandardPaths' <<<"$out" || true
  ((status == 0)) || return 1
  local p99_value p99_flush
  p99_value=$(sed -n 's/.*to the decoded values: .* p99 \([0-9.]*\) ms.*/\1/p' <<<"$out")
  p99_flush=$(sed -n 's/.*to the repaint flushed: .* p99 \([0-9.]*\) ms.*/\1/p' <<<"$out")
  awk -v v="$p99_value" -v f="$p99_flush" 'BEGIN { exit !(v < 2 && f < 5) }' ||
    { echo "  p99 over target (2 ms to the values, 5 ms to the flush)"; return 2; }
}

worst=0
if ((all)); then
  for feed in per-byte whole-frames usb; do
    status=0
    measure --feed "$feed" || status=$?
    ((status > worst)) && worst=$status
  done
else
  measure || worst=$?
fi
echo "load: $(uptime)"
exit "$worst"
