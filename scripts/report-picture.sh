#!/usr/bin/env bash
# Draws the user guide's pictures of a job: the installation report of the test suite's fixture
# job (an A/F unit with its turbo/RPM table, a Write that changed two settings, a workshop with
# its logo), page 1 at 60 dpi, and the job window of the same job
# (docs/pictures/job-window.png). Builds the programs it needs when they are missing.
#
#   scripts/report-picture.sh [OUTPUT.png]     (default docs/pictures/installation-report.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/pictures/installation-report.png}")

"$root/scripts/install-deps.sh"
build=${BUILD_DIR:-$root/build}
[[ -f "$build/build.ninja" ]] ||
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" --target make_report_fixture show_job_panel >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-report.XXXXXX")
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/make_report_fixture" "$work/report.pdf"
mkdir -p "$(dirname "$out")"
# pdftoppm adds the suffix itself; the picture replaces the old one in one step.
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/report.pdf" "$work/page"
mv -f "$work/page.png" "$out"
echo "$out"
QT_QPA_PLATFORM=offscreen "$build/bin/show_job_panel" "$work/job.png"
mv -f "$work/job.png" "$root/docs/pictures/job-window.png"
echo "$root/docs/pictures/job-window.png"
