#!/usr/bin/python3
"""The settings-file reader of the disc checks (scripts/kit/inifile.py) reads
a file as the launcher's profile calls do on Windows.

  python3 tests/kit/inifile_test.py
"""
import os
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


class Integers(unittest.TestCase):
    # (the key's line, or None for none; expected value; plain decimal?),
    # read with the default 77: what Wine's GetPrivateProfileIntA answers
    # (the cases of tests/platform/probe/cases.h).
    CASES = [
        (None, 77, True),
        ("Version", 77, True),
        ("Version=", 77, True),
        ("Version=   ", 77, True),
        ("Version=12", 12, True),
        ("Version= 12", 12, True),
        (" Version = 6 ", 6, True),
        ("Version=\t7", 7, True),
        ("Version=\x1f5", 5, False),
        ("Version=12abc", 12, False),
        ("Version=12 34", 12, False),
        ("Version=5.05", 5, False),
        ("Version=-3", 4294967293, True),
        ("Version=+5", 5, False),
        ("Version=-0", 0, True),
        ("Version=- 3", 0, False),
        ("Version=+-3", 0, False),
        ("Version=abc", 0, False),
        ("Version=0x10", 16, False),
        ("Version=0X10", 0, False),
        ("Version=0x", 0, False),
        ("Version=0xFf", 255, False),
        ("Version=0b101", 5, False),
        ("Version=0o17", 15, False),
        ("Version=010", 10, True),
        ("Version=65548", 65548, True),
        ("Version=4294967295", 4294967295, True),
        ("Version=4294967296", 0, True),
        ("Version=99999999999", 1215752191, True),
        ("Version=-2147483648", 2147483648, True),
        ("Version=\"12\"", 12, True),
        ("Version='9'", 9, True),
        ("Version=00000000000000000000000000042", 42, True),
        ("Version=000000000000000000000000000042", 4, True),
        ("Version=123456789012345678901234567890123456789", 1849262357, True),
        ("Version=\u0663", 0, False),      # a digit, but not an ASCII one
    ]

    def test_cases(self):
        for line, want, plain in self.CASES:
            with self.subTest(line=line):
                body = "[Install]\n" + ("" if line is None else line + "\n")
                self.assertEqual(read(body, 1252 if line is None or line.isascii() else 65001)
                                 .integer("Install", "Version", 77), (want, plain))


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
