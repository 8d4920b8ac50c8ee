#!/usr/bin/env python3
"""Checks that a translation covers the program's texts as they are now.

For each .ts given, a copy is brought up to date with the sources by lupdate (-no-obsolete, so
the texts the program no longer has are dropped and the ones it gained come in unfinished), and
every message of the copy must then be:
  - finished: no type="unfinished", and a translation that is not empty (each plural form);
  - true to the source's placeholders: the same %1, %2, ... and %n, each as often;
  - true to its accelerator: a '&' before a letter in the source means one in the translation;
  - true to a trailing ellipsis (a command that asks more before acting) and to leading and
    trailing line breaks (texts put together from pieces).
The copy must also compile with lrelease. The .ts files themselves are never changed.

Exit status 0 when all is well, 1 with one line per fault otherwise, 2 on a usage error.

    check_translations.py --lupdate PATH --lrelease PATH --sources DIR [--sources DIR...] TS...
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r"%L?(\d{1,2}|n)")


def placeholders(text):
    return sorted(PLACEHOLDER.findall(text))


def accelerators(text):
    # "&&" is a literal ampersand, not an accelerator.
    return len(re.findall(r"&(?=[^&\s])", text.replace("&&", "")))


def text_of(element):
    return "" if element is None or element.text is None else element.text


def message_faults(context, message):
    source = text_of(message.find("source"))
    translation = message.find("translation")
    where = f"{context}: {source!r}"
    if translation is None:
        return [f"{where}: no translation"]
    kind = translation.get("type")
    if kind in ("vanished", "obsolete"):
        return []
    forms = [text_of(f) for f in translation.findall("numerusform")]
    if message.get("numerus") != "yes":
        forms = [text_of(translation)]
    faults = []
    if kind == "unfinished":
        faults.append(f"{where}: not translated (unfinished)")
    for form in forms:
        if not form.strip():
            if kind != "unfinished":
                faults.append(f"{where}: empty translation")
            continue
        if placeholders(source) != placeholders(form):
            faults.append(
                f"{where}: the translation {form!r} has the placeholders "
                f"{placeholders(form)}, the source {placeholders(source)}"
            )
        if accelerators(source) != accelerators(form):
            faults.append(
                f"{where}: the translation {form!r} has {accelerators(form)} "
                f"accelerator(s) ('&'), the source {accelerators(source)}"
            )
        if source.endswith("\u2026") != form.endswith("\u2026"):
            faults.append(f"{where}: the translation {form!r} does not keep the trailing '\u2026'")
        for name, test in (("leading", str.startswith), ("trailing", str.endswith)):
            if test(source, "\n") != test(form, "\n"):
                faults.append(f"{where}: the translation {form!r} does not keep the {name} line break")
    return faults


def check(ts, lupdate, lrelease, sources, workdir):
    copy = os.path.join(workdir, os.path.basename(ts))
    shutil.copyfile(ts, copy)
    update = subprocess.run(
        [lupdate, "-silent", "-recursive", "-no-obsolete", "-locations", "none", *sources,
         "-ts", copy],
        capture_output=True, text=True)
    if update.returncode != 0:
        return [f"{ts}: lupdate failed: {update.stderr.strip()}"]
    faults = []
    for context in ET.parse(copy).getroot().iter("context"):
        name = text_of(context.find("name"))
        for message in context.iter("message"):
            faults.extend(message_faults(name, message))
    release = subprocess.run(
        [lrelease, "-silent", copy, "-qm", os.path.join(workdir, "check.qm")],
        capture_output=True, text=True)
    if release.returncode != 0:
        faults.append(f"{ts}: lrelease failed: {release.stderr.strip()}")
    return [f"{os.path.basename(ts)}: {f}" for f in faults]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--lrelease", required=True)
    parser.add_argument("--sources", action="append", required=True)
    parser.add_argument("ts", nargs="+")
    args = parser.parse_args()
    faults = []
    with tempfile.TemporaryDirectory() as workdir:
        for ts in args.ts:
            faults.extend(check(ts, args.lupdate, args.lrelease, args.sources, workdir))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s). Run scripts/update-translations.sh, translate what is "
              "unfinished and mend the rest (Qt Linguist, or the .ts by hand).")
        return 1
    print(f"{len(args.ts)} translation(s) complete.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
