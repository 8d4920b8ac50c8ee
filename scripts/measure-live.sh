#!/usr/bin/env bash
# Measures Orvane live: under a virtual X server, against the simulated ECU sending 30 frames a
# second, Orvane started connected (--port 1 --connect). Reports the cold start (program start
# until its window is shown), the CPU share over the measuring time (utime + stime from /proc
# over wall time, in % of one core) and the peak memory (VmHWM).
#
#   scripts/measure-live.sh [--seconds N] [--model NAME] [--charts] [--screenshot FILE.png]
#                           [-- ECUSIM-OPTION...]
#   scripts/measure-live.sh --all [--seconds N]
#
# --charts opens View -> Charts (Ctrl+G) once the link is up and measures with the chart window
# drawing every live value; compare with a run without it for what the charts add (target under
# 2 points of one core).
#
# --all measures both unit kinds (ign6, af606) on each of the three feeds: bytes one at a time
# at the line's rate, whole frames (--whole-frames), and as a USB adapter hands them over
# (--usb-latency 16), one after the other, and prints a table.
#
# Builds what it needs into build/ (or $BUILD_DIR) first. Exit status: 0 when every figure is
# within its target (under 2 % of one core, under 50 MB), 2 when one is not, 1 when it could not
# measure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

seconds=30
model=ign6
screenshot=""
charts=false
sim_options=()
all=0
while (($#)); do
  case "$1" in
    --all) all=1; shift ;;
    --seconds) seconds=$2; shift 2 ;;
    --model) model=$2; shift 2 ;;
    --screenshot) screenshot=$2; shift 2 ;;
    --charts) charts=true; shift ;;
    --) shift; sim_options=("$@"); break ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "measure-live: unknown option $1" >&2; exit 1 ;;
  esac
done
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "measure-live: --seconds wants a whole number" >&2; exit 1; }

if ((all)); then
  echo "load before: $(uptime)"
  printf '%-6s  %-12s  %8s  %10s  %s\n' unit feed "CPU %" "memory MB" "link"
  worst=0
  for unit in ign6 af606; do
    for feed in per-byte whole-frames usb; do
      case "$feed" in
        per-byte) options=() ;;
        whole-frames) options=(--whole-frames) ;;
        usb) options=(--usb-latency 16) ;;
      esac
      status=0
      out=$("$0" --seconds "$seconds" --model "$unit" -- ${options[@]+"${options[@]}"} 2>&1) || status=$?
      cpu=$(sed -n 's/^  CPU: \([0-9.]*\) %.*/\1/p' <<<"$out")
      mem=$(sed -n 's/^  peak memory (VmHWM): \([0-9.]*\) MB.*/\1/p' <<<"$out")
      link=$(sed -n 's/^  port still open at the end: //p' <<<"$out")
      printf '%-6s  %-12s  %8s  %10s  %s\n' "$unit" "$feed" "${cpu:-?}" "${mem:-?}" "${link:-?}"
      ((status == 1)) && { echo "$out" >&2; exit 1; }
      ((status > worst)) && worst=$status
    done
  done
  echo "load after: $(uptime)"
  exit "$worst"
fi

