"""Settings files (SETUP.ini, autorun.inf) read the way the launcher's
GetPrivateProfileStringA and GetPrivateProfileIntA read them on Windows:

- the file is text in the system's ANSI code page (a UTF-16 file with its
  byte-order mark is read as such by Windows NT and later only; a UTF-8
  byte-order mark is not skipped: it stays in front of the first line);
- each line is trimmed of blanks, tabs, carriage returns and ^Z;
- "[name]" opens a section, its name everything between "[" and the last
  "]"; a line without "]" is a key line;
- "name=value": the name trimmed at its end, the value at its start; a line
  without "=" is a key without a value (comment lines included: no key the
  launcher reads begins with ";");
- section and key names match without regard to case; only the first
  section of a name is searched, and in it only the first key of a name;
- a value enclosed in a pair of the same quotes (" or ') loses them;
- an integer is read from the first 29 characters of the value: characters
  up to the blank are skipped, then one sign, "0x", "0o" or "0b" (lower case)
  for another base, then digits up to the first that does not belong,
  wrapping at 32 bits; an empty or missing value gives the default (what
  Wine answers). Windows 95, 98 and Me read plain
  decimal digits only.
"""
import re

BLANKS = " \t\n\v\f\r\x1a"
UTF8_BOM = b"\xef\xbb\xbf"


class Key:
    def __init__(self, name, value, line):
        self.name = name
        self.raw = value        # None: a line without "="
        self.line = line

    @property
    def value(self):
        """The value as GetPrivateProfileStringA returns it."""
        v = self.raw or ""
        if len(v) > 1 and v[0] in "\"'" and v[-1] == v[0]:
            v = v[1:-1]
        return v


class Section:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.keys = []


class Profile:
    """One settings file, parsed once; `encoding` says how Windows takes it."""

    def __init__(self, raw, codepage):
        if raw[:2] == b"\xff\xfe":
            self.encoding = "utf-16"
            text = raw[2:].decode("utf-16-le", errors="replace")
        elif raw[:2] == b"\xfe\xff":
            self.encoding = "utf-16-be"
            text = raw[2:].decode("utf-16-be", errors="replace")
        else:
            self.encoding = "utf-8-bom" if raw.startswith(UTF8_BOM) else "ansi"
            text = raw.decode(codec(codepage), errors="replace")
        self.sections = [Section("", 0)]   # keys before the first section
        for number, line in enumerate(text.split("\n"), 1):
            line = line.strip(BLANKS)
            if not line:
                continue
            if line[0] == "[" and "]" in line:
                self.sections.append(Section(line[1:line.rindex("]")], number))
                continue
            name, eq, value = line.partition("=")
            if eq:
                self.sections[-1].keys.append(Key(name.rstrip(BLANKS), value.lstrip(BLANKS), number))
            else:
                self.sections[-1].keys.append(Key(line, None, number))

    def section(self, name):
        """The first section of that name: the only one Windows searches."""
        name = name.strip(BLANKS).upper()
        for s in self.sections[1:]:
            if s.name.upper() == name:
                return s
        return None

    def key(self, section, name):
        s = self.section(section)
        if s is None:
            return None
        name = name.strip(BLANKS).upper()
        for k in s.keys:
            if k.name.upper() == name:
                return k
        return None

    def string(self, section, name):
        """The text GetPrivateProfileStringA reads with an empty default."""
        k = self.key(section, name)
        return k.value if k else ""

    def integer(self, section, name, default):
        """(value, plain): the 32-bit unsigned value GetPrivateProfileIntA
        returns, and whether the text is a plain decimal number, which every
        Windows reads alike."""
        text = self.string(section, name)
        if not text:
            return default & 0xFFFFFFFF, True
        return parse_int(text), re.fullmatch(r"-?[0-9]+", text) is not None


DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz"


def parse_int(text):
    """GetPrivateProfileIntA's reading of a value, as a 32-bit unsigned
    number."""
    s = text[:29]
    i = 0
    while i < len(s) and s[i] <= " ":
        i += 1
    s = s[i:]
    negative = s[:1] == "-"
    if s[:1] in ("-", "+"):
        s = s[1:]
    base = 10
    if s[:2] in ("0x", "0o", "0b"):
        base = {"x": 16, "o": 8, "b": 2}[s[1]]
        s = s[2:]
    n = 0
    for ch in s:
        d = DIGITS.find(ch.lower()) if ch.isascii() else -1
        if not 0 <= d < base:
            break
        n = (n * base + d) & 0xFFFFFFFF
    return (-n) & 0xFFFFFFFF if negative else n


def codec(codepage):
    """Python's name of a Windows ANSI code page."""
    return "cp%d" % codepage


def ansi_length(text, codepage):
    """Length in bytes of the text in that ANSI code page, as the launcher
    counts it (a double-byte character counts two)."""
    return len(text.encode(codec(codepage), errors="replace"))
