#!/usr/bin/python3
"""The work of scripts/make-disc.sh (its --help tells what it does): checks
the publisher's files and options, lays out the disc folder, masters the ISO
9660 image with Joliet names and its SHA-256, and runs scripts/try-disc.sh on
the image.

  makedisc.py --usage-from make-disc.sh OPTIONS...

Exit codes: those of make-disc.sh (0, 1 as try-disc.sh; 2 bad input, or the
disc could not be made or checked).
"""
import calendar
import datetime
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unicodedata

KIT = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(KIT))
sys.path.insert(0, KIT)
import disccheck  # noqa: E402
import inifile    # noqa: E402
import msipackage  # noqa: E402
import peres      # noqa: E402

PROG = "make-disc.sh"
VALUE_OPTIONS = ("--pdf", "--installer", "--installer95", "--out", "--language", "--version", "--class",
                 "--wnd1", "--wnd2", "--menu", "--label", "--launcher", "--name", "--date", "--viewer", "--pace")
LIST_OPTIONS = ("--add", "--reader-add", "--viewer-add")
FLAGS = ("--any-viewer", "--keep-pdf-name", "--rename-pdf", "--force", "--no-run", "--times")
READER_FOLDER = "Reader"
VIEWER_FOLDER = "Viewer"
# The files beside a viewer that hold its licence (SumatraPDF's COPYING and
# LICENSE.txt): they go onto the disc with it.
LICENCE_NAME = re.compile(r"^(copying|licen[cs]e|notice)([._ -].*)?$", re.I)
LABEL_MAX = 32          # the ISO 9660 volume id
JOLIET_LABEL_MAX = 16   # UCS-2 characters of the Joliet volume id
# The record of what the kit made in --out, so that --force replaces only that.
RECORD = ".make-disc.json"
JOLIET_NAME_MAX = 103   # what xorriso's -joliet-long allows; longer names would be cut
# A Windows file name holds none of these; Joliet names none of * / : ; ? \.
NAME_FORBIDDEN = set('<>:"/\\|?*;')
LABEL_JOLIET_FORBIDDEN = set('*/:;?\\')
DEVICE_NAMES = {"CON", "PRN", "AUX", "NUL"} | {"COM%d" % i for i in range(1, 10)} | {"LPT%d" % i for i in range(1, 10)}


class BadInput(Exception):
    """Input the disc cannot be made from: exit code 2, the message naming
    the option and the file."""


def bad(option, what, text):
    raise BadInput("%s %s: %s" % (option, what, text) if what else "%s: %s" % (option, text))


def say(text):
    print("%s: %s" % (PROG, text), flush=True)


# --- the command line ------------------------------------------------------------

def parse(argv):
    opts = {o: None for o in VALUE_OPTIONS}
    opts.update({o: [] for o in LIST_OPTIONS})
    opts.update({o: False for o in FLAGS})
    i = 0
    while i < len(argv):
        arg = argv[i]
        name, eq, value = arg.partition("=") if arg.startswith("--") else (arg, "", "")
        if name in VALUE_OPTIONS + LIST_OPTIONS:
            if not eq:
                if i + 1 >= len(argv):
                    raise BadInput("%s needs a value (see --help)" % name)
                i += 1
                value = argv[i]
            if name in LIST_OPTIONS:
                opts[name].append(value)
            elif opts[name] is not None:
                raise BadInput("%s given twice (%s, %s)" % (name, opts[name], value))
            else:
                opts[name] = value
        elif name in FLAGS and not eq:
            opts[name] = True
        elif arg.startswith("-"):
            raise BadInput("unknown option %s (see --help)" % arg)
        else:
            raise BadInput("unexpected argument %s: every file is given with its option (see --help)" % arg)
        i += 1
    for o in ("--pdf", "--out"):
        if opts[o] is None:
            raise BadInput("%s is required (see --help)" % o)
    if opts["--installer"] is None and opts["--viewer"] is None:
        raise BadInput("--installer is required, unless the disc carries a viewer (--viewer) and installs nothing "
                       "(see --help)")
    if opts["--keep-pdf-name"] and opts["--rename-pdf"]:
        raise BadInput("--keep-pdf-name and --rename-pdf: give one of them (the document keeps its own name unless "
                       "--rename-pdf)")
    if opts["--viewer"] is None and opts["--viewer-add"]:
        raise BadInput("--viewer-add %s: files beside a viewer need --viewer" % opts["--viewer-add"][0])
    if opts["--installer"] is None:
        for o in ("--installer95", "--class", "--wnd1", "--wnd2"):
            if opts[o] is not None:
                raise BadInput("%s %s: a disc without --installer installs nothing and watches no installer"
                               % (o, opts[o]))
        if opts["--reader-add"]:
            raise BadInput("--reader-add %s: a disc without --installer has no Reader folder" % opts["--reader-add"][0])
    return opts


# --- checks of the input -----------------------------------------------------------

