#!/usr/bin/python3
"""The layout checks of scripts/try-disc.sh: reads a disc laid out in a folder,
without running anything, and writes the report model (JSON) with every
problem and warning, each naming the file and the key to mend, the settings
as each launcher reads them, and the paths and command lines it would build
when the disc is drive D:.

  disccheck.py --disc DIR --model OUT.json [--name NAME] [--source TEXT]
               [--kind TEXT] [--tree TEXT] [--roads-note TEXT]

Prints one line per finding. Exit codes: 0 model written, no problem; 1 model
written, with problems; 2 could not run.
"""
import argparse
import difflib
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peres      # noqa: E402
import launcherfacts  # noqa: E402
import inifile    # noqa: E402
import msipackage  # noqa: E402

DRIVE = "D:"
PATH_MAX = 259          # characters of a 260-character buffer, NUL excluded
TITLE_MAX = 255         # Class, Wnd1, Wnd2
LAUNCHER_MARK = launcherfacts.WATCH_CLASS.encode()   # the watch window's class, in every build
LAUNCHER_MAX_SIZE = 4 << 20
# A reader's short path as GetShortPathNameA gives it on a typical system
# (Acrobat Reader in "C:\Program Files (x86)\Adobe\Acrobat Reader DC").
TYPICAL_READER = "C:\\PROGRA~2\\Adobe\\ACROBA~1\\Reader\\AcroRd32.exe"
NEWEST_MAJOR = 99       # Reader 4 ... 11, then the year: 15, 17 ... 25
INVALID_NAME_CHARS = set('<>:"|?*')

LANGUAGES = [None, "English", "German", "French", "Dutch", "Italian", "Spanish",
             "Norwegian", "Swedish", "Danish", "Portuguese", "Finnish", "Japanese",
             "Simplified Chinese", "Korean", "Russian", "Polish", "Hungarian", "Czech"]
CODE_PAGES = [None] + [1252] * 11 + [932, 936, 949, 1251, 1250, 1250, 1250]

INSTALL_KEYS = ["AppPath", "AppPath95A", "PDF", "Version", "Exe", "Class", "Language", "Wnd1", "Wnd2",
                "AnyViewer", "Viewer"]
DEBUG_KEYS = ["ENUMWIN"]
AUTORUN_KEYS = ["open", "icon", "label", "shellexecute", "action", "useautoplay", "shell"]


class Disc:
    """The files of the disc, looked up the way Windows looks them up on a
    CD: without regard to case. A Linux folder can hold names that differ in
    case only; a lookup through such a pair is ambiguous."""

    def __init__(self, root):
        self.root = root
        self.folders = {}      # upper-case path tuple -> {upper-case name: [names]}
        self.real = {(): ""}   # upper-case path tuple -> real relative path
        for folder, dirs, files in os.walk(root):
            rel = os.path.relpath(folder, root)
            parts = () if rel == "." else tuple(rel.split(os.sep))
            key = tuple(p.upper() for p in parts)
            self.real[key] = os.path.join(*parts) if parts else ""
            names = self.folders.setdefault(key, {})
            for n in sorted(dirs + files):
                names.setdefault(n.upper(), []).append(n)

    def collisions(self):
        """(folder, names) of every group of names that differ in case only."""
        for key, names in sorted(self.folders.items()):
            for group in names.values():
                if len(group) > 1:
                    yield self.real[key], group

    def resolve(self, parts):
        """(real relative path or None, [names of an ambiguous step]) of a
        path given as upper- or mixed-case parts below the root."""
        real = []
        for p in parts:
            names = self.folders.get(tuple(x.upper() for x in real), {})
            group = names.get(p.upper())
            if not group:
                return None, []
            if len(group) > 1:
                return None, [os.path.join(*real, g) if real else g for g in group]
            real.append(group[0])
        return os.path.join(*real) if real else "", []

    def path(self, rel):
        return os.path.join(self.root, rel)

    def files(self):
        for folder, _, files in os.walk(self.root):
            for f in sorted(files):
                yield os.path.relpath(os.path.join(folder, f), self.root)


def win(rel):
    """A relative disc path as Windows writes it."""
    return rel.replace(os.sep, "\\")


