#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer and
# coverage for every library), replays the seed corpus in fuzz/corpus/, then fuzzes each target
# for a bounded time. A crash stops the script with the failing input kept in the build folder.
#
#   scripts/fuzz.sh [--replay-only] [--no-build | --build-only] [--no-sanitizers] [--seconds N]
#                   [TARGET...]
#
# TARGET: fuzz_logic, fuzz_receive, fuzz_bag, fuzz_form, fuzz_calibration, fuzz_format
# (default: all).
# --no-sanitizers builds without AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz-plain/, for speed: long runs, and the inputs a second each target manages.
# Environment: BUILD_DIR (default build-fuzz), FUZZ_SECONDS (default 30 per target),
# FUZZ_MAX_LEN (default 20000 bytes), FUZZ_WITH_TESTS=ON to build the test suite in the same
# folder (scripts/test.sh does, to run the sanitizer suite and the fuzzers from one build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sanitize=ON
for arg in "$@"; do
  if [[ "$arg" == --no-sanitizers ]]; then sanitize=OFF; fi
done
if [[ "$sanitize" == ON ]]; then
  build=${BUILD_DIR:-$root/build-fuzz}
else
  build=${BUILD_DIR:-$root/build-fuzz-plain}
fi
seconds=${FUZZ_SECONDS:-30}
max_len=${FUZZ_MAX_LEN:-20000}
replay_only=0
no_build=0
build_only=0
targets=()
while (($#)); do
  case "$1" in
    --replay-only) replay_only=1 ;;
    --no-build) no_build=1 ;;
    --build-only) build_only=1 ;;
    --no-sanitizers) ;;
    --seconds) seconds=$2; shift ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    fuzz_*) targets+=("$1") ;;
    *) echo "fuzz.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
((${#targets[@]})) || targets=(fuzz_logic fuzz_receive fuzz_bag fuzz_form fuzz_calibration fuzz_format)

if ((!no_build)); then
  # A folder configured before with another compiler cannot switch to clang in place.
  if [[ -f "$build/CMakeCache.txt" ]] &&
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
    -DORVANE_SANITIZE="$sanitize" -DORVANE_BUILD_FUZZ=ON -DORVANE_BUILD_BENCH=OFF \
    -DORVANE_BUILD_TESTS="${FUZZ_WITH_TESTS:-OFF}" >/dev/null
  if [[ "${FUZZ_WITH_TESTS:-OFF}" == ON ]]; then
    cmake --build "$build" -j"$(nproc)"
  else
    cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
  fi
fi
((build_only)) && exit 0

export QT_QPA_PLATFORM=offscreen
# Leaks inside system libraries (fonts, Qt's platform plugin) are not ours; see the file.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

work=$build/fuzz-work
mkdir -p "$work"
for t in "${targets[@]}"; do
  bin=$build/bin/$t
  seeds=$root/fuzz/corpus/$t
  artifacts=$work/$t-artifacts/
  mkdir -p "$artifacts" "$work/$t-corpus"
  echo "== $t: replaying $(find "$seeds" -type f | wc -l) seeds"
  "$bin" -artifact_prefix="$artifacts" "$seeds"/* >"$work/$t-replay.log" 2>&1 || {
    tail -n 40 "$work/$t-replay.log"; echo "$t: a seed fails (log: $work/$t-replay.log)" >&2; exit 1; }
  ((replay_only)) && continue
  echo "== $t: fuzzing for ${seconds} s"
  # New inputs go to the build folder's corpus, never into the repository's seeds.
  "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$work/$t-corpus" "$seeds" \
    >"$work/$t-fuzz.log" 2>&1 || {
    tail -n 60 "$work/$t-fuzz.log"; echo "$t: failure found (inputs in $artifacts)" >&2; exit 1; }
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::new_units_added' \
    "$work/$t-fuzz.log" | sed "s/^/   /" || true
  grep -E 'DONE' "$work/$t-fuzz.log" | sed "s/^/   /" || true
done
echo "== fuzzing: no failure"