def read_file(option, path):
    """The bytes of a file an option names."""
    if not os.path.lexists(path):
        bad(option, path, "no such file")
    if os.path.isdir(path):
        bad(option, path, "is a folder, not a file")
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        bad(option, path, "cannot be read (%s)" % e.strerror)


def number(option, text, low, high):
    if not re.fullmatch(r"[0-9]+", text) or not low <= int(text) <= high:
        bad(option, text, "give a number from %d to %d" % (low, high))
    return int(text)


def check_name(option, path, name):
    """A name on the disc: a Windows file name that Joliet holds whole."""
    try:
        name.encode("utf-8")
    except UnicodeError:
        bad(option, path, "its name is not UTF-8 text, so its characters are unknown; rename it")
    odd = sorted({c for c in name if c in NAME_FORBIDDEN or ord(c) < 32})
    if odd:
        bad(option, path, "the name %s holds %s, which a Windows file name or a CD's Joliet name cannot hold; "
            "rename it" % (name, " ".join(repr(c) for c in odd)))
    if name != name.rstrip(". "):
        bad(option, path, "the name %s ends in a dot or a blank, which Windows drops; rename it" % name)
    if name.split(".")[0].upper() in DEVICE_NAMES:
        bad(option, path, "%s is a device name under Windows (%s), not a file name; rename it"
            % (name, name.split(".")[0].upper()))
    if len(name.encode("utf-16-le", "surrogatepass")) // 2 > JOLIET_NAME_MAX:
        bad(option, path, "the name %s has %d characters; a CD's Joliet names hold %d; rename it"
            % (name, len(name), JOLIET_NAME_MAX))


def check_tree(option, path):
    """Every name below a folder that --add or --reader-add names."""
    for folder, dirs, files in os.walk(path):
        for n in dirs + files:
            full = os.path.join(folder, n)
            check_name(option, full, n)
            if not os.path.exists(full):
                bad(option, full, "a link to nothing")


