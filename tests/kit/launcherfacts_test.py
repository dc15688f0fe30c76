#!/usr/bin/python3
"""The launcher's facts in scripts/launcher-facts.sh against the launcher
itself: each fact is read from src/ and must be what the file says, so that
a change of the launcher's rules cannot pass while the kit and the tests go
on by the old ones. Also that bash and the kit read the file alike.

  python3 tests/kit/launcherfacts_test.py [SRC]

SRC: the launcher's source folder (default: the tree's src/).
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts", "kit"))
import launcherfacts  # noqa: E402

SRC = os.path.join(ROOT, "src")


def source_text(src):
    """Every header and source file of the launcher, joined."""
    files = sorted(glob.glob(os.path.join(src, "**", "*.h"), recursive=True)
                   + glob.glob(os.path.join(src, "**", "*.cpp"), recursive=True))
    texts = []
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            texts.append(f.read())
    return "\n".join(texts)


def define(text, name):
    """The value of #define NAME, a number or a string; None when absent."""
    values = set(re.findall(r'^\s*#define\s+%s\s+("[^"]*"|\d+)' % re.escape(name), text, re.M))
    if len(values) != 1:
        return None
    v = values.pop()
    return v[1:-1] if v.startswith('"') else int(v)


def one(text, pattern, what):
    """The one value PATTERN's group finds in TEXT (all of its matches
    agreeing); an AssertionError that names WHAT otherwise."""
    values = set(re.findall(pattern, text, re.M | re.S))
    if len(values) != 1:
        raise AssertionError("%s: %s in src/" % (what, "not found" if not values else
                                                 "found as %s" % ", ".join(sorted(map(str, values)))))
    return values.pop()


def tick_ms(text):
    v = define(text, "WATCH_TIMER_MS")
    if v is None:
        raise AssertionError("the tick: no one #define WATCH_TIMER_MS in src/")
    return v


def ticks(text, name):
    v = define(text, name)
    if v is None:
        raise AssertionError("no one #define %s in src/" % name)
    return v


def restart_languages(text):
    """The languages told to restart: where the launcher decides not to
    wait (settings) and where it words the restart box (prompts); both must
    name the same."""
    waits = one(text, r"bWaitForInstaller\s*=\s*(\w+\s*!=\s*\d+(?:\s*&&\s*\w+\s*!=\s*\d+)*)\s*;",
                "the languages not waited for")
    told = one(text, r"return\s+((?:LauncherSettings\.)?wLanguage\s*==\s*\d+(?:\s*\|\|\s*(?:LauncherSettings\.)?"
                     r"wLanguage\s*==\s*\d+)*)\s*;", "the languages told to restart")
    a, b = (" ".join(sorted(re.findall(r"\d+", t), key=int)) for t in (waits, told))
    if a != b:
        raise AssertionError("src/ waits for all but %s, and tells %s to restart" % (a, b))
    return a


# fact in launcher-facts.sh -> how src/ gives it.
FACTS = [
    ("WATCH_CLASS", lambda t: define(t, "WATCH_CLASS_NAME")),
    ("WATCH_TITLE", lambda t: define(t, "WATCH_TITLE")),
    ("DEFAULT_CLASS", lambda t: one(t, r'c_szPackageClass\s*:\s*"([^"]*)"', "the default class")),
    ("DEFAULT_WND1", lambda t: one(t, r'szWnd1Title,\s*"([^"]+)"', "the default Wnd1")),
    ("DEFAULT_WND2", lambda t: one(t, r'szWnd2Title,\s*"([^"]+)"', "the default Wnd2")),
    ("PACKAGE_CLASS", lambda t: one(t, r'c_szPackageClass\[\]\s*=\s*"([^"]*)"', "the package class")),
    ("TICK_MS", lambda t: str(tick_ms(t))),
    ("CYCLIC_S", lambda t: "%g" % (ticks(t, "FIRST_CYCLIC_TICK") * tick_ms(t) / 1000)),
    ("TIME_OUT_S", lambda t: "%g" % (ticks(t, "LAST_TICK") * tick_ms(t) / 1000)),
    ("RESTART_LANGUAGES", restart_languages),
    ("DEFAULT_VERSION", lambda t: one(t, r'ReadInstallInt\("Version",\s*(\d+)\)', "the default Version")),
]


class FactsOfTheLauncher(unittest.TestCase):
    def test_each_fact_is_the_launchers(self):
        text = source_text(SRC)
        facts = launcherfacts.read()
        self.assertEqual(sorted(facts), sorted(k for k, _ in FACTS), "the facts file and this test name other facts")
        for key, from_src in FACTS:
            with self.subTest(key):
                self.assertEqual(facts[key], str(from_src(text)),
                                 "%s in scripts/launcher-facts.sh is not the launcher's (%s)" % (key, SRC))


class ReadAlike(unittest.TestCase):
    def test_bash_reads_what_the_kit_reads(self):
        facts = launcherfacts.read()
        script = ". \"$1\"; " + "; ".join('printf "%%s\\n" "$%s"' % k for k in sorted(facts))
        out = subprocess.run(["bash", "-c", script, "bash", launcherfacts.FILE], check=True,
                             capture_output=True, text=True).stdout
        self.assertEqual(out.splitlines(), [facts[k] for k in sorted(facts)])

    def test_lines_bash_would_read_otherwise_are_refused(self):
        cases = [  # line, the value read (None: refused)
            ('A=plain', "plain"),
            ('A="two words"', "two words"),
            ('A=', ""),
            ('A=two words', None),
            ('A="$HOME"', None),
            ('A=$(date)', None),
            ("A='quoted'", None),
            ('A="a\\"b"', None),
            ('export A=1', None),
            ('a=1', None),
        ]
        for line, want in cases:
            with self.subTest(line), tempfile.NamedTemporaryFile("w", suffix=".sh", delete=False) as f:
                f.write("# a comment\n\n%s\n" % line)
            try:
                if want is None:
                    self.assertRaises(ValueError, launcherfacts.read, f.name)
                else:
                    self.assertEqual(launcherfacts.read(f.name), {"A": want})
            finally:
                os.unlink(f.name)


class OneHome(unittest.TestCase):
    """The kit's files name none of the launcher's texts themselves: they
    take them from scripts/launcher-facts.sh."""

    def test_the_kit_restates_no_text(self):
        texts = [launcherfacts.WATCH_CLASS, launcherfacts.DEFAULT_CLASS, launcherfacts.DEFAULT_WND1,
                 launcherfacts.DEFAULT_WND2, launcherfacts.PACKAGE_CLASS]
        kit = os.path.join(ROOT, "scripts", "kit")
        for path in sorted(glob.glob(os.path.join(kit, "*.py")) + glob.glob(os.path.join(kit, "*.sh"))):
            with open(path, encoding="utf-8") as f:
                code = "\n".join(line.split("#")[0] for line in f)
            for text in texts:
                with self.subTest(file=os.path.basename(path), text=text):
                    self.assertNotIn('"%s"' % text, code)
                    self.assertNotIn(":-%s}" % text, code)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        SRC = sys.argv.pop(1)
    unittest.main()
