#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvane connected to a simulated ECU on port 1.
# The port link lives in a private configuration folder, so nothing of the user's own
# settings is touched. Extra arguments go to ecusim (for example --model af606-turbo).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
bin=${BUILD_DIR:-$root/build}/bin

config=$(mktemp -d "${TMPDIR:-/tmp}/orvane-demo.XXXXXX")
mkdir -p "$config/orvane/ports"
sim_pid=""
cleanup() {
  [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$config"
}
trap cleanup EXIT

if [[ -x "$bin/ecusim" ]]; then
  "$bin/ecusim" --link "$config/orvane/ports/com1" --log "$config/ecusim.log" "$@" &
  sim_pid=$!
  for _ in $(seq 50); do [[ -e "$config/orvane/ports/com1" ]] && break; sleep 0.1; done
  echo "Simulated ECU on port 1 (log: $config/ecusim.log)"
fi

run=("$bin/orvane" --port 1 --connect)
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: running under a virtual X server (xvfb-run)."
  run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
XDG_CONFIG_HOME="$config" "${run[@]}"