class Disc:
    """What the options ask for, checked: the files to copy and where, the
    settings, the label, the date."""

    def __init__(self, opts):
        self.opts = opts
        self.copies = []        # (source, relative path on the disc, option)
        self.root_names = {}    # upper-case name -> what holds it, at the disc's root
        self.reader_names = {}  # the same in Reader\
        self.viewer_names = {}  # the same in Viewer\
        language = opts["--language"]
        self.language = number("--language", language, 0, 18) if language is not None else 1
        self.cp = disccheck.CODE_PAGES[self.language] if self.language else None
        self.cp_text = ("code page %d of --language %d (%s)" % (self.cp, self.language,
                                                                  disccheck.LANGUAGES[self.language])
                        if self.cp else "ASCII, as --language 0 asks (each user's Windows reads the "
                        "settings in its own code page)")
        version = opts["--version"]
        self.version = number("--version", version, 1, 99) if version is not None else 4
        if opts["--pace"] is not None and not re.fullmatch(r"([0-9]|[1-5][0-9]|60)(\.[0-9])?", opts["--pace"]):
            bad("--pace", opts["--pace"], "give the seconds each page of the installer stays up, 0 to 60 (0: "
                "pressed at once)")
        self.check_launcher()
        self.check_document()
        self.check_installers()
        self.check_viewer()
        self.check_watch()
        self.check_menu()
        self.check_adds()
        self.check_label()
        self.check_date()

    # Text the launcher or Windows reads in the disc's code page.
    def ansi(self, option, what, text, name, hint=""):
        try:
            text.encode(inifile.codec(self.cp) if self.cp else "ascii")
        except UnicodeError:
            bad(option, what, "%s %s cannot be written in %s%s; %s" % (name, text, self.cp_text, hint,
                                                                     self.remedy(text)))

    def remedy(self, text):
        """What to do about a text the disc's code page cannot spell: the
        languages whose code page can, or plain letters."""
        fit = []
        for n in range(1, len(disccheck.CODE_PAGES)):
            if disccheck.CODE_PAGES[n] == self.cp or disccheck.CODE_PAGES[n] in [c for _, c in fit]:
                continue
            try:
                text.encode(inifile.codec(disccheck.CODE_PAGES[n]))
                fit.append((n, disccheck.CODE_PAGES[n]))
            except UnicodeError:
                pass
        langs = ", ".join("--language %d (%s, code page %d)" % (n, disccheck.LANGUAGES[n], c) for n, c in fit[:3])
        return ("write it in letters of that code page%s" % (", or give a language whose code page holds it: " + langs
                                                             if langs else ""))

    def place(self, names, name, owner, option=None, what=None, source=None, rel=None):
        """Takes a name in the disc's root or in Reader\\ for what OWNER
        says, refusing a second one that Windows would take for the same."""
        held = names.get(name.upper())
        if held:
            bad(option, what, "its name %s is taken on the disc by %s; rename it" % (name, held))
        names[name.upper()] = owner
        if source is not None:
            self.copies.append((source, rel or name, option))

    def check_launcher(self):
        opts = self.opts
        option, path = "--launcher", opts["--launcher"] or os.path.join(ROOT, "dist", "win32", "SETUP.EXE")
        shown = opts["--launcher"] or "dist/win32/SETUP.EXE"
        if not opts["--launcher"] and not os.path.exists(path):
            bad(option, shown, "no such file: build it with scripts/build.sh, or give the launcher with --launcher")
        data = read_file(option, path)
        try:
            machine = peres.PeFile(data).machine
        except peres.NotAProgram as e:
            bad(option, shown, "not a Windows program (%s)" % e)
        if disccheck.LAUNCHER_MARK not in data:
            bad(option, shown, "not the corvane setup launcher (dist/win32/SETUP.EXE, branded or signed)")
        if peres.MACHINES.get(machine) != "i386":
            bad(option, shown, "the %s test build, which Windows 95 to XP and every 32-bit Windows cannot start; "
                "give the shipped dist/win32/SETUP.EXE" % peres.MACHINES.get(machine, "0x%04x" % machine))
        name = opts["--name"] if opts["--name"] is not None else "SETUP"
        if name.upper().endswith(".EXE"):
            name = name[:-4]
        if not name:
            bad("--name", "", "give a name")
        if " " in name:
            bad("--name", name, "autorun.inf's open= is a command line, where a blank ends the program's name; "
                "choose a name without blanks")
        check_name("--name", "", name + ".EXE")
        self.ansi("--name", "", name, "the launcher's name")
        self.name = name
        self.exe = name + ".EXE"
        self.place(self.root_names, self.exe, "the launcher", "--launcher", shown, path)
        self.place(self.root_names, name + ".ini", "the launcher's settings")
        self.place(self.root_names, "autorun.inf", "autorun.inf")

    def check_document(self):
        """The document keeps its own name (PDF= names it) wherever the
        disc's code page spells it and the launcher's paths hold it; else
        it goes on the disc as NAME.pdf, and pdf_note says why."""
        option, path = "--pdf", self.opts["--pdf"]
        if read_file(option, path)[:5] != b"%PDF-":
            bad(option, path, "not a PDF document: it does not begin with %PDF-")
        self.pdf_path = path
        self.pdf_note = ""
        own = os.path.basename(path)
        fallback = self.name + ".pdf"
        if self.opts["--rename-pdf"] or own.upper() == fallback.upper():
            self.pdf_key = None
            self.place(self.root_names, fallback, "the document", option, path, path)
            return
        try:
            check_name(option, path, own)
            self.ansi(option, path, own, "the document's name")
            size = inifile.ansi_length('"%s" "D:\\%s"' % (disccheck.TYPICAL_READER, own), self.cp or 1252)
            if size > disccheck.PATH_MAX:
                bad(option, path, "with its name the command that opens the document, %s \"D:\\%s\", has %d "
                    "characters, over the launcher's %d" % (disccheck.TYPICAL_READER, own, size, disccheck.PATH_MAX))
            self.place(self.root_names, own, "the document", option, path, path)
        except BadInput as e:
            if self.opts["--keep-pdf-name"]:
                raise
            self.pdf_key = None
            self.place(self.root_names, fallback, "the document", option, path, path)
            prefix = "%s %s: " % (option, path)
            reason = str(e)[len(prefix):] if str(e).startswith(prefix) else str(e)
            if reason.endswith("; rename it"):
                reason = reason[:-len("; rename it")]
            self.pdf_note = ("the document goes on the disc as %s, not under its own name %s: %s (rename the "
                             "document to keep its name)" % (fallback, own, reason))
            return
        self.pdf_key = own

    def check_installers(self):
        self.installer = self.installer95 = None
        if self.opts["--installer"] is None:
            return
        self.place(self.root_names, READER_FOLDER, "the installer's folder")
        self.installer = self.check_installer("--installer", self.opts["--installer"])
        self.installer95 = self.installer
        if self.opts["--installer95"] is not None:
            if os.path.basename(self.opts["--installer95"]).upper() == self.installer.upper():
                if read_file("--installer95", self.opts["--installer95"]) != \
                        read_file("--installer", self.opts["--installer"]):
                    bad("--installer95", self.opts["--installer95"], "another file of the name the --installer "
                        "has (%s): rename one of them" % self.installer)
            else:
                self.installer95 = self.check_installer("--installer95", self.opts["--installer95"])
        for path in self.opts["--reader-add"]:
            self.check_add("--reader-add", path, self.reader_names, READER_FOLDER)

    def check_installer(self, option, path):
        data = read_file(option, path)
        name = os.path.basename(path)
        # A Windows Installer package is laid out as it is: the launcher
        # starts it with the system's msiexec, and try-disc's layout check
        # reads it (a file that is no package is a problem there).
        if msipackage.is_package_name(name):
            # msiexec refuses a file that is no package: refused here, before
            # anything is made.
            try:
                msipackage.read(path)
            except msipackage.NotAPackage as e:
                bad(option, path, "not a Windows Installer package: %s; give the reader's package or its "
                    "installer program" % e)
            except msipackage.NoTool as e:
                bad(option, path, "%s" % e)
        elif data[:2] != b"MZ":
            bad(option, path, "not a Windows program (it does not begin with MZ), nor a Windows Installer "
                "package (.msi): the launcher starts only those")
        if name.upper() == self.exe.upper():
            bad(option, path, "the installer's name %s is the launcher's (%s): the user sees two programs of one "
                "name, and try-disc's roads cannot tell the installer's dialogs from the launcher's boxes; give "
                "the launcher another name with --name" % (name, self.exe))
        check_name(option, path, name)
        self.ansi(option, path, name, "the installer's name")
        self.place(self.reader_names, name, "the installer (%s)" % option, option, path, path,
                   os.path.join(READER_FOLDER, name))
        return name

    def check_viewer(self):
        """The disc's own viewer in Viewer\\ under its own name, its licence
        files (found beside it) and what --viewer-add names with it."""
        option, path = "--viewer", self.opts["--viewer"]
        self.viewer, self.viewer_licences = None, []
        if path is None:
            return
        data = read_file(option, path)
        try:
            peres.PeFile(data)
        except peres.NotAProgram as e:
            bad(option, path, "not a Windows program (%s): the launcher starts the viewer as a program" % e)
        name = os.path.basename(path)
        if name.upper() == self.exe.upper():
            bad(option, path, "the viewer's name %s is the launcher's (%s): give the launcher another name with "
                "--name" % (name, self.exe))
        check_name(option, path, name)
        self.ansi(option, path, name, "the viewer's name")
        self.place(self.root_names, VIEWER_FOLDER, "the viewer's folder")
        self.place(self.viewer_names, name, "the viewer (--viewer)", option, path, path,
                   os.path.join(VIEWER_FOLDER, name))
        self.viewer = name
        given = {os.path.basename(os.path.normpath(os.path.abspath(p))).upper() for p in self.opts["--viewer-add"]}
        folder = os.path.dirname(os.path.abspath(path))
        for n in sorted(os.listdir(folder)):
            full = os.path.join(folder, n)
            if LICENCE_NAME.match(n) and os.path.isfile(full) and n.upper() not in given:
                check_name(option, full, n)
                self.place(self.viewer_names, n, "the viewer's licence %s" % full, option, full, full,
                           os.path.join(VIEWER_FOLDER, n))
                self.viewer_licences.append(n)
        for p in self.opts["--viewer-add"]:
            self.check_add("--viewer-add", p, self.viewer_names, VIEWER_FOLDER)

    def check_watch(self):
        opts = self.opts
        by_class = self.version in (4, 5)
        # A package's dialogs are watched by their class whatever the
        # version, unless both titles are given.
        package = (opts["--installer"] or "").lower().endswith(".msi")
        if package:
            by_class = opts["--wnd1"] is None
        self.watch = []
        if opts["--class"] is not None and (opts["--wnd1"] is not None or opts["--wnd2"] is not None):
            bad("--class", opts["--class"], "give either --class or --wnd1 and --wnd2: the launcher watches the "
                "installer by its class with --version 4 or 5, by two titles otherwise")
        if opts["--class"] is not None:
            if not by_class and not package:
                bad("--class", opts["--class"], "the launcher watches the class only with --version 4 or 5 (this "
                    "disc: --version %d); give the titles with --wnd1 and --wnd2" % self.version)
            self.watch.append(("Class", self.title("--class", opts["--class"])))
        for key, option, other in (("Wnd1", "--wnd1", "--wnd2"), ("Wnd2", "--wnd2", "--wnd1")):
            if opts[option] is None:
                continue
            if by_class and not package:
                bad(option, opts[option], "the launcher watches two titles only with a --version other than 4 "
                    "and 5 (this disc: --version %d); give --class, or --version 6 or later" % self.version)
            if opts[other] is None:
                bad(option, opts[option], "needs %s too: the launcher waits for both windows (give the same title "
                    "twice for an installer of one window)" % other)
            self.watch.append((key, self.title(option, opts[option])))

    def title(self, option, text):
        if not text:
            bad(option, "", "give a class or title")
        if any(ord(c) < 32 for c in text):
            bad(option, repr(text), "a class or title of one line, without control characters")
        self.ansi(option, "", text, "the text")
        size = inifile.ansi_length(text, self.cp or 1252)
        if size > disccheck.TITLE_MAX:
            bad(option, "", "%d bytes in the settings, over %d: the launcher reads it cut short and never finds "
                "the window" % (size, disccheck.TITLE_MAX))
        return text

    def check_menu(self):
        option, path = "--menu", self.opts["--menu"]
        if path is None:
            self.menu = self.exe      # after a restart, the disc's launcher opens the document
            return
        read_file(option, path)
        self.menu = os.path.basename(path)
        check_name(option, path, self.menu)
        self.ansi(option, path, self.menu, "the menu program's name")
        self.place(self.root_names, self.menu, "the menu program", option, path, path)

    def check_adds(self):
        for path in self.opts["--add"]:
            self.check_add("--add", path, self.root_names, "")

    def check_add(self, option, path, names, folder):
        if not os.path.lexists(path):
            bad(option, path, "no such file or folder")
        if not os.path.exists(path):
            bad(option, path, "a link to nothing")
        name = os.path.basename(os.path.normpath(os.path.abspath(path)))
        check_name(option, path, name)
        if os.path.isdir(path):
            check_tree(option, path)
        self.place(names, name, "%s %s" % (option, path), option, path, path,
                   os.path.join(folder, name) if folder else name)

    def check_label(self):
        option, text = "--label", self.opts["--label"]
        what, hint = text, ""
        self.label_cut = False
        if text is None:
            # The document's name stands in; a refusal then names the document.
            whole = os.path.splitext(os.path.basename(self.pdf_path))[0]
            text = whole[:LABEL_MAX].rstrip()
            self.label_cut = len(whole) > LABEL_MAX
            option, what = "--pdf", self.pdf_path
            hint = " (the disc's label is taken from the document's name, %s; give one with --label)" % text
        if not text.strip():
            bad(option, what, "the label is empty%s" % hint)
        if len(text) > LABEL_MAX:
            bad(option, what, "%d characters; a disc's label holds %d" % (len(text), LABEL_MAX))
        if any(ord(c) < 32 for c in text):
            bad(option, repr(what), "a label of one line, without control characters")
        try:
            text.encode(inifile.codec(self.cp) if self.cp else "ascii")
        except UnicodeError:
            bad(option, what, "autorun.inf holds the label, and it cannot be written in %s%s; %s"
                % (self.cp_text, hint, self.remedy(text)))
        self.label = text
        self.joliet_label = "".join("_" if c in LABEL_JOLIET_FORBIDDEN else c for c in text[:JOLIET_LABEL_MAX])
        # ISO 9660 volume ids hold A to Z, 0 to 9 and _ (d-characters).
        plain = unicodedata.normalize("NFKD", text.upper())
        plain = "".join(c for c in plain if not unicodedata.combining(c))
        volume_id = re.sub(r"_+", "_", re.sub(r"[^A-Z0-9_]", "_", plain)).strip("_")
        if not re.search(r"[A-Z0-9]", volume_id):
            bad(option, what, "no letter or digit of it goes into an ISO 9660 volume id, which holds A to Z, 0 "
                "to 9 and _; give a label with Latin letters or digits%s" % hint)
        self.volume_id = volume_id[:LABEL_MAX]

    def check_date(self):
        text = self.opts["--date"]
        if text is not None:
            for fmt in ("%Y-%m-%d", "%Y-%m-%dT%H:%M:%S"):
                try:
                    when = datetime.datetime.strptime(text, fmt)
                    break
                except ValueError:
                    when = None
            if when is None or not 1980 <= when.year <= 2099:
                bad("--date", text, "give YYYY-MM-DD or YYYY-MM-DDThh:mm:ss (UTC), from 1980 to 2099")
            self.epoch, self.epoch_from = calendar.timegm(when.timetuple()), "--date"
        elif os.environ.get("SOURCE_DATE_EPOCH") is not None:
            text = os.environ["SOURCE_DATE_EPOCH"]
            if not re.fullmatch(r"[0-9]+", text) or not 315532800 <= int(text) <= 4102444799:
                bad("SOURCE_DATE_EPOCH", text, "give seconds since 1970 for a date from 1980 to 2099, or unset it")
            self.epoch, self.epoch_from = int(text), "SOURCE_DATE_EPOCH"
        else:
            mtime = int(os.stat(self.pdf_path).st_mtime)
            self.epoch, self.epoch_from = min(max(mtime, 315532800), 4102444799), "the document's modification time"

    # --- what goes into the files ---------------------------------------------

    def settings(self):
        keys = []
        if self.installer:
            keys += [("AppPath", READER_FOLDER + "\\" + self.installer),
                     ("AppPath95A", READER_FOLDER + "\\" + self.installer95)]
        if self.pdf_key:
            keys.append(("PDF", self.pdf_key))
        keys += [("Version", str(self.version)), ("Language", str(self.language)), ("Exe", self.menu)]
        keys += self.watch
        if self.opts["--any-viewer"]:
            keys.append(("AnyViewer", "1"))
        if self.viewer:
            keys.append(("Viewer", VIEWER_FOLDER + "\\" + self.viewer))
        return ini_bytes("Install", keys, self.cp or 1252)

    def autorun(self):
        return ini_bytes("autorun", [("open", self.exe), ("icon", self.exe + ",0"), ("label", self.label)],
                         self.cp or 1252)


