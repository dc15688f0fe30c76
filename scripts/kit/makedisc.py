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
import unicodedata

KIT = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(KIT))
sys.path.insert(0, KIT)
import disccheck  # noqa: E402
import inifile    # noqa: E402
import peres      # noqa: E402

PROG = "make-disc.sh"
VALUE_OPTIONS = ("--pdf", "--installer", "--installer95", "--out", "--language", "--version", "--class",
                 "--wnd1", "--wnd2", "--menu", "--label", "--launcher", "--name", "--date", "--viewer", "--pace")
LIST_OPTIONS = ("--add", "--reader-add", "--viewer-add")
FLAGS = ("--any-viewer", "--keep-pdf-name", "--force", "--no-run", "--times")
READER_FOLDER = "Reader"
VIEWER_FOLDER = "Viewer"
# The files beside a viewer that hold its licence (SumatraPDF's COPYING and
# LICENSE.txt): they go onto the disc with it.
LICENCE_NAME = re.compile(r"^(copying|licen[cs]e|notice)([._ -].*)?$", re.I)
LABEL_MAX = 32          # the ISO 9660 volume id
JOLIET_LABEL_MAX = 16   # UCS-2 characters of the Joliet volume id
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
    def ansi(self, option, what, text, name):
        try:
            text.encode(inifile.codec(self.cp) if self.cp else "ascii")
        except UnicodeError:
            bad(option, what, "%s %s cannot be written in %s" % (name, text, self.cp_text))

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
        option, path = "--pdf", self.opts["--pdf"]
        if read_file(option, path)[:5] != b"%PDF-":
            bad(option, path, "not a PDF document: it does not begin with %PDF-")
        self.pdf_path = path
        own = os.path.basename(path)
        if self.opts["--keep-pdf-name"]:
            check_name(option, path, own)
            self.ansi(option, path, own, "the document's name")
            self.pdf_key = own
            self.place(self.root_names, own, "the document", option, path, path)
        else:
            self.pdf_key = None
            self.place(self.root_names, self.name + ".pdf", "the document", option, path, path)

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
        if data[:2] != b"MZ" and not name.upper().endswith(".MSI"):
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
        if text is None:
            # The document's name stands in; a refusal then names the document.
            text = os.path.splitext(os.path.basename(self.pdf_path))[0][:LABEL_MAX]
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
            bad(option, what, "autorun.inf holds the label, and it cannot be written in %s%s" % (self.cp_text, hint))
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
        held = [n for n in sorted(os.listdir(full))
                if n in ("disc", "report") or n.lower().endswith((".iso", ".iso.sha256"))]
        if any(n == "disc" or n.lower().endswith(".iso") for n in held) and not opts["--force"]:
            bad("--out", out, "already holds a disc (%s); give --force to replace it, or another folder"
                % ", ".join(held))
    return full, held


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


def make(opts):
    out, held = check_out(opts)
    disc = Disc(opts)
    if shutil.which("xorriso") is None:
        raise BadInput("no xorriso to master the image (scripts/install-deps.sh, or apt-get install xorriso)")
    parent = os.path.dirname(out)
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix=".make-disc-", dir=parent)
    image_name = disc.volume_id + ".iso"
    try:
        say("laying out the disc: %s, its settings in %s ..." % (
            disc.exe, "code page %d" % disc.cp if disc.cp else "ASCII (--language 0)"))
        lay_out(disc, os.path.join(work, "disc"))
        say("mastering %s with xorriso ..." % image_name)
        master(disc, os.path.join(work, "disc"), os.path.join(work, image_name), os.path.join(work, "xorriso.log"))
        os.remove(os.path.join(work, "xorriso.log"))
        with open(os.path.join(work, image_name + ".sha256"), "w") as f:
            f.write("%s  %s\n" % (sha256(os.path.join(work, image_name)), image_name))
        # Into place: the whole folder when DIR is new, else each piece,
        # after what --force replaces.
        if not os.path.isdir(out):
            umask = os.umask(0)
            os.umask(umask)
            os.chmod(work, 0o777 & ~umask)    # mkdtemp made it the owner's alone
            os.rename(work, out)
        else:
            for n in held:
                p = os.path.join(out, n)
                shutil.rmtree(p) if os.path.isdir(p) and not os.path.islink(p) else os.remove(p)
            for n in ("disc", image_name, image_name + ".sha256"):
                os.rename(os.path.join(work, n), os.path.join(out, n))
            os.rmdir(work)
    finally:
        if os.path.isdir(work):
            shutil.rmtree(work, ignore_errors=True)
    return disc, out, image_name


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
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    try:
        opts = parse(args)
        disc, out, image_name = make(opts)
    except BadInput as e:
        sys.stderr.write("%s: %s\n" % (PROG, e))
        return 2
    except KeyboardInterrupt:
        sys.stderr.write("%s: interrupted; nothing was made\n" % PROG)
        return 2
    image = os.path.join(out, image_name)
    report = os.path.join(out, "report")
    notes = []
    if disc.joliet_label != disc.label:
        notes.append("Windows shows the disc as %s (the Joliet volume name holds %d characters; autorun.inf's "
                     "label= holds the whole label, which Explorer shows from Windows XP on)"
                     % (disc.joliet_label, JOLIET_LABEL_MAX))
    if disc.volume_id != disc.label:
        notes.append("ISO 9660 volume id %s (it holds A to Z, 0 to 9 and _ only)" % disc.volume_id)
    if disc.viewer:
        notes.append("the viewer %s goes in %s\\ with %s" % (
            disc.viewer, VIEWER_FOLDER, "its licence %s" % ", ".join(disc.viewer_licences) if disc.viewer_licences
            else "no licence file: none lies beside %s (COPYING, LICENSE...); give it with --viewer-add"
            % opts["--viewer"]))
    for n in notes:
        say(n)
    say("dates: %s UTC (%s)" % (utc(disc.epoch).strftime("%Y-%m-%d %H:%M:%S"),
                                disc.epoch_from))
    say("checking the image with scripts/try-disc.sh%s ..." % (" --no-run" if opts["--no-run"] else ""))
    cmd = [os.path.join(ROOT, "scripts", "try-disc.sh"), "--out", report] + \
        (["--no-run"] if opts["--no-run"] else []) + (["--times"] if opts["--times"] else []) + \
        (["--pace", opts["--pace"]] if opts["--pace"] is not None else []) + [image]
    try:
        rc = subprocess.call(cmd)
    except KeyboardInterrupt:
        rc = 2
    # try-disc reads the image into a folder of its report: the disc folder
    # beside it holds the same files.
    shutil.rmtree(os.path.join(report, "disc"), ignore_errors=True)
    print()
    say("disc folder: %s/ (for a USB stick)" % show(os.path.join(out, "disc")))
    say("image:       %s (SHA-256 in %s.sha256)" % (show(image), image_name))
    if rc in (0, 1):
        say("report:      %s" % show(os.path.join(report, "report.html")))
        say("try-disc found %s: exit code %d" % (findings(os.path.join(report, "report.json")), rc))
        return rc
    say("try-disc could not check the image (exit code %d; see above); the disc and image are made" % rc)
    return 2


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
