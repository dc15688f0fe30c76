"""The roads' plan: which roads a disc gets and what each run of its
launcher is given (the reader registered, the program for PDF documents,
the locale, the answers to its boxes), written as the shell assignments
that scripts/kit/roads.sh runs (roads.py plan).

The three roads: no reader installed; a reader one major version older than
Version; a reader of Version's major. Each runs in the locale whose ANSI code
page is the disc's language's; with Language=0 (the user's language) each
runs three times, for a Western, a Japanese and a Russian user. With
AnyViewer=1 a fourth road has no reader but a program for PDF documents (a
stand-in), and the other roads have none. A disc with a Viewer and an
installer gets two more: the user declines, and the installer cannot be
started.
"""
import os
import re
import shlex
import sys

import msipackage
from launchersettings import document_name, launcher_of, number, required_version, setting

# Language -> the locale whose code page the boxes of that language need.
LOCALES = {12: "ja_JP.UTF-8", 13: "zh_CN.UTF-8", 14: "ko_KR.UTF-8", 15: "ru_RU.UTF-8",
           16: "pl_PL.UTF-8", 17: "hu_HU.UTF-8", 18: "cs_CZ.UTF-8"}
WESTERN = "en_US.UTF-8"
# The users a Language=0 disc is tried for: (road suffix, locale, who).
USERS = [("en", WESTERN, "an English user", 1), ("ja", "ja_JP.UTF-8", "a Japanese user", 12),
         ("ru", "ru_RU.UTF-8", "a Russian user", 15)]
VIEWER = "C:\\Program Files\\PDF Viewer\\Viewer.exe"
READER_DIR = "C:\\Program Files\\Adobe\\Acrobat %d.0\\Reader\\AcroRd32.exe"
LIMIT = 150
# How long an installer may run before it is ended (one that never ends, or
# asks for what the kit cannot answer), and how long the launcher may go on
# after the installer has ended: a launcher that saw it takes it for gone at
# its next 5-second look, one that never saw it, or that watches a package's
# dialogs (one look may fall between two of them), at the second; then it
# opens the document.
INSTALLER_WAIT = 60
LAUNCHER_GRACE = 15
# How long each page of the installer is up before its default button is
# pressed, as a user reads it (try-disc.sh --pace, which sets KIT_PACE).
PACE = 6.0
# A program that logs this is the project's installer stand-in (wine/programs/installer.c).
STANDIN_MARK = b"installer-registered"


def on_disc(disc, rel):
    """The file a disc path names, matched without regard to case; None when absent."""
    here = disc
    for part in [p for p in re.split(r"[\\/]+", rel) if p not in ("", ".")]:
        if part == "..":
            here = os.path.dirname(here)
            continue
        try:
            names = {n.lower(): n for n in os.listdir(here)}
        except OSError:
            return None
        if part.lower() not in names:
            return None
        here = os.path.join(here, names[part.lower()])
    return here if os.path.isfile(here) else None


def standin_register(path):
    """Register= of a stand-in installer's .cfg, or None when the program is no stand-in."""
    try:
        with open(path, "rb") as f:
            if STANDIN_MARK not in f.read():
                return None
        cfg = os.path.splitext(path)[0] + ".cfg"
        with open(cfg, encoding="latin-1") as f:
            for line in f:
                k, _, v = line.strip().partition("=")
                if k.strip().lower() == "register":
                    return v.strip()
    except OSError:
        pass
    return ""


def road_names(version):
    return [("no-reader", "No reader installed", None),
            ("older", "An older reader (%d.0) than Version=%d" % (version - 1, version), version - 1),
            ("current", "A new enough reader (%d.0)" % version, version)]


def roads_of(launcher):
    """Every road of the disc, each a dict: name, title, major (the
    registered reader's, None: none), locale, viewer (None: the prefix as
    Wine makes it, False: no program for PDF documents, True: the stand-in
    viewer is that program), language (the one the boxes speak), answers
    (to the launcher's boxes), unstartable (the installer taken off the
    disc) and due: who must show the document on it ("viewer": the disc's
    Viewer; None: as the other checks say)."""
    version = required_version(launcher)
    language = number(setting(launcher, "Language"), 1)
    any_viewer = number(setting(launcher, "AnyViewer"), 0) != 0
    installer = setting(launcher, "AppPath").strip()
    disc_viewer = setting(launcher, "Viewer").strip()
    none = None if not any_viewer else False
    base = [dict(name=n, title=t, major=m, viewer=none) for n, t, m in road_names(version)]
    if not installer and disc_viewer:
        # Nothing to install: with no new enough reader the disc's viewer
        # (or the system's program) shows the document on every road.
        for r in base:
            r["due"] = "any"
    if any_viewer:
        base.insert(1, dict(name="viewer", title="No reader installed, a program for PDF documents on the system",
                            major=None, viewer=True))
    if disc_viewer and installer:
        base.insert(1, dict(name="declined", title="No reader installed, the user declines (Cancel)", major=None,
                            viewer=none, answers="cancel", due="viewer"))
        base.insert(2, dict(name="unstartable", title="No reader installed, the installer cannot be started (its "
                            "file missing)", major=None, viewer=none, unstartable=installer, due="viewer"))
    out = []
    for r in base:
        r.setdefault("answers", "")
        r.setdefault("unstartable", "")
        r.setdefault("due", None)
        if language != 0:
            out.append(dict(r, locale=LOCALES.get(language, WESTERN), language=language))
        else:
            out += [dict(r, name="%s-%s" % (r["name"], u), title="%s: %s" % (r["title"], who), locale=loc,
                         language=lang) for u, loc, who, lang in USERS]
    return out