def ini_value(text):
    """A value as a settings line holds it: Windows trims a value's blanks
    and takes off one pair of quotes around it, so such a value goes in
    quotes."""
    if text != text.strip(inifile.BLANKS) or (len(text) > 1 and text[0] in "\"'" and text[-1] == text[0]):
        return '"%s"' % text
    return text


def ini_bytes(section, keys, cp):
    lines = ["[%s]" % section] + ["%s=%s" % (k, ini_value(v)) for k, v in keys]
    return "".join(line + "\r\n" for line in lines).encode(inifile.codec(cp))


# --- making it ---------------------------------------------------------------------------

def volume_id_of(path):
    """The ISO 9660 volume id of an image; None when the file is none."""
    try:
        with open(path, "rb") as f:
            f.seek(16 * 2048)
            pvd = f.read(2048)
    except OSError:
        return None
    if pvd[:6] != b"\x01CD001":
        return None
    return pvd[40:72].decode("ascii", "replace").rstrip()


def kit_made(out):
    """The names in OUT that an earlier run of the kit made there: those its
    record names, or, in a folder of a kit that kept none, each image
    named by its own volume id (with its .sha256), disc/ with its
    autorun.inf and report/ with its report.json. Nothing else in OUT is
    ever touched."""
    try:
        with open(os.path.join(out, RECORD), encoding="utf-8") as f:
            names = json.load(f)["made"]
        return sorted(n for n in names if isinstance(n, str) and "/" not in n and n not in ("", ".", "..")
                      and os.path.lexists(os.path.join(out, n)))
    except (OSError, ValueError, KeyError, TypeError):
        pass
    made = []
    for n in sorted(os.listdir(out)):
        p = os.path.join(out, n)
        if n.lower().endswith(".iso") and os.path.isfile(p) and volume_id_of(p) == n[:-4]:
            made.append(n)
            if os.path.isfile(p + ".sha256"):
                made.append(n + ".sha256")
    if os.path.isfile(os.path.join(out, "disc", "autorun.inf")):
        made.append("disc")
    if os.path.isfile(os.path.join(out, "report", "report.json")):
        made.append("report")
    return sorted(made)


