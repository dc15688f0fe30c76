#!/usr/bin/python3
"""The settings-file reader of the disc checks (scripts/kit/inifile.py) reads
a file as the launcher's profile calls do on Windows.

  python3 tests/kit/inifile_test.py
"""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "kit"))
import inifile  # noqa: E402


def read(text, codepage=1252):
    raw = text if isinstance(text, bytes) else text.encode("cp%d" % codepage)
    return inifile.Profile(raw, codepage)


class Strings(unittest.TestCase):
    # (what, file text, section, key, expected value)
    CASES = [
        ("plain", "[Install]\r\nAppPath=Reader\\A.exe\r\n", "Install", "AppPath", "Reader\\A.exe"),
        ("names without regard to case", "[install]\nAPPPATH=x\n", "INSTALL", "apppath", "x"),
        ("value and name trimmed", "[Install]\n  AppPath \t=  a b  \r\n", "Install", "AppPath", "a b"),
        ("first key of a name", "[Install]\nVersion=5\nVersion=6\n", "Install", "Version", "5"),
        ("only the first section of a name",
         "[Install]\nVersion=5\n[Install]\nExe=Menu.exe\n", "Install", "Exe", ""),
        ("section name not trimmed inside the brackets", "[ Install ]\nExe=m\n", "Install", "Exe", ""),
        ("the last ] ends the name", "[Inst]all]\nExe=m\n", "Inst]all", "Exe", "m"),
        ("a line with [ but no ] is a key line", "[Install]\n[Exe=m\n", "Install", "[Exe", "m"),
        ("a pair of quotes goes", "[Install]\nWnd1=\"Setup \"\n", "Install", "Wnd1", "Setup "),
        ("single quotes too", "[Install]\nWnd1='x'\n", "Install", "Wnd1", "x"),
        ("unpaired quotes stay", "[Install]\nWnd1=\"x'\n", "Install", "Wnd1", "\"x'"),
        ("a lone quote stays", "[Install]\nWnd1=\"\n", "Install", "Wnd1", "\""),
        ("a comment is no key", "[Install]\n;AppPath=x\n", "Install", "AppPath", ""),
        ("a key without = reads empty", "[Install]\nAppPath\n", "Install", "AppPath", ""),
        ("keys before any section belong to none", "AppPath=x\n[Install]\n", "Install", "AppPath", ""),
        ("^Z at the end is a blank", "[Install]\nExe=m\x1a", "Install", "Exe", "m"),
        ("= in the value stays", "[Install]\nWnd1=a=b\n", "Install", "Wnd1", "a=b"),
    ]

    def test_cases(self):
        for what, text, section, key, want in self.CASES:
            with self.subTest(what):
                self.assertEqual(read(text).string(section, key), want)


CASES_H = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "probe", "cases.h")


def wine_int_cases():
    """The rows of kProfileIntCases in tests/platform/probe/cases.h, which
    the probe checks against Wine's GetPrivateProfileIntA: (the text after
    the key on its line, or None for no line; the value read with the
    default 77)."""
    with open(CASES_H, encoding="ascii") as f:
        text = f.read()
    table = re.search(r"kProfileIntCases\[\]\s*=\s*\{(.*?)\n\};", text, re.S).group(1)
    rows = []
    for body, value in re.findall(r"^\s*\{((?:0|\s*\"(?:[^\"\\]|\\.)*\")+),\s*(\d+)u?\}", table, re.M):
        # adjacent literals join; each is read on its own so that "\x1f" "5"
        # stays two characters
        parts = re.findall(r'"((?:[^"\\]|\\.)*)"', body)
        rest = None if body.strip() == "0" else "".join(
            p.encode("latin-1").decode("unicode_escape") for p in parts)
        rows.append((rest, int(value)))
    return rows


class Integers(unittest.TestCase):
    @staticmethod
    def value(rest, codepage=1252):
        body = "[Install]\n" + ("" if rest is None else "Version" + rest + "\n")
        return read(body, codepage).integer("Install", "Version", 77)

    def test_values_are_what_wine_reads(self):
        rows = wine_int_cases()
        self.assertGreater(len(rows), 20, "kProfileIntCases not read from " + CASES_H)
        for rest, want in rows:
            with self.subTest(rest=rest):
                self.assertEqual(self.value(rest)[0], want)

    # values of the reader's own beyond the probe's table
    def test_digit_case_and_non_ascii_digits(self):
        self.assertEqual(self.value("=0xFf")[0], 255)
        self.assertEqual(self.value("=\u0663", 65001)[0], 0)   # a digit, but not an ASCII one

    # (the text after the key, whether the value is a plain decimal number,
    # which every Windows reads alike)
    PLAIN = [
        (None, True), ("", True), ("=", True), ("=   ", True), ("=12", True),
        ("= 12", True), (" = 6 ", True), ("=\t7", True), ("=-3", True), ("=-0", True),
        ("=010", True), ("=65548", True), ("=4294967295", True), ("=4294967296", True),
        ("=99999999999", True), ("=-2147483648", True), ("=\"12\"", True), ("='9'", True),
        ("=00000000000000000000000000042", True), ("=000000000000000000000000000042", True),
        ("=123456789012345678901234567890123456789", True),
        ("=\x1f5", False), ("=12abc", False), ("=12 34", False), ("=5.05", False),
        ("=+5", False), ("=- 3", False), ("=+-3", False), ("=abc", False), ("=0x10", False),
        ("=0X10", False), ("=0x", False), ("=0xFf", False), ("=0b101", False), ("=0o17", False),
        ("=\u0663", False),
    ]

    def test_plain_decimal(self):
        for rest, plain in self.PLAIN:
            with self.subTest(rest=rest):
                codepage = 1252 if rest is None or rest.isascii() else 65001
                self.assertEqual(self.value(rest, codepage)[1], plain)


class Encodings(unittest.TestCase):
    def test_code_page_decides_the_text(self):
        raw = "[Install]\nExe=メニュー.exe\n".encode("cp932")
        self.assertEqual(inifile.Profile(raw, 932).string("Install", "Exe"), "メニュー.exe")

    def test_a_trail_byte_like_a_bracket_does_not_end_a_section_name(self):
        # "ソ" is 0x83 0x5C in code page 932: its trail byte is a backslash.
        raw = "[Install]\nPDF=ソフト\\a.pdf\n".encode("cp932")
        self.assertEqual(inifile.Profile(raw, 932).string("Install", "PDF"), "ソフト\\a.pdf")

    def test_utf8_mark_stays_in_front_of_the_first_line(self):
        p = read(b"\xef\xbb\xbf[Install]\nExe=m\n")
        self.assertEqual(p.encoding, "utf-8-bom")
        self.assertIsNone(p.section("Install"))

    def test_utf16_with_its_mark(self):
        p = read(b"\xff\xfe" + "[Install]\r\nExe=m\r\n".encode("utf-16-le"))
        self.assertEqual((p.encoding, p.string("Install", "Exe")), ("utf-16", "m"))

    def test_lengths_count_bytes_of_the_code_page(self):
        self.assertEqual(inifile.ansi_length("日本.exe", 932), 8)
        self.assertEqual(inifile.ansi_length("Čech", 1250), 4)


if __name__ == "__main__":
    unittest.main(verbosity=1)
