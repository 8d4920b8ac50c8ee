#!/usr/bin/env bash
# Brings translations/orvane_*.ts up to date with the texts the program marks for translation
# (tr() and its kin in app/): new texts are added unfinished, texts no longer in the program
# are dropped, translated texts are kept. Then translate the new entries (Qt Linguist:
# `/usr/lib/qt6/bin/linguist translations/orvane_fr_CA.ts`, or by hand in the XML: fill the
# <translation> and remove its type="unfinished") and check with
# `ctest --test-dir build -L translation --output-on-failure`.
#
# Usage: scripts/update-translations.sh [LANG...]    (e.g. fr_CA; all of them when none given)
# A new language: scripts/update-translations.sh de_DE makes translations/orvane_de_DE.ts.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Qt 6's lupdate (a lupdate on the PATH may be Qt 5's); LUPDATE names another.
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
if [[ ! -x "$lupdate" ]]; then
  echo "update-translations.sh: $lupdate not found; run scripts/install-deps.sh (qt6-l10n-tools)" >&2
  exit 1
fi

files=()
if (($#)); then
  for lang in "$@"; do
    files+=("translations/orvane_${lang}.ts")
  done
else
  shopt -s nullglob
  files=(translations/orvane_*.ts)
fi
if ((${#files[@]} == 0)); then
  echo "update-translations.sh: no translations/orvane_*.ts; name a language, e.g. fr_CA" >&2
  exit 1
fi

for ts in "${files[@]}"; do
  lang=$(basename "$ts" .ts)
  lang=${lang#orvane_}
  # No line numbers: a text moved in its file changes nothing in the .ts, so that the work of
  # several people merges without conflicts there.
  "$lupdate" -silent -recursive -no-obsolete -locations none -source-language en \
    -target-language "$lang" app -ts "$ts"
  unfinished=$(grep -c 'type="unfinished"' "$ts" || true)
  echo "$ts: $unfinished text(s) to translate"
done
