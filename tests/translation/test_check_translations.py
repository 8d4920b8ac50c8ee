#!/usr/bin/env python3
"""The translation check on a small program of its own: each fault a translation can have is
reported, and a complete translation passes.

    test_check_translations.py --lupdate PATH --lrelease PATH
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_translations.py")
TOOLS = {}

SOURCE = """\
#include <QObject>
class Window : public QObject
{
    Q_OBJECT
    void texts()
    {
        tr("&File");
        tr("Port %1 of %2");
        tr("Open datalog\u2026");
        tr("Plain");
    }
};
"""

COMPLETE = {
    "&File": "&Fichier",
    "Port %1 of %2": "Port %1 de %2",
    "Open datalog\u2026": "Ouvrir un journal\u2026",
    "Plain": "Simple",
}


def ts_text(translations, unfinished=()):
    def escape(s):
        return s.replace("&", "&amp;").replace("<", "&lt;")

    messages = "".join(
        "<message><source>{}</source><translation{}>{}</translation></message>".format(
            escape(source), ' type="unfinished"' if source in unfinished else "",
            escape(text))
        for source, text in translations.items())
    return ('<?xml version="1.0" encoding="utf-8"?><!DOCTYPE TS>'
            '<TS version="2.1" language="fr_CA" sourcelanguage="en"><context><name>Window'
            f"</name>{messages}</context></TS>")


def changed(**changes):
    t = dict(COMPLETE)
    for source, text in changes.items():
        if text is None:
            del t[source]
        else:
            t[source] = text
    return t


class CheckTranslations(unittest.TestCase):
    def run_check(self, translations, unfinished=(), source=SOURCE):
        with tempfile.TemporaryDirectory() as d:
            os.mkdir(os.path.join(d, "app"))
            with open(os.path.join(d, "app", "window.cpp"), "w", encoding="utf-8") as f:
                f.write(source)
            ts = os.path.join(d, "orvane_fr_CA.ts")
            with open(ts, "w", encoding="utf-8") as f:
                f.write(ts_text(translations, unfinished))
            with open(ts, "rb") as f:
                before = f.read()
            result = subprocess.run(
                [sys.executable, CHECK, "--lupdate", TOOLS["lupdate"], "--lrelease",
                 TOOLS["lrelease"], "--sources", os.path.join(d, "app"), ts],
                capture_output=True, text=True)
            with open(ts, "rb") as f:
                self.assertEqual(before, f.read(), "the check changed the .ts")
            return result

    def test_a_complete_translation_passes(self):
        result = self.run_check(COMPLETE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_text_removed_from_the_program_is_no_fault(self):
        result = self.run_check(changed(Gone="Parti"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_fault_is_reported(self):
        cases = [
            ("a text the program gained", changed(Plain=None), (), "'Plain': not translated"),
            ("an unfinished entry", COMPLETE, ("Plain",), "'Plain': not translated"),
            ("an empty translation", changed(Plain=""), (), "'Plain': empty translation"),
            ("a placeholder dropped", changed(**{"Port %1 of %2": "Port %1"}), (),
             "placeholders ['1'], the source ['1', '2']"),
            ("a placeholder added", changed(Plain="Simple %1"), (),
             "placeholders ['1'], the source []"),
            ("a placeholder renumbered", changed(**{"Port %1 of %2": "Port %1 de %1"}), (),
             "placeholders ['1', '1'], the source ['1', '2']"),
            ("an accelerator dropped", changed(**{"&File": "Fichier"}), (),
             "0 accelerator(s)"),
            ("an ellipsis dropped", changed(**{"Open datalog\u2026": "Ouvrir un journal"}), (),
             "trailing '\u2026'"),
        ]
        for name, translations, unfinished, expected in cases:
            with self.subTest(name):
                result = self.run_check(translations, unfinished)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(expected, result.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--lrelease", required=True)
    args, rest = parser.parse_known_args()
    TOOLS.update(lupdate=args.lupdate, lrelease=args.lrelease)
    unittest.main(argv=[sys.argv[0], *rest])