def check_out(opts):
    out = opts["--out"]
    full = os.path.abspath(out)
    if os.path.lexists(full) and not os.path.isdir(full):
        bad("--out", out, "is a file, not a folder")
    for option in LIST_OPTIONS:
        for path in opts[option]:
            src = os.path.realpath(path)
            if os.path.isdir(src) and (os.path.realpath(full) + os.sep).startswith(src + os.sep):
                bad("--out", out, "lies inside the folder %s %s, which would go onto the disc with itself"
                    % (option, path))
    held = []
    if os.path.isdir(full):
        held = kit_made(full)
        if any(n != RECORD for n in held) and not opts["--force"]:
            bad("--out", out, "already holds a disc this kit made (%s); give --force to replace it, or another "
                "folder" % ", ".join(n for n in held if n != RECORD))
    return full, held


def check_room(given, out, held, names, disc):
    """A name the new disc takes in OUT that holds something the kit did not
    make there is the publisher's: refused, even with --force."""
    if not os.path.isdir(out):
        return
    for n in names:
        if os.path.lexists(os.path.join(out, n)) and n not in held:
            hint = " or another --label" if n.startswith(disc.volume_id + ".") else ""
            bad("--out", given, "holds %s, which this kit did not make; nothing of it is replaced: move it away, or "
                "give another folder%s" % (n, hint))


