#!/usr/bin/env bash
# Installs what is missing, then runs everything CI checks, stopping at the first failure:
#   0. the C++ sources follow .clang-format;
#   1. the normal build and the whole test suite, every label (the soak included; "package"
#      builds the Debian package and runs lintian and appstreamcli on it);
#   2. the sanitizer build (clang, AddressSanitizer + UndefinedBehaviorSanitizer, with
#      LeakSanitizer) and the test suite in it; the long soak is left out there (sanitized, the
#      window reads too slowly for the accelerated stream), the unplug cycles run, and so is
#      the package check (a sanitized build is not what gets packaged);
#   3. the fuzz targets, built in that same sanitizer build: seed corpus replay, then a short
#      fuzz of each (FUZZ_SECONDS, default 5 s each).
# Build folders: build/ (or $BUILD_DIR) and build-asan/ (or $SANITIZE_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
# The job store's PostgreSQL tests fail, rather than skip, without a server to start.
export ORVANE_REQUIRE_POSTGRES=1
jobs=$(nproc)
started=$SECONDS
stage() { printf '== %s (%d s so far)\n' "$1" $((SECONDS - started)); }

stage "format"
"$root/scripts/check-format.sh"

stage "build and test"
"$root/scripts/build.sh" -DORVANE_WERROR=ON
ctest --test-dir "${BUILD_DIR:-$root/build}" --output-on-failure -j"$jobs" --timeout 300

stage "sanitizer build"
asan=${SANITIZE_BUILD_DIR:-$root/build-asan}
BUILD_DIR=$asan FUZZ_WITH_TESTS=ON "$root/scripts/fuzz.sh" --build-only

stage "sanitizer test"
# Leaks inside system libraries (the font cache) are not ours; see the file.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$asan" --output-on-failure -j"$jobs" --timeout 600 -LE 'soak|package'
ctest --test-dir "$asan" --output-on-failure --timeout 600 -R HundredUnplugCycles

stage "fuzzing"
BUILD_DIR=$asan FUZZ_SECONDS=${FUZZ_SECONDS:-5} "$root/scripts/fuzz.sh" --no-build
stage "all passed"
