#!/usr/bin/env bash
# Takes the pictures of the README and of the user guide: Orvane started with
# `--port 1 --connect` against the simulated ECU, under a virtual X server. Builds first when
# needed.
#
#   scripts/screenshot.sh [OUTPUT.png] [-- ecusim options, e.g. --model af606-turbo]
#       the README's picture, docs/orvane-connected.png (or the path given)
#   scripts/screenshot.sh --guide
#       every picture of docs/user-guide.md, docs/user-guide-*.png
#   scripts/screenshot.sh --adapters [OUTPUT.png]
#       The Assign adapters dialog with two sample USB adapters (on pseudo-terminals), port 1
#       linked to the simulated ECU and port 2 to an unplugged adapter; writes
#       docs/adapter-dialog.png (or OUTPUT). Shown by show_adapter_dialog from the test suite.
#   scripts/screenshot.sh --small
#       the user guide's "A small screen": on a 1024 x 600 screen, at the scale 1 and 1.5
#       (QT_SCALE_FACTOR), the window, the restore's confirmation (of a sample calibration
#       file) and the charts; docs/user-guide-small-screen-*.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
guide=false
adapters=false
small=false
out=$root/docs/orvane-connected.png
if [[ "${1:-}" == --guide ]]; then guide=true; shift; fi
if [[ "${1:-}" == --small ]]; then small=true; shift; fi
if [[ "${1:-}" == --adapters ]]; then
  adapters=true
  out=$root/docs/adapter-dialog.png
  shift