def split_windows(path):
    """Parts of a Windows path after the platform's own tidying: either
    slash separates, empty parts and "." drop out, ".." goes up (never above
    the root), trailing dots and blanks of a name are cut."""
    parts = []
    for p in path.replace("/", "\\").split("\\"):
        p = p.rstrip(". ") if p not in (".", "..") else p
        if p in ("", "."):
            continue
        if p == "..":
            if parts:
                parts.pop()
            continue
        parts.append(p)
    return parts


class Checker:
    def __init__(self, disc):
        self.disc = disc
        self.findings = []
        self.launchers = []
        self.clashes_reported = set()   # name groups already reported with a key

    def add(self, severity, file, key, text):
        self.findings.append({"severity": severity, "file": file, "key": key, "text": text})

    def problem(self, file, key, text):
        self.add("problem", file, key, text)

    def warning(self, file, key, text):
        self.add("warning", file, key, text)

    # --- the whole disc -------------------------------------------------------

    def run(self):
        self.find_launchers()
        for rel in self.launcher_paths:
            self.check_launcher(rel)
        self.check_autorun()
        for folder, group in self.disc.collisions():
            names = tuple(sorted(os.path.join(folder, g) for g in group))
            if names not in self.clashes_reported:
                self.problem(win(names[0]), "", "%s: names that differ only in case; on the disc and under "
                             "Windows they are one name, and which file it opens is chance"
                             % " and ".join(win(n) for n in names))
        order = {"problem": 0, "warning": 1}
        self.findings.sort(key=lambda f: order[f["severity"]])

    def find_launchers(self):
        self.launcher_paths = []
        for rel in self.disc.files():
            if not rel.upper().endswith(".EXE"):
                continue
            full = self.disc.path(rel)
            if os.path.getsize(full) > LAUNCHER_MAX_SIZE:
                continue
            with open(full, "rb") as f:
                if LAUNCHER_MARK in f.read():
                    self.launcher_paths.append(rel)
        if not self.launcher_paths:
            self.problem("SETUP.EXE", "", "no launcher on the disc: none of its programs is the corvane setup "
                         "launcher (dist/win32/SETUP.EXE)")

    def check_autorun(self):
        rel, _ = self.disc.resolve(["autorun.inf"])
        if rel is None:
            self.warning("autorun.inf", "", "missing: the disc does not start the launcher by itself; add an "
                         "autorun.inf with [autorun] and open=%s" % self.launcher_hint())
            return
        name = win(rel)
        # Windows reads autorun.inf in the system's code page: that of the
        # launcher's settings, for which the disc is made. Read in another,
        # a name in code page 932, 936 or 950 breaks at every second byte
        # that is a backslash's (0x5C) and names nothing on the disc.
        pages = {m["code_page"] for m in self.launchers if m.get("code_page")}
        with open(self.disc.path(rel), "rb") as f:
            prof = inifile.Profile(f.read(), pages.pop() if len(pages) == 1 else 1252)
        if prof.section("autorun") is None:
            self.problem(name, "", "has no [autorun] section: Windows starts nothing from it")
            return
        self.unknown_keys(prof, name, "autorun", AUTORUN_KEYS)
        command = prof.string("autorun", "open")
        if not command:
            self.problem(name, "open", "missing: Windows starts nothing when the disc goes in; write open=%s"
                         % self.launcher_hint())
        else:
            target = command[1:].split('"', 1)[0] if command.startswith('"') else command.split()[0]
            found, clash = self.disc.resolve(split_windows(target))
            if clash:
                self.case_clash(name, "open", target, clash)
            elif found is None:
                self.problem(name, "open", "open=%s names a program that is not on the disc" % command)
            elif found not in self.launcher_paths:
                self.problem(name, "open", "open=%s starts %s, not the launcher %s"
                             % (command, win(found), self.launcher_hint()))
        icon = prof.string("autorun", "icon")
        if icon:
            found, _ = self.disc.resolve(split_windows(icon.rsplit(",", 1)[0]))
            if found is None:
                self.warning(name, "icon", "icon=%s names a file that is not on the disc" % icon)

    def launcher_hint(self):
        return win(self.launcher_paths[0]) if self.launcher_paths else "SETUP.EXE"

    def case_clash(self, file, key, value, clash):
        self.clashes_reported.add(tuple(sorted(clash)))
        self.problem(file, key, "%s leads to %s, names that differ only in case; under Windows they are one "
                     "name, and which file opens is chance" % (value, " and ".join(win(c) for c in clash)))

    def unknown_keys(self, prof, file, section, known):
        s = prof.section(section)
        seen = {}
        for k in s.keys:
            if k.raw is None or not k.name or k.name.startswith(";"):
                continue
            upper = k.name.upper()
            if upper in seen:
                self.warning(file, k.name, "given again on line %d; the launcher reads only the first, line %d"
                             % (k.line, seen[upper]))
                continue
            seen[upper] = k.line
            if upper not in (n.upper() for n in known):
                near = difflib.get_close_matches(k.name.upper(), [n.upper() for n in known], 1, 0.7)
                hint = ""
                if near:
                    hint = " (meant %s?)" % next(n for n in known if n.upper() == near[0])
                self.warning(file, k.name, "line %d: [%s] has no key %s; nothing reads it%s"
                             % (k.line, s.name, k.name, hint))

    # --- one launcher -----------------------------------------------------------

    def check_launcher(self, rel):
        exe = win(rel)
        folder = os.path.dirname(rel)
        exe_dir = DRIVE + ("\\" + win(folder) if folder else "")
        model = {"path": exe, "settings_file": None, "settings": [], "paths": []}
        self.launchers.append(model)
        self.here = {"exe": exe, "folder": folder, "exe_dir": exe_dir, "model": model}

        try:
            with open(self.disc.path(rel), "rb") as f:
                machine = peres.PeFile(f.read()).machine
            machine = peres.MACHINES.get(machine, "0x%04x" % machine)
        except peres.NotAProgram as e:
            machine = "unknown"
            self.problem(exe, "", "is damaged: %s" % e)
        model["machine"] = machine
        if machine not in ("i386", "unknown"):
            self.problem(exe, "", "is the %s build: Windows 95 to XP and every 32-bit Windows cannot start it; "
                         "put the shipped build dist/win32/SETUP.EXE on the disc" % machine)

        module = DRIVE + "\\" + exe
        self.note_path("launcher", module)
        if len(module) > PATH_MAX:
            self.problem(exe, "", "its path %s has %d characters, over %d: the launcher cannot find its settings"
                         % (module, len(module), PATH_MAX))

        # The settings file keeps the launcher's name, the last extension
        # swapped for "ini".
        base = os.path.basename(rel)
        stem = base[:base.rindex(".") + 1] if "." in base else base
        ini_name = stem + "ini"
        ini_rel = os.path.join(folder, ini_name) if folder else ini_name
        ini_path = exe_dir + "\\" + ini_name
        self.note_path("settings file", ini_path)
        found, clash = self.disc.resolve(split_windows(win(ini_rel)))
        if clash:
            self.case_clash(win(ini_rel), "", win(ini_rel), clash)
            return
        if found is None:
            self.problem(win(ini_rel), "", "missing: %s reads its settings from %s beside it; without them it "
                         "shows \"Not found AppPath. Please check ini_file.\" and ends" % (exe, ini_name))
            return
        ini = win(found)
        model["settings_file"] = ini
        if len(ini_path) > PATH_MAX:
            self.problem(ini, "", "its path %s has %d characters, over %d: the launcher reads no settings"
                         % (ini_path, len(ini_path), PATH_MAX))
        with open(self.disc.path(found), "rb") as f:
            raw = f.read()
        self.check_settings(ini, raw)

    def check_settings(self, ini, raw):
        # The language decides the code page the disc is meant for: read the
        # number first, then every text in that code page.
        language, _ = inifile.Profile(raw, 1252).integer("Install", "Language", 1)
        language &= 0xFFFF
        cp = CODE_PAGES[language] if 1 <= language <= 18 else 1252
        prof = inifile.Profile(raw, cp)
        here = self.here
        here.update(ini=ini, cp=cp, prof=prof)
        model = here["model"]
        model["code_page"] = cp

        if prof.encoding == "utf-8-bom":
            first = next((k for s in prof.sections for k in s.keys), None)
            harm = first is not None and first.line == 1 and "[" in first.name
            (self.problem if harm else self.warning)(
                ini, "", "begins with a UTF-8 byte-order mark, which Windows does not skip%s; save it as ANSI "
                "text in code page %d" % (": the first line is not read as the section it opens" if harm else "", cp))
        elif prof.encoding.startswith("utf-16"):
            self.problem(ini, "", "is saved as UTF-16: Windows 95, 98 and Me read it as no settings at all; save "
                         "it as ANSI text in code page %d" % cp)

        if prof.section("Install") is None:
            names = [s.name for s in prof.sections[1:]]
            near = difflib.get_close_matches("INSTALL", [n.upper() for n in names], 1, 0.6)
            hint = " ([%s] is there: the name must be Install)" % names[[n.upper() for n in names].index(near[0])] \
                if near else ""
            self.problem(ini, "", "has no [Install] section%s" % hint)
        else:
            self.unknown_keys(prof, ini, "Install", INSTALL_KEYS)
        if prof.section("DEBUG") is not None:
            self.unknown_keys(prof, ini, "DEBUG", DEBUG_KEYS)
        for s in prof.sections[1:]:
            if s.name.upper() not in ("INSTALL", "DEBUG") and prof.section(s.name) is s:
                self.warning(ini, "[%s]" % s.name, "line %d: the launcher reads no section [%s]" % (s.line, s.name))
            elif prof.section(s.name) is not s:
                self.warning(ini, "[%s]" % s.name, "line %d: a second [%s] section; the launcher reads only the "
                             "first, line %d" % (s.line, s.name, prof.section(s.name).line))

        version = self.check_version()
        # A disc with its own viewer needs no installer: it asks nothing.
        here["viewer"] = prof.string("Install", "Viewer")
        self.check_installer("AppPath", version)
        self.check_installer("AppPath95A", version)
        self.check_document()
        self.check_viewer()
        self.check_menu()
        self.check_language(language)
        self.check_watch(version)
        self.check_any_viewer()
        enum, _ = prof.integer("DEBUG", "ENUMWIN", 0)
        self.record("DEBUG", "ENUMWIN", str(enum), 0)
        order = INSTALL_KEYS + DEBUG_KEYS
        model["settings"].sort(key=lambda r: order.index(r["key"]))
        if enum:
            self.warning(ini, "ENUMWIN", "ENUMWIN=%s: the watcher traces every window it sees, into nothing in "
                         "the shipped program; take it out" % prof.string("DEBUG", "ENUMWIN"))

    # --- keys -----------------------------------------------------------------

    def record(self, section, key, value, default=None, note=""):
        """One row of the settings table: the value the launcher works with,
        where it comes from and what it is for."""
        k = self.here["prof"].key(section, key)
        if k is None:
            source = "default" if default is not None else "missing"
        elif not k.value:
            source = "line %d, empty: default" % k.line if default is not None else "line %d, empty" % k.line
        else:
            source = "line %d" % k.line
        self.here["model"]["settings"].append({"section": section, "key": key, "value": value, "source": source,
                                               "note": note})

    def note_path(self, what, text):
        self.here["model"]["paths"].append({"what": what, "text": text,
                                            "length": inifile.ansi_length(text, self.here.get("cp", 1252)),
                                            "limit": PATH_MAX})

    def length(self, text):
        return inifile.ansi_length(text, self.here["cp"])

    def locate(self, key, value):
        """The disc file that a path relative to the launcher's folder names,
        or None after reporting why it names none."""
        here = self.here
        if any(c in INVALID_NAME_CHARS for c in value) or value.startswith("\\\\"):
            self.problem(here["ini"], key, "%s=%s is no path below the launcher's folder: the launcher joins it to "
                         "%s\\" % (key, value, here["exe_dir"]))
            return None
        parts = split_windows(win(here["folder"])) + split_windows(value)
        found, clash = self.disc.resolve(parts)
        if clash:
            self.case_clash(here["ini"], key, "%s=%s" % (key, value), clash)
            return None
        if found is None:
            self.problem(here["ini"], key, "%s=%s: %s\\%s is not on the disc" % (key, value, DRIVE, "\\".join(parts)))
            return None
        if os.path.isdir(self.disc.path(found)):
            self.problem(here["ini"], key, "%s=%s names a folder, not a file" % (key, value))
            return None
        return found

    def check_version(self):
        here, prof = self.here, self.here["prof"]
        version, plain = prof.integer("Install", "Version", launcherfacts.DEFAULT_VERSION)
        text = prof.string("Install", "Version")
        self.record("Install", "Version", str(version), launcherfacts.DEFAULT_VERSION)
        if text and not plain:
            self.warning(here["ini"], "Version", "Version=%s is read as %d (Windows 95, 98 and Me may read it "
                         "otherwise): the launcher compares the major version only; write %d"
                         % (text, version, version))
        if version == 0:
            self.problem(here["ini"], "Version", "Version=%s is read as 0: every reader passes, even one whose "
                         "version cannot be read" % text)
        elif version > NEWEST_MAJOR:
            self.problem(here["ini"], "Version", "Version=%s is read as %d: no reader has that major version "
                         "(Acrobat Reader 4 to 11, then the year: 15, 17 to 25)" % (text, version))
        return version & 0xFFFF

    def check_installer(self, key, version):
        here, prof = self.here, self.here["prof"]
        value = prof.string("Install", key)
        self.record("Install", key, value, note="none: the disc's viewer shows the document, nothing is installed"
                    if not value and here["viewer"] else "")
        if not value and here["viewer"]:
            return
        if not value:
            if key == "AppPath":
                self.problem(here["ini"], key, "missing: the launcher shows \"Not found AppPath. Please check "
                             "ini_file.\" and ends")
            else:
                self.warning(here["ini"], key, "missing: on the first release of Windows 95 (before OSR2) the "
                             "launcher reads AppPath95A instead of AppPath and, without it, shows \"Not found "
                             "AppPath\"; give the installer for Windows 95, or the same as AppPath")
            return
        package = msipackage.is_package_name(value)
        command = '"%s\\%s"' % (here["exe_dir"], value)
        if package:
            # A package is started with the system's msiexec.
            command = '"%s" /i %s' % (msipackage.MSIEXEC, command)
        self.note_path("installer command (%s)" % key, command)
        if self.length(value) > PATH_MAX:
            self.problem(here["ini"], key, "%s has %d characters, over %d: the launcher reads it cut short"
                         % (key, self.length(value), PATH_MAX))
            return
        if self.length(command) > PATH_MAX:
            self.problem(here["ini"], key, "the installer command %s has %d characters, over %d: the launcher "
                         "does not start the installer" % (command, self.length(command), PATH_MAX))
        found = self.locate(key, value)
        if found is None:
            return
        if package:
            if found not in self.here.setdefault("installers", set()):
                self.here["installers"].add(found)
                self.check_package(key, value, found, version)
            return
        with open(self.disc.path(found), "rb") as f:
            head = f.read(2)
        if head != b"MZ" and not found.upper().endswith((".BAT", ".CMD", ".COM")):
            self.problem(here["ini"], key, "%s=%s is not a program: the launcher starts programs and Windows "
                         "Installer packages (.msi) only" % (key, value))
            return
        # AppPath95A often names the same installer: one finding is enough.
        if found not in self.here.setdefault("installers", set()):
            self.here["installers"].add(found)
            self.check_installer_version(key, value, found, version)

    def check_package(self, key, value, found, version):
        """A Windows Installer package, read with msiinfo: its product, and
        Version against its ProductVersion when it installs Acrobat Reader."""
        row = next(r for r in self.here["model"]["settings"] if r["key"] == key)
        try:
            product = msipackage.read(self.disc.path(found))
        except msipackage.NotAPackage as e:
            self.problem(self.here["ini"], key, "%s=%s: the file %s is no Windows Installer package: %s; the "
                         "launcher starts msiexec on it, which refuses it" % (key, value, found, e))
            self.here["model"]["bad_package"] = "%s=%s is no Windows Installer package" % (key, value)
            return
        except msipackage.NoTool as e:
            self.warning(self.here["ini"], key, "%s=%s: the package cannot be checked: %s" % (key, value, e))
            return
        self.here["model"].setdefault("packages", []).append(dict(product, key=key, file=found))
        row["note"] = "a Windows Installer package (%s), started with the system's msiexec /i" % \
            msipackage.describe(product)
        if not msipackage.installs_acrobat(product):
            row["note"] += "; it does not say it installs Acrobat Reader: the kit cannot tell which reader " \
                           "version it installs"
            return
        try:
            major = int(product["ProductVersion"].split(".")[0])
        except ValueError:
            row["note"] += "; its ProductVersion gives no major version: the kit cannot tell which reader " \
                           "version it installs"
            return
        if 0 < version <= NEWEST_MAJOR and major < version:
            self.problem(self.here["ini"], "Version", "Version=%d, but the package %s=%s installs version %s (its "
                         "ProductVersion): after the installation the reader still counts as too old, and the "
                         "launcher asks to install it at every start"
                         % (version, key, value, ".".join(product["ProductVersion"].split(".")[:2])))

    def check_installer_version(self, key, value, found, version):
        """A reader installer's own version record names the reader version
        it installs; one older than Version leaves the reader too old."""
        try:
            with open(self.disc.path(found), "rb") as f:
                record = peres.version_record(peres.PeFile(f.read()))
        except (peres.NotAProgram, ValueError, IndexError):
            return
        if not record or "FILEVERSION" not in record:
            return
        # Only Adobe's installers say which Acrobat Reader they install; a
        # free reader's installer (NSIS, Inno Setup) carries its own
        # product's version, or none.
        names = " ".join(record.get(k, "") for k in ("ProductName", "FileDescription", "CompanyName")).upper()
        if "ACROBAT" not in names and not ("ADOBE" in names and "READER" in names):
            row = next(r for r in self.here["model"]["settings"] if r["key"] == key)
            row["note"] = ("its version record (%s) does not say it installs Acrobat Reader: the kit cannot tell "
                           "which reader version it installs" % ((record.get("ProductName") or "").strip() or
                                                                  (record.get("FileDescription") or "").strip() or
                                                                  "no product name"))
            return
        major = int(record["FILEVERSION"].split(".")[0])
        if 0 < version <= NEWEST_MAJOR and major < version:
            self.problem(self.here["ini"], "Version", "Version=%d, but the installer %s=%s installs version %s (its "
                         "version record): after the installation the reader still counts as too old, and the "
                         "launcher asks to install it at every start"
                         % (version, key, value, ".".join(record["FILEVERSION"].split(".")[:2])))

    def check_viewer(self):
        """Viewer: a program on the disc, started on the document with a
        command the launcher can build."""
        here, prof = self.here, self.here["prof"]
        value = prof.string("Install", "Viewer")
        self.record("Install", "Viewer", value, "", "the disc's own viewer: it shows the document where nothing "
                    "else would (the user declines, the installer cannot start, no reader after it)" if value else "")
        if not value:
            return
        base = os.path.basename(here["exe"].replace("\\", os.sep))
        pdf = prof.string("Install", "PDF") or (base[:base.rindex(".") + 1] if "." in base else base) + "pdf"
        command = '"%s\\%s" "%s\\%s"' % (here["exe_dir"], value, here["exe_dir"], pdf)
        self.note_path("viewer command (Viewer)", command)
        if self.length(command) > PATH_MAX:
            self.problem(here["ini"], "Viewer", "the viewer's command %s has %d characters, over %d: the launcher "
                         "does not start the viewer (it may shorten the viewer's path to its 8.3 form, which the "
                         "kit cannot know); shorten the viewer's or the document's path"
                         % (command, self.length(command), PATH_MAX))
        found = self.locate("Viewer", value)
        if found is None:
            return
        with open(self.disc.path(found), "rb") as f:
            data = f.read()
        try:
            machine = peres.PeFile(data).machine
        except peres.NotAProgram as e:
            self.problem(here["ini"], "Viewer", "Viewer=%s is not a Windows program (%s): the launcher cannot "
                         "start it" % (value, e))
            return
        if peres.MACHINES.get(machine) not in ("i386", None):
            self.warning(here["ini"], "Viewer", "Viewer=%s is a %s program: 32-bit Windows cannot start it; put a "
                         "32-bit build of the viewer on the disc" % (value, peres.MACHINES.get(machine)))

    def check_document(self):
        here, prof = self.here, self.here["prof"]
        value = prof.string("Install", "PDF")
        base = os.path.basename(here["exe"].replace("\\", os.sep))
        default = (base[:base.rindex(".") + 1] if "." in base else base) + "pdf"
        name = value or default
        self.record("Install", "PDF", name, default)
        path = "%s\\%s" % (here["exe_dir"], name)
        command = '"%s" "%s"' % (TYPICAL_READER, path)
        self.note_path("document", path)
        self.note_path("document command (typical reader)", command)
        if self.length(path) > PATH_MAX:
            self.problem(here["ini"], "PDF", "the document's path %s has %d characters, over %d: the launcher "
                         "never opens it" % (path, self.length(path), PATH_MAX))
            return
        if self.length(command) > PATH_MAX:
            self.problem(here["ini"], "PDF", "the document command has %d characters with a typical reader's "
                         "short path (%s), over %d: the launcher does not open the document; shorten the "
                         "document's path" % (self.length(command), TYPICAL_READER, PATH_MAX))
        if value:
            found = self.locate("PDF", value)
        else:
            found, clash = self.disc.resolve(split_windows(win(here["folder"])) + [default])
            if clash:
                self.case_clash(here["ini"], "PDF", default, clash)
                return
            if found is None:
                pdfs = [win(p) for p in self.disc.files() if p.upper().endswith(".PDF")]
                self.problem(here["ini"], "PDF", "no PDF key, so the document is %s beside the launcher, which is "
                             "not on the disc%s" % (default, "; the disc holds %s" % ", ".join(pdfs[:5]) if pdfs else ""))
        if found:
            with open(self.disc.path(found), "rb") as f:
                if f.read(5) != b"%PDF-":
                    self.warning(here["ini"], "PDF", "%s does not begin like a PDF document (%%PDF-)" % win(found))

    def check_menu(self):
        here, prof = self.here, self.here["prof"]
        value = prof.string("Install", "Exe")
        name = value or "Start.exe"
        self.record("Install", "Exe", name, "Start.exe")
        if self.length(name) > PATH_MAX:
            self.warning(here["ini"], "Exe", "Exe has %d characters, over %d: the restart notice shows it cut short"
                         % (self.length(name), PATH_MAX))
        found, clash = self.disc.resolve(split_windows(win(here["folder"])) + split_windows(name))
        if clash:
            self.case_clash(here["ini"], "Exe", name, clash)
        elif found is None:
            self.problem(here["ini"], "Exe", "%s: the restart notice tells the user to run %s from the disc, "
                         "which is not on it" % ("Exe=" + value if value else "no Exe key, so Start.exe", name))

    def check_language(self, language):
        here, prof = self.here, self.here["prof"]
        value, plain = prof.integer("Install", "Language", 1)
        text = prof.string("Install", "Language")
        self.record("Install", "Language", "0 (the user's language)" if language == 0 else
                    "%d%s" % (language, " (%s)" % LANGUAGES[language] if 1 <= language <= 18 else ""), 1)
        if text and not plain:
            self.warning(here["ini"], "Language", "Language=%s is read as %d (Windows 95, 98 and Me may read it "
                         "otherwise); write a plain number" % (text, value))
        if language == 0:
            # Each user's Windows reads the settings in its own code page.
            section = prof.section("Install")
            for k in section.keys if section is not None else []:
                if any(ord(c) > 127 for c in k.value) and prof.key("Install", k.name) is k:
                    self.warning(here["ini"], k.name, "%s=%s has characters outside ASCII: with Language=0 the "
                                 "disc is for users of every code page, and a Windows of another code page reads "
                                 "other characters there; keep names to ASCII" % (k.name, k.value))
        elif not 1 <= language <= 18:
            self.problem(here["ini"], "Language", "Language=%s is read as %d: the catalogue has languages 1 to 18, "
                         "so every box shows an empty text and caption" % (text, language))

    def check_any_viewer(self):
        here, prof = self.here, self.here["prof"]
        value, plain = prof.integer("Install", "AnyViewer", 0)
        text = prof.string("Install", "AnyViewer")
        self.record("Install", "AnyViewer", "1 (any PDF viewer)" if value else "0 (Acrobat Reader only)", 0,
                    "with no reader, or an older one than Version, the document opens in the system's program "
                    "for PDF documents, without a box" if value else "")
        if text and not plain:
            self.warning(here["ini"], "AnyViewer", "AnyViewer=%s is read as %d (%s); write 0 or 1"
                         % (text, value, "on" if value else "off"))
        elif value > 1:
            self.warning(here["ini"], "AnyViewer", "AnyViewer=%s: every number but 0 lets any viewer open the "
                         "document; write 1" % text)

    def check_watch(self, version):
        here, prof = self.here, self.here["prof"]
        by_class = version in (4, 5)
        cls = prof.string("Install", "Class")
        used, unused = "watched for", "not used with Version %d" % version
        # A package's dialogs are watched by their class whatever Version
        # says, unless Wnd1 and Wnd2 are both set.
        package = msipackage.is_package_name(prof.string("Install", "AppPath"))
        titles = bool(prof.string("Install", "Wnd1") and prof.string("Install", "Wnd2"))
        if package and not titles:
            default = msipackage.DIALOG_CLASS
            self.record("Install", "Class", cls or default, default, "watched for: AppPath names a Windows "
                        "Installer package")
            for key, d in (("Wnd1", launcherfacts.DEFAULT_WND1), ("Wnd2", launcherfacts.DEFAULT_WND2)):
                self.record("Install", key, prof.string("Install", key) or d, d, "not used: AppPath names a "
                            "Windows Installer package")
            for key in ("Wnd1", "Wnd2"):
                if prof.string("Install", key):
                    self.warning(here["ini"], key, "%s=%s has no effect without the other of Wnd1 and Wnd2: the "
                                 "launcher watches a package's dialogs by their class" % (key, prof.string(
                                     "Install", key)))
            return
        if package:
            by_class = False
            unused = "not used: Wnd1 and Wnd2 are both set"
        self.record("Install", "Class", cls or launcherfacts.DEFAULT_CLASS, launcherfacts.DEFAULT_CLASS,
                    used if by_class else unused)
        for key, default in (("Wnd1", launcherfacts.DEFAULT_WND1), ("Wnd2", launcherfacts.DEFAULT_WND2)):
            self.record("Install", key, prof.string("Install", key) or default, default,
                        unused if by_class else used)
        for key in ("Class", "Wnd1", "Wnd2"):
            value = prof.string("Install", key)
            if self.length(value) > TITLE_MAX:
                self.warning(here["ini"], key, "%s has %d characters, over %d: the launcher reads it cut short "
                             "and never finds the window" % (key, self.length(value), TITLE_MAX))
        if cls and not by_class:
            self.warning(here["ini"], "Class", "Class=%s has no effect: %s the launcher watches the "
                         "installer by the titles of its two windows (Wnd1, Wnd2), not by a class"
                         % (cls, "with Wnd1 and Wnd2 both set" if package else "with Version=%d" % version))
        for key in ("Wnd1", "Wnd2"):
            value = prof.string("Install", key)
            if value and by_class:
                self.warning(here["ini"], key, "%s=%s has no effect: with Version=%d the launcher watches the "
                             "installer by its window class (Class)" % (key, value, version))