def lay_out(disc, folder):
    os.makedirs(folder)
    for sub, wanted in ((READER_FOLDER, disc.installer), (VIEWER_FOLDER, disc.viewer)):
        if wanted:
            os.makedirs(os.path.join(folder, sub))
    for source, rel, option in disc.copies:
        target = os.path.join(folder, rel)
        try:
            if os.path.isdir(source):
                shutil.copytree(source, target, copy_function=shutil.copyfile)
            else:
                shutil.copyfile(source, target)
        except (OSError, shutil.Error) as e:
            raise BadInput("%s %s: cannot be copied to the disc (%s)" % (option, source, e))
    with open(os.path.join(folder, disc.name + ".ini"), "wb") as f:
        f.write(disc.settings())
    with open(os.path.join(folder, "autorun.inf"), "wb") as f:
        f.write(disc.autorun())
    # Every file and folder dated alike: the folder on a stick shows the
    # dates the image holds.
    for here, dirs, files in os.walk(folder, topdown=False):
        for n in files + dirs:
            os.utime(os.path.join(here, n), (disc.epoch, disc.epoch), follow_symlinks=False)
    os.utime(folder, (disc.epoch, disc.epoch))


def master(disc, folder, image, log):
    """The image, with xorriso: ISO 9660 and Joliet names, no Rock Ridge
    (Windows never reads it, and it would carry the owner of each file),
    every date the disc's date."""
    stamp = utc(disc.epoch).strftime("%Y%m%d%H%M%S00")
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(disc.epoch))
    cmd = ["xorriso", "-as", "mkisofs", "-quiet", "-input-charset", "utf-8", "-J", "-joliet-long", "--norock",
           "-V", disc.volume_id, "--modification-date=" + stamp, "--set_all_file_dates", stamp,
           "-o", image, folder]
    with open(log, "wb") as f:
        rc = subprocess.call(cmd, stdout=f, stderr=subprocess.STDOUT, env=env)
    if rc != 0 or not os.path.isfile(image):
        with open(log, "rb") as f:
            tail = f.read().decode("utf-8", "replace").strip().splitlines()[-3:]
        raise BadInput("xorriso could not master the image (exit %d): %s" % (rc, " / ".join(tail)))
    set_joliet_label(image, disc.joliet_label)