fi
if ! $guide && ! $small && (($#)) && [[ "$1" != -- ]]; then out=$(realpath -m "$1"); shift; fi
[[ "${1:-}" == -- ]] && shift
sim_args=("$@")

"$root/scripts/install-deps.sh"
bin=${BUILD_DIR:-$root/build}/bin
[[ -x "$bin/orvane" && -x "$bin/ecusim" && -x "$bin/show_adapter_dialog" ]] ||
  "$root/scripts/build.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-shot.XXXXXX")
xvfb_pid=""
shot_pids=()
stop_shot() {
  for ((i = ${#shot_pids[@]} - 1; i >= 0; i--)); do kill "${shot_pids[i]}" 2>/dev/null || true; done
  for pid in "${shot_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  shot_pids=()
}
cleanup() {
  stop_shot
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server; -displayfd picks a free display number.
screen_size=1024x768
$small && screen_size=1024x600
Xvfb -displayfd 3 -screen 0 "${screen_size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
DISPLAY=:$(cat "$work/display")
export DISPLAY

# The window's top-left corner is the screen's (no window manager, no frame); the form begins
# under the menu bar, whose height depends on the fonts: the first white row of the top strip.
form_top() {
  local y=0
  import -window root -crop 1x60+700+0 +repage "$work/column.png"
  while read -r line; do
    if [[ "$line" == *"#FFFFFF"* ]]; then
      y=${line#0,}
      echo "${y%%:*}"
      return
    fi
  done < <(convert "$work/column.png" txt:- | tail -n +2)
  echo 0
}

# click X Y: a click at a point of the form, in its own pixels.
click() {
  xdotool mousemove --sync "$1" $(($2 + top)) click 1
  sleep 0.7
}

# shoot OUTPUT "ecusim options" [ACTION...]: starts the simulator and Orvane, lets the live data
# settle, runs each ACTION (a shell command), and takes the window.
shoot() {
  local output=$1 sim=$2
  shift 2
  rm -rf "$work/config"
  mkdir -p "$work/config/orvane/ports"
  # shellcheck disable=SC2086 # the options are words
  "$bin/ecusim" --link "$work/config/orvane/ports/com1" --log "$work/ecusim.log" $sim \
    >"$work/ecusim.out" 2>&1 &
  shot_pids+=($!)
  for _ in $(seq 100); do [[ -e "$work/config/orvane/ports/com1" ]] && break; sleep 0.05; done

  XDG_CONFIG_HOME="$work/config" "$bin/orvane" --port 1 --connect >"$work/orvane.log" 2>&1 &
  shot_pids+=($!)
  window=$(timeout 20 xdotool search --sync --onlyvisible --name 'GAS Calibration' | head -n 1)
  xdotool windowmove --sync "$window" 0 0
  xdotool mousemove 1020 596 # the pointer out of the picture
  # A few seconds of live data: the gauges leave their rest and the tachometer finds its scale.
  sleep "${SHOT_DELAY:-4}"
  top=$(form_top)
  for action in "$@"; do eval "$action"; done
  xdotool mousemove 1020 596
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # An action may name another window to take (take_window TITLE).
  if [[ -n "${take:-}" ]]; then
    eval "$(xdotool getwindowgeometry --shell "$take")"
    take=""
  fi
  mkdir -p "$(dirname "$output")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X:-0}+${Y:-0}" +repage "$output"
  X=0 Y=0
  grep -q connect "$work/ecusim.log" || { echo "screenshot.sh: Orvane never connected" >&2; exit 1; }
  stop_shot
  echo "Wrote $output (${WIDTH}x${HEIGHT})"
}

if $adapters; then
  # Port 1 leads to the simulated ECU.
  mkdir -p "$work/config/orvane/ports"
  "$bin/ecusim" --link "$work/config/orvane/ports/com1" --log "$work/ecusim.log" \
    >"$work/ecusim.out" 2>&1 &
  shot_pids+=($!)
  for _ in $(seq 100); do [[ -e "$work/config/orvane/ports/com1" ]] && break; sleep 0.05; done
  # An adapter that was linked once and is not plugged in now.
  ln -s /dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0 \
    "$work/config/orvane/ports/com2"
  # The configuration folder as a user's: ~/.config.
  mkdir -p "$work/home"
  ln -s "$work/config" "$work/home/.config"
  HOME="$work/home" XDG_CONFIG_HOME='' "$bin/show_adapter_dialog" --sample-adapters "$work/by-id" \
    >"$work/dialog.log" 2>&1 &
  shot_pids+=($!)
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

# take_window TITLE: the picture is of the window of that title, not the calibration window.
take_window() {
  take=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1)
  sleep 1
}

# restore_sample: File -> Restore from file... with a customer's file of a 6-cylinder unit, up
# to the confirmation. The file is the test suite's sample with Ad/RPM 188, Ad/Load 12 and
# Dwell 120 (which the restore leaves alone outside the service mode), where the simulator has
# 100, 8 and 150.
restore_sample() {
  sed -e 's/"shown": "100", "position": 3, "bytes": \[2, 100\]/"shown": "188", "position": 3, "bytes": [2, 188]/' \
    -e 's/"shown": "8", "position": 11, "bytes": \[8\]/"shown": "12", "position": 11, "bytes": [12]/' \
    -e 's/"shown": "150", "position": 1, "bytes": \[1, 94\]/"shown": "120", "position": 1, "bytes": [1, 64]/' \
    "$root/fuzz/corpus/fuzz_calibration/vr606-ignition.orvcal" >"$work/customer.orvcal"
  # No window manager gives the window the keyboard: it is given by hand.
  xdotool windowfocus --sync "$window"
  xdotool key alt+f
  sleep 0.5
  xdotool key Down Down Return
  local dialog
  dialog=$(timeout 20 xdotool search --sync --onlyvisible --name 'Restore from file' | head -n 1)
  sleep 0.5
  xdotool windowfocus --sync "$dialog"
  xdotool type "$work/customer.orvcal"
  xdotool key Return
  take_window 'Restore from .*orvcal'
}

if $small; then
  docs=$root/docs
  for scale in 1 1.5; do
    suffix=""
    [[ $scale == 1 ]] || suffix="-${scale}x"
    export QT_SCALE_FACTOR=$scale
    shoot "$docs/user-guide-small-screen-window$suffix.png" ""
    shoot "$docs/user-guide-small-screen-restore$suffix.png" "" restore_sample
    shoot "$docs/user-guide-small-screen-charts$suffix.png" "" \
      'xdotool windowfocus --sync "$window"' "xdotool key ctrl+g" "sleep 3" \
      "take_window 'Charts'"
  done
  exit 0
fi

if ! $guide; then
  shoot "$out" "${sim_args[*]}"
  exit 0
fi

docs=$root/docs
# Connected to a 6-cylinder ignition unit that offers the switch to 4 cylinders.
shoot "$docs/user-guide-ignition.png" "--model ign6-offer"
# An A/F controller in idle mode with turbo offered.
shoot "$docs/user-guide-airfuel.png" "--model af606-offer"
# An A/F controller in turbo mode: Turbo (top right) shows the turbo/RPM table.
shoot "$docs/user-guide-turbo-table.png" "--model af606-turbo" "click 710 43" "sleep 1.5"
# The Port menu, open.
shoot "$docs/user-guide-port-menu.png" "" 'xdotool mousemove --sync 56 $((top / 2)) click 1' "sleep 1"
# An edit sent (Ad/RPM one step up), then Close: the question about unstored changes.
shoot "$docs/user-guide-unstored.png" "" "click 237 301" "sleep 1" "click 708 534"
# The unit goes silent: the status line says why the window fell back.
shoot "$docs/user-guide-link-lost.png" "--silent-after 100" "sleep 3"
