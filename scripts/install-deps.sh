#!/usr/bin/env bash
# Installs the Debian 12 packages Orvane needs to build, run and test. Does no apt work when
# everything is already there, so it is cheap to call before every build.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql # the job store's drivers: SQLite, and PostgreSQL
  postgresql # the job store's tests start a server of their own (scripts/postgres-test-server.sh)
  libqcustomplot-dev # the charts; its Qt 6 build (libqcustomplot2.1-qt6) is the one linked
  libqrencode-dev    # the QR code of the installation report
  poppler-utils      # the report's tests read its PDF back (pdftotext, pdfinfo, pdfimages)
  qt6-qpa-plugins
  qt6-l10n-tools        # lupdate and lrelease: the translations are built and checked
  qt6-translations-l10n # Qt's own texts (dialog buttons) in the translation's language
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  fonts-liberation fonts-wqy-zenhei
  xvfb xauth x11-utils imagemagick xdotool
  libxcb1-dev # the latency benchmark asks the X server for a round trip
  python3 procps
  dpkg-dev file # the .deb (CPack): dpkg-shlibdeps works out its dependencies
  help2man      # the programs' man pages, written from their --help
  lintian appstream # the package check: Debian's rules and the AppStream metainfo
  desktop-file-utils shared-mime-info # the desktop entries and the calibration file's type checked
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
