#!/usr/bin/env bash
# Takes the README's screenshot: Orvane connected to the simulated ECU, under a virtual X server.
# Builds first when needed. Writes docs/orvane-connected.png (or the path given).
#
#   scripts/screenshot.sh [OUTPUT.png] [-- ecusim options, e.g. --model af606-turbo]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/docs/orvane-connected.png
if (($#)) && [[ "$1" != -- ]]; then out=$(realpath -m "$1"); shift; fi
[[ "${1:-}" == -- ]] && shift
sim_args=("$@")

"$root/scripts/install-deps.sh"
bin=${BUILD_DIR:-$root/build}/bin
[[ -x "$bin/orvane" && -x "$bin/ecusim" ]] || "$root/scripts/build.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-shot.XXXXXX")
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server; -displayfd picks a free display number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
DISPLAY=:$(cat "$work/display")
export DISPLAY

mkdir -p "$work/config/orvane/ports"
"$bin/ecusim" --link "$work/config/orvane/ports/com1" --log "$work/ecusim.log" "${sim_args[@]}" \
  >"$work/ecusim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -e "$work/config/orvane/ports/com1" ]] && break; sleep 0.05; done

XDG_CONFIG_HOME="$work/config" "$bin/orvane" >"$work/orvane.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --name 'GAS Calibration' | head -n 1)
xdotool windowmove --sync "$window" 0 0
sleep 0.5
# Connect sits at (457, 300) in the window; without a window manager the window has no frame,
# so that is also the screen position.
xdotool mousemove --sync 457 300 click 1
xdotool mousemove 1000 760 # the pointer out of the picture
# A few seconds of live data: the gauges leave their rest and the tachometer finds its scale.
sleep "${SHOT_DELAY:-4}"
eval "$(xdotool getwindowgeometry --shell "$window")"
mkdir -p "$(dirname "$out")"
import -window root -crop "${WIDTH}x${HEIGHT}+0+0" +repage "$out"
grep -q connect "$work/ecusim.log" || { echo "screenshot.sh: Orvane never connected" >&2; exit 1; }
echo "Wrote $out (${WIDTH}x${HEIGHT})"