def set_joliet_label(image, label):
    """xorriso writes one volume id for both trees; the Joliet one, which
    Windows shows, gets the label as it is written, in UCS-2."""
    sector = 2048
    value = label.encode("utf-16-be")
    value += b"\x00 " * ((32 - len(value)) // 2)
    with open(image, "r+b") as f:
        n = 16
        while True:
            f.seek(n * sector)
            vd = f.read(sector)
            if len(vd) < sector or vd[1:6] != b"CD001" or vd[0] == 255:
                break
            if vd[0] == 2 and vd[88:91] in (b"%/@", b"%/C", b"%/E"):
                f.seek(n * sector + 40)
                f.write(value)
                return
            n += 1
    raise BadInput("xorriso wrote no Joliet names into %s" % image)


def utc(epoch):
    return datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc)


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


class Interrupted(Exception):
    """SIGINT or SIGTERM: the run ends, DIR as it was."""

    def __init__(self, signum):
        Exception.__init__(self, signum)
        self.signum = signum


def on_signal(signum, frame):
    raise Interrupted(signum)


def hold(phase, say_phase):
    """The kit's tests stop a run in a phase (KIT_TEST_HOLD=PHASE) to send it
    a signal there; else this only says what the run does."""
    say(say_phase)
    if os.environ.get("KIT_TEST_HOLD") == phase:
        say("holding in the %s phase (KIT_TEST_HOLD)" % phase)
        while True:
            time.sleep(60)


def run_try_disc(cmd, env):
    """try-disc.sh in a process group of its own, so that an interruption
    ends it with every program of its roads (its own traps tidy up)."""
    child = subprocess.Popen(cmd, env=env, start_new_session=True)
    try:
        return child.wait()
    except Interrupted:
        try:
            os.killpg(child.pid, signal.SIGTERM)
            child.wait(timeout=60)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
        except ProcessLookupError:
            pass
        raise


def make(opts):
    out, held = check_out(opts)
    disc = Disc(opts)
    image_name = disc.volume_id + ".iso"
    made = ["disc", image_name, image_name + ".sha256", "report"]
    check_room(opts["--out"], out, held, made, disc)
    if shutil.which("xorriso") is None:
        raise BadInput("no xorriso to master the image (scripts/install-deps.sh, or apt-get install xorriso)")
    parent = os.path.dirname(out)
    os.makedirs(parent, exist_ok=True)
    # Everything is built here, beside DIR, and swapped in only once the
    # report is whole: until then DIR holds what it held.
    work = tempfile.mkdtemp(prefix=".make-disc-", dir=parent)
    image = os.path.join(work, image_name)
    report = os.path.join(work, "report")
    try:
        hold("layout", "laying out the disc: %s, its settings in %s ..." % (
            disc.exe, "code page %d" % disc.cp if disc.cp else "ASCII (--language 0)"))
        lay_out(disc, os.path.join(work, "disc"))
        hold("mastering", "mastering %s with xorriso ..." % image_name)
        master(disc, os.path.join(work, "disc"), image, os.path.join(work, "xorriso.log"))
        os.remove(os.path.join(work, "xorriso.log"))
        with open(image + ".sha256", "w") as f:
            f.write("%s  %s\n" % (sha256(image), image_name))
        said = notes(disc, opts)
        for n in said:
            say(n)
        account = os.path.join(work, "made-by.json")
        with open(account, "w", encoding="utf-8") as f:
            json.dump({"by": PROG, "notes": said}, f, ensure_ascii=False)
        say("dates: %s UTC (%s)" % (utc(disc.epoch).strftime("%Y-%m-%d %H:%M:%S"), disc.epoch_from))
        say("checking the image with scripts/try-disc.sh%s ..." % (" --no-run" if opts["--no-run"] else ""))
        cmd = [os.path.join(ROOT, "scripts", "try-disc.sh"), "--out", report] + \
            (["--no-run"] if opts["--no-run"] else []) + (["--times"] if opts["--times"] else []) + \
            (["--pace", opts["--pace"]] if opts["--pace"] is not None else []) + [image]
        # The report names the image where it will lie, and speaks the
        # options of this command.
        env = dict(os.environ, KIT_SHOWN_SOURCE=os.path.join(out, image_name), KIT_MADE_BY=account)
        rc = run_try_disc(cmd, env)
        if rc not in (0, 1) or not os.path.isfile(os.path.join(report, "report.html")):
            raise BadInput("try-disc could not check the image (exit code %d; see above), so nothing in %s was "
                           "changed; mend what it says, or give --no-run to make the disc without its roads"
                           % (rc, show(out)))
        hold("report", "putting the disc, the image and the report in place ...")
        # try-disc reads the image into a folder of its report: the disc
        # folder beside it holds the same files.
        shutil.rmtree(os.path.join(report, "disc"), ignore_errors=True)
        os.remove(account)
        with open(os.path.join(work, RECORD), "w", encoding="utf-8") as f:
            json.dump({"made_by": PROG, "made": made}, f)
            f.write("\n")
        swap_in(work, out, held, made + [RECORD])
    finally:
        if os.path.isdir(work):
            shutil.rmtree(work, ignore_errors=True)
    return disc, out, image_name, rc


