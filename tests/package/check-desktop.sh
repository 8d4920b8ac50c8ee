#!/usr/bin/env bash
# Checks the desktop entries and the calibration file's MIME type as the desktop reads them:
#   - each desktop entry passes desktop-file-validate;
#   - the MIME package builds a database, in which *.orvcal is application/x-orvane-calibration;
#   - the entry a file manager opens files with runs `orvane --view` with the file and names the
#     types it opens, and the menu's entry starts the window with no option that needs a file.
#
#   tests/package/check-desktop.sh PACKAGING_DIR
set -euo pipefail
packaging=$(realpath "${1:?usage: check-desktop.sh PACKAGING_DIR}")

fail() {
  echo "check-desktop: $*" >&2
  exit 1
}
for tool in desktop-file-validate update-mime-database; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh installs it"
done

for entry in "$packaging"/*.desktop; do
  desktop-file-validate "$entry" || fail "$(basename "$entry") does not validate"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/check-desktop.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$packaging/orvane-mime.xml" "$work/mime/packages/orvane.xml"
# It notes, on success too, that the folder is not one the desktop searches: said only on failure.
update-mime-database "$work/mime" >"$work/update.log" 2>&1 ||
  { cat "$work/update.log" >&2; fail "the MIME package does not build a database"; }
grep -qx '50:application/x-orvane-calibration:\*.orvcal' "$work/mime/globs2" ||
  fail "*.orvcal is not application/x-orvane-calibration"

key() { sed -n "s/^$1=//p" "$2"; }
view=$packaging/orvane-view.desktop
[[ $(key Exec "$view") == 'orvane --view %f' ]] || fail "orvane-view.desktop does not run --view"
[[ $(key MimeType "$view") == 'text/csv;application/x-orvane-calibration;' ]] ||
  fail "orvane-view.desktop opens other types: $(key MimeType "$view")"
[[ $(key NoDisplay "$view") == true ]] || fail "orvane-view.desktop shows in the menus"
# %f is left out when the menu starts a program with no file: --view would then lack its value.
[[ $(key Exec "$packaging/orvane.desktop") == orvane ]] ||
  fail "orvane.desktop runs $(key Exec "$packaging/orvane.desktop")"
[[ -z $(key MimeType "$packaging/orvane.desktop") ]] ||
  fail "orvane.desktop opens files; orvane-view.desktop does"
echo "check-desktop: the desktop entries and the MIME type are sound"
