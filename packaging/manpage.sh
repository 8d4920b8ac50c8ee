#!/bin/sh
# Writes a program's man page, gzipped, from what the program's --help prints.
#
#   manpage.sh PROGRAM SUMMARY VERSION CHANGELOG OUTPUT.1.gz
#
# PROGRAM is the built program; SUMMARY the page's one-line description; the page is dated by
# the changelog's latest entry, so that the same sources make the same page.
set -eu
program=$1 summary=$2 version=$3 changelog=$4 out=$5
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/manpage.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The help under the program's bare name (the usage line shows how it was called) and without a
# display. A program that does not answer in time (one that opens its window instead) or prints
# nothing gets a page with its name line only, and the build says so.
if ! PATH="$(dirname "$program"):$PATH" QT_QPA_PLATFORM=offscreen timeout 20 "$name" --help \
  </dev/null >"$work/help" 2>/dev/null || [ ! -s "$work/help" ]; then
  echo "manpage.sh: $name --help printed no help; its man page has the name line only" >&2
  printf 'Usage: %s\n\n%s.\n' "$name" "$summary" >"$work/help"
fi

# help2man asks a program for its help; a stand-in of the same name hands over what was read.
mkdir "$work/bin"
printf '#!/bin/sh\ncat "%s"\n' "$work/help" >"$work/bin/$name"
chmod +x "$work/bin/$name"

SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)
export SOURCE_DATE_EPOCH
help2man --no-info --section=1 --manual="User Commands" --source="Orvane $version" \
  --name="$summary" --version-string="$version" --output="$work/$name.1" "$work/bin/$name"
gzip -9n -c "$work/$name.1" >"$out.tmp"
mv "$out.tmp" "$out"