def main(argv):
    ap = argparse.ArgumentParser(description="Layout checks of a disc folder (see scripts/try-disc.sh).")
    ap.add_argument("--disc", required=True)
    ap.add_argument("--model", required=True)
    ap.add_argument("--name")
    ap.add_argument("--source")
    ap.add_argument("--kind", default="folder")
    ap.add_argument("--tree")
    ap.add_argument("--roads-note", default="")
    # make-disc.sh's account of the disc it made (its options, its notes):
    # the report then speaks that command's options.
    ap.add_argument("--made-by")
    args = ap.parse_args(argv[1:])
    if not os.path.isdir(args.disc):
        sys.stderr.write("disccheck.py: %s: no such folder\n" % args.disc)
        return 2
    checker = Checker(Disc(args.disc))
    checker.run()
    model = {
        "disc": {"name": args.name or os.path.basename(os.path.abspath(args.disc)),
                 "source": args.source or os.path.abspath(args.disc), "kind": args.kind, "tree": args.tree},
        "drive": DRIVE,
        "typical_reader": TYPICAL_READER,
        "findings": checker.findings,
        "launchers": checker.launchers,
        "roads": [],
        "roads_note": args.roads_note,
    }
    if args.made_by:
        try:
            with open(args.made_by, encoding="utf-8") as f:
                model["made_by"] = json.load(f)
        except (OSError, ValueError) as e:
            sys.stderr.write("try-disc.sh: the account of make-disc.sh cannot be read (%s)\n" % e)
            return 2
    try:
        with open(args.model, "w", encoding="utf-8") as f:
            json.dump(model, f, indent=1, ensure_ascii=False)
    except OSError as e:
        sys.stderr.write("disccheck.py: %s\n" % e)
        return 2
    for f in checker.findings:
        print("%-7s %s%s: %s" % (f["severity"], f["file"], " [%s]" % f["key"] if f["key"] else "", f["text"]))
    return 1 if any(f["severity"] == "problem" for f in checker.findings) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