def pace():
    """The pace of try-disc.sh --pace, in seconds."""
    try:
        return max(0.0, float(os.environ.get("KIT_PACE", PACE)))
    except ValueError:
        return PACE


def installer_wait(seconds):
    """How long a road lets the installer run: longer at a slow pace."""
    return max(INSTALLER_WAIT, int(10 * seconds))


def disc_lines(launcher, disc, work, tools, register):
    """The plan's assignments that every road shares."""
    language = number(setting(launcher, "Language"), 1)
    app_path = setting(launcher, "AppPath")
    return {
        "DISC": disc, "LAUNCHER": launcher["path"].replace("/", "\\"), "LOCALE": LOCALES.get(language, WESTERN),
        "WORK": work, "TOOLS": tools, "INSTALLER_STANDIN": "yes" if register is not None else "no",
        # A package runs in the system's msiexec, which the launcher starts.
        "INSTALLER_EXE": "msiexec.exe" if msipackage.is_package_name(app_path) else
        re.split(r"[\\/]", app_path)[-1] or "-",
        "INSTALLER_WAIT": str(installer_wait(pace())), "LAUNCHER_GRACE": str(LAUNCHER_GRACE),
        "PAGE_HOLD_MS": str(int(round(pace() * 1000))),
        "LIMIT": str(LIMIT), "MACHINE": launcher.get("machine", ""),
        "REG_SOFTWARE": "HKEY_LOCAL_MACHINE\\SOFTWARE" + ("\\Wow6432Node" if launcher.get("machine") == "i386" else ""),
        "DOC": document_name(launcher) or "-",
    }


def road_lines(r, disc, tools, version, register):
    """The plan's assignments of one road, named after it."""
    major, var = r["major"], r["name"].replace("-", "_")
    reader = "" if major is None else "%s=%s/reader-%d.exe" % (READER_DIR % major, tools, major)
    put = "%s=%s/reader-%d.exe" % (register, tools, version) if register else ""
    pdf = {None: "", False: "-", True: "%s=%s/reader-%d.exe" % (VIEWER, tools, version)}[r["viewer"]]
    unstartable = ""
    if r["unstartable"]:
        found = on_disc(disc, r["unstartable"])
        unstartable = os.path.relpath(found, disc) if found else ""
    return ["READER_%s=%s" % (var, shlex.quote(reader)),
            "PUT_%s=%s" % (var, shlex.quote(put)),
            "LOCALE_%s=%s" % (var, shlex.quote(r["locale"])),
            "VIEWER_%s=%s" % (var, shlex.quote(pdf)),
            "ANSWERS_%s=%s" % (var, shlex.quote(r["answers"])),
            "UNSTARTABLE_%s=%s" % (var, shlex.quote(unstartable))]


def plan(model, disc, work, tools):
    """Prints roads.sh's plan for the disc; 2 when there is no road to run."""
    launcher = launcher_of(model)
    if launcher is None:
        sys.stderr.write("roads.py: no launcher with a settings file on the disc: no road to run\n")
        return 2
    if launcher.get("bad_package"):
        sys.stderr.write("roads.py: %s: no road to run\n" % launcher["bad_package"])
        return 2
    version = required_version(launcher)
    installer = on_disc(disc, setting(launcher, "AppPath"))
    register = standin_register(installer) if installer else None
    out = ["%s=%s" % (k, shlex.quote(v)) for k, v in disc_lines(launcher, disc, work, tools, register).items()]
    roads = roads_of(launcher)
    # The roads run side by side: those that start the installer take
    # longest (its pages, the launcher's looks), so they start first.
    run_order = sorted(roads, key=lambda r: r["major"] == version or r["viewer"] is True or bool(r["due"]))
    out.append("ROADS=(%s)" % " ".join(r["name"] for r in run_order))
    for r in roads:
        out += road_lines(r, disc, tools, version, register)
    out.append("VERSIONS=(%d %d)" % (version - 1, version))
    print("\n".join(out))
    return 0
