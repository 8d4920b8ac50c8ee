#!/usr/bin/env bash
# Runs the whole test suite (every label, the soak included) again and again on one build, to
# find the tests that fail only now and then. A failure is a fault to find, never one to retry.
#
#   scripts/stress-suite.sh [--runs N] [--jobs J] [--load CHECKOUT]
#
# --runs N        how many runs in a row (default 20)
# --jobs J        ctest's parallel jobs (default: twice the cores)
# --load CHECKOUT while the runs go on, build CHECKOUT again and again with `-j2` in a folder
#                 of its own, so the suite runs on a busy machine
#
# Prints one line per run (passed or the failed tests, and its time) and a summary; the logs of
# failed runs are kept in $BUILD_DIR/stress/. Exit status 1 when any run failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=20
jobs=$(($(nproc) * 2))
load=""
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    *) echo "stress-suite.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
logs="$build/stress"
mkdir -p "$logs"

loader=""
stop_load() { [[ -n "$loader" ]] && kill -- -"$loader" 2>/dev/null || true; }
trap stop_load EXIT
if [[ -n "$load" ]]; then
  load_build=$(mktemp -d)
  # Its own process group, so that stopping it stops the compilers too.
  setsid bash -c "
    cmake -S '$load' -B '$load_build' -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    while true; do
      cmake --build '$load_build' -j2 >/dev/null 2>&1 || true
      cmake --build '$load_build' --target clean >/dev/null 2>&1 || true
    done" &
  loader=$!
  echo "load: building $load with -j2 in $load_build (process group $loader)"
fi

failed_runs=0
total=0
for ((i = 1; i <= runs; i++)); do
  started=$SECONDS
  log="$logs/run-$i.log"
  if ctest --test-dir "$build" -j"$jobs" --timeout 600 --output-on-failure >"$log" 2>&1; then
    printf 'run %2d: passed in %d s (load average %s)\n' "$i" $((SECONDS - started)) \
      "$(cut -d' ' -f1 /proc/loadavg)"
    rm -f "$log"
  else
    failed_runs=$((failed_runs + 1))
    printf 'run %2d: FAILED in %d s: %s\n' "$i" $((SECONDS - started)) \
      "$(grep -E '^\s+[0-9]+ - ' "$log" | grep -v Skipped | sed 's/^ *//' | tr '\n' ';')"
  fi
  total=$((total + SECONDS - started))
done
echo "stress: $runs runs with -j$jobs${load:+ under a -j2 build}, $failed_runs failed, $total s in all"
((failed_runs == 0))