"$root/scripts/install-deps.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build "$build" --target orvane tarvil ecusim -j"$(nproc)" >/dev/null
bin=$build/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-measure.XXXXXX")
config=$work/config
mkdir -p "$config/orvane/ports"
xvfb_pid="" sim_pid="" app_pid=""
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  local status=$?
  set +e
  for pid in "$app_pid" "$sim_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "measure-live: $*" >&2; exit 1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Wait up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tries=$1; shift
  for ((i = 0; i < tries; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}

# A private X server on the first free display.
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

# The simulated ECU as port 1: 30 frames a second at the line rate.
link=$config/orvane/ports/com1
"$bin/ecusim" --model "$model" --period 33 --link "$link" --log "$work/ecusim.log" \
  ${sim_options[@]+"${sim_options[@]}"} >/dev/null 2>"$work/ecusim.err" &
sim_pid=$!
wait_for 50 test -e "$link" || fail "ecusim did not start: $(cat "$work/ecusim.err")"

# Cold start: program start until its window is mapped and viewable.
start=$(now_ms)
XDG_CONFIG_HOME=$config "$bin/orvane" --port 1 --connect >"$work/orvane.log" 2>&1 &
app_pid=$!
find_window() {
  wid=$(xdotool search --onlyvisible --pid "$app_pid" --name '^GAS Calibration$' 2>/dev/null |
    head -n1)
  [[ -n "$wid" ]]
}
wid=""
for ((i = 0; i < 1500; i++)); do
  find_window && break
  kill -0 "$app_pid" 2>/dev/null || fail "orvane ended: $(cat "$work/orvane.log")"
  sleep 0.02
done
[[ -n "$wid" ]] || fail "the window did not show within 30 s"
cold_ms=$(($(now_ms) - start))

# Connect is pressed once the window is shown.
wait_for 50 grep -q "connect .*checksum=ok" "$work/ecusim.log" ||
  fail "Connect did not reach the simulator"
sleep 1 # the first frames, identification, the panel coming up

# The port is open when one of the program's descriptors is the simulator's terminal.
pts=$(readlink -f "$link")
port_open() {
  local fd
  for fd in /proc/"$app_pid"/fd/*; do
    [[ "$(readlink "$fd" 2>/dev/null)" == "$pts" ]] && return 0
  done
  return 1
}
port_open || fail "the port is not open after Connect"

# View -> Charts, as the technician opens it (Ctrl+G), beside the window, drawing every value.
if $charts; then
  xdotool key --window "$wid" ctrl+g
  wait_for 100 xdotool search --onlyvisible --pid "$app_pid" --name '^Charts' >/dev/null ||
    fail "the chart window did not show"
  sleep 1
fi

ticks_of() { # utime + stime of the process, in clock ticks
  local stat
  stat=$(<"/proc/$app_pid/stat")
  stat=${stat##*) } # the command name may hold spaces and parentheses
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}
hz=$(getconf CLK_TCK)
t0=$(now_ms)
c0=$(ticks_of)
sleep "$seconds"
c1=$(ticks_of)
t1=$(now_ms)
linked_at_end=yes
port_open || linked_at_end=no
hwm_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$app_pid/status")
if [[ -n "$screenshot" ]]; then
  import -window root "$screenshot" 2>/dev/null || echo "measure-live: no screenshot" >&2
fi

read -r cpu peak_mb peak_mib cold_s < <(awk -v c=$((c1 - c0)) -v hz="$hz" -v ms=$((t1 - t0)) \
  -v kb="$hwm_kb" -v cold="$cold_ms" \
  'BEGIN { printf "%.2f %.1f %.1f %.2f\n", 100 * c / hz / (ms / 1000), kb * 1.024 / 1000,
           kb / 1024, cold / 1000 }')

$charts && echo "With the chart window open (View -> Charts)"
echo "Orvane against ecusim --model $model --period 33 ${sim_options[*]:+${sim_options[*]} }(30 frames/s), ${seconds} s measured"
echo "  cold start to window shown: ${cold_s} s"
echo "  CPU: ${cpu} % of one core (target under 2 %)"
echo "  peak memory (VmHWM): ${peak_mb} MB = ${peak_mib} MiB (target under 50 MB)"
echo "  port still open at the end: ${linked_at_end}"

status=0
awk -v v="$cpu" 'BEGIN { exit !(v < 2) }' || { echo "  CPU share over target"; status=2; }
awk -v v="$peak_mb" 'BEGIN { exit !(v < 50) }' || { echo "  peak memory over target"; status=2; }
[[ "$linked_at_end" == yes ]] || { echo "  the link dropped during the run"; status=1; }
exit "$status"