def swap_in(work, out, held, names):
    """The new disc, image and report into DIR, what the kit made there
    before out of it; no signal comes between."""
    blocked = signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT, signal.SIGTERM})
    try:
        if not os.path.isdir(out):
            umask = os.umask(0)
            os.umask(umask)
            os.chmod(work, 0o777 & ~umask)    # mkdtemp made it the owner's alone
            os.rename(work, out)
            return
        old = tempfile.mkdtemp(prefix=".make-disc-old-", dir=os.path.dirname(out))
        for n in held:
            os.rename(os.path.join(out, n), os.path.join(old, n))
        for n in names:
            os.rename(os.path.join(work, n), os.path.join(out, n))
        os.rmdir(work)
        shutil.rmtree(old, ignore_errors=True)
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, blocked)


def notes(disc, opts):
    """What the terminal says of the disc before it is checked."""
    out = []
    if disc.label_cut:
        out.append("the label is the document's name cut to %d characters, %s; give another with --label"
                   % (LABEL_MAX, disc.label))
    if disc.joliet_label != disc.label:
        out.append("Windows shows the disc as %s (the Joliet volume name holds %d characters; autorun.inf's "
                   "label= holds the whole label, which Explorer shows from Windows XP on)"
                   % (disc.joliet_label, JOLIET_LABEL_MAX))
    if disc.volume_id != disc.label:
        out.append("ISO 9660 volume id %s (it holds A to Z, 0 to 9 and _ only)" % disc.volume_id)
    if disc.pdf_note:
        out.append(disc.pdf_note)
    if disc.viewer:
        out.append("the viewer %s goes in %s\\ with %s" % (
            disc.viewer, VIEWER_FOLDER, "its licence %s" % ", ".join(disc.viewer_licences) if disc.viewer_licences
            else "no licence file: none lies beside %s (COPYING, LICENSE...); give it with --viewer-add"
            % opts["--viewer"]))
    return out


def show(path):
    """A path as the user wrote the folder: relative when it lies below the
    current folder."""
    rel = os.path.relpath(path)
    return path if rel.startswith("..") else rel


def main(argv):
    args = argv[1:]
    usage_from = None
    if args[:1] == ["--usage-from"] and len(args) > 1:
        usage_from, args = args[1], args[2:]
    if "-h" in args or "--help" in args:
        print_usage(usage_from)
        return 0
    # An interruption ends the work through the clean-up of make().
    signal.signal(signal.SIGINT, on_signal)
    signal.signal(signal.SIGTERM, on_signal)
    try:
        opts = parse(args)
        disc, out, image_name, rc = make(opts)
    except BadInput as e:
        sys.stderr.write("%s: %s\n" % (PROG, e))
        return 2
    except Interrupted as e:
        sys.stderr.write("%s: interrupted (%s); the folder --out is as it was: nothing was made or replaced there\n"
                         % (PROG, signal.Signals(e.signum).name))
        return 128 + e.signum
    image = os.path.join(out, image_name)
    report = os.path.join(out, "report")
    print()
    say("disc folder: %s/ (for a USB stick)" % show(os.path.join(out, "disc")))
    say("image:       %s (SHA-256 in %s.sha256)" % (show(image), image_name))
    say("report:      %s" % show(os.path.join(report, "report.html")))
    say("try-disc found %s: exit code %d" % (findings(os.path.join(report, "report.json")), rc))
    return rc


def findings(model):
    """What try-disc's report found, in a few words."""
    try:
        with open(model, encoding="utf-8") as f:
            kinds = [x["severity"] for x in json.load(f)["findings"]]
    except (OSError, ValueError, KeyError):
        return "what its report says"
    p, w = kinds.count("problem"), kinds.count("warning")
    return "%s, %s%s" % ("no problem" if not p else "%d problem%s" % (p, "s" * (p > 1)),
                         "no warning" if not w else "%d warning%s" % (w, "s" * (w > 1)),
                         " (see the report)" if p or w else "")


def print_usage(script):
    if script and os.path.isfile(script):
        with open(script, encoding="utf-8") as f:
            lines = f.read().splitlines()[1:]
        for line in lines:
            if line.startswith("set -uo"):
                break
            print(re.sub(r"^# ?", "", line))
    else:
        print(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
