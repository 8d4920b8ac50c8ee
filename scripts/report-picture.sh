#!/usr/bin/env bash
# Draws the user guide's picture of an installation report: the report of the test suite's
# fixture job (an A/F unit with its turbo/RPM table, a Write that changed two settings, a
# workshop with its logo), page 1 at 60 dpi. Builds the one program it needs when it is missing.
#
#   scripts/report-picture.sh [OUTPUT.png]     (default docs/pictures/installation-report.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/pictures/installation-report.png}")

"$root/scripts/install-deps.sh"
build=${BUILD_DIR:-$root/build}
[[ -f "$build/build.ninja" ]] ||
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" --target make_report_fixture >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-report.XXXXXX")
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/make_report_fixture" "$work/report.pdf"
mkdir -p "$(dirname "$out")"
# pdftoppm adds the suffix itself; the picture replaces the old one in one step.
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/report.pdf" "$work/page"
mv -f "$work/page.png" "$out"
echo "$out"
