#!/usr/bin/env bash
# Takes the README's screenshots under a virtual X server. Builds first when needed.
#
#   scripts/screenshot.sh [OUTPUT.png] [-- ecusim options, e.g. --model af606-turbo]
#       Orvane connected to the simulated ECU; writes docs/orvane-connected.png (or OUTPUT).
#   scripts/screenshot.sh --adapters [OUTPUT.png]
#       The Assign adapters dialog with two sample USB adapters (on pseudo-terminals), port 1
#       linked to the simulated ECU and port 2 to an unplugged adapter; writes
#       docs/adapter-dialog.png (or OUTPUT). Shown by show_adapter_dialog from the test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shot=window
out=$root/docs/orvane-connected.png
if [[ "${1:-}" == --adapters ]]; then
  shot=adapters
  out=$root/docs/adapter-dialog.png
  shift
fi
if (($#)) && [[ "$1" != -- ]]; then out=$(realpath -m "$1"); shift; fi
[[ "${1:-}" == -- ]] && shift
sim_args=("$@")

"$root/scripts/install-deps.sh"
bin=${BUILD_DIR:-$root/build}/bin
[[ -x "$bin/orvane" && -x "$bin/ecusim" && -x "$bin/show_adapter_dialog" ]] ||
  "$root/scripts/build.sh"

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

if [[ $shot == adapters ]]; then
  # An adapter that was linked once and is not plugged in now.
  ln -s /dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0 \
    "$work/config/orvane/ports/com2"
  # The configuration folder as a user's: ~/.config.
  mkdir -p "$work/home"
  ln -s "$work/config" "$work/home/.config"
  HOME="$work/home" XDG_CONFIG_HOME='' "$bin/show_adapter_dialog" --sample-adapters "$work/by-id" \
    >"$work/dialog.log" 2>&1 &
  pids+=($!)
  window=$(timeout 20 xdotool search --sync --onlyvisible --name 'Assign adapters' | head -n 1)
  xdotool windowmove --sync "$window" 0 0
  sleep 0.5
  xdotool mousemove 1000 760 # the pointer out of the picture
  eval "$(xdotool getwindowgeometry --shell "$window")"
  mkdir -p "$(dirname "$out")"
  import -window root -crop "${WIDTH}x${HEIGHT}+0+0" +repage "$out"
  echo "Wrote $out (${WIDTH}x${HEIGHT})"
  exit 0
fi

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
