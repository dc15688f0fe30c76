#!/usr/bin/python3
"""The roads of scripts/try-disc.sh: what each run of the disc's launcher is
given (plan), and what it showed and started, read back into the report's
model (collect). scripts/kit/roads.sh runs them under Wine.

  roads.py plan MODEL DISC WORK TOOLS    prints roads.sh's plan (shell)
  roads.py collect MODEL WORK OUT        adds the roads and their problems
                                         to MODEL; screenshots are given
                                         relative to OUT, the report's folder

The three roads: no reader installed; a reader one major version older than
Version; a reader of Version's major. Each runs in the locale whose ANSI code
page is the disc's language's; with Language=0 (the user's language) each
runs three times, for a Western, a Japanese and a Russian user. With
AnyViewer=1 a fourth road has no reader but a program for PDF documents (a
stand-in), and the other roads have none. Every box is answered OK, and
the default button of each of the installer's pages is pressed once the
page has been up the pace (KIT_PACE seconds, try-disc.sh --pace), a
licence's accepting box ticked first where the button waits for it. The
installer runs for INSTALLER_WAIT seconds at most (longer at a slow pace),
and the launcher for LAUNCHER_GRACE seconds after the installer has ended;
the windows the installer showed are matched against the launcher's
settings (installerwindows.py), and read in the launcher's own time: its
looks every 5 s from its watch window, and when the document opened
against the installer's end.

Exit codes: 0 done; 2 could not run (no launcher with settings, bad files,
a package on the disc that is no Windows Installer package).
"""
import json
import os
import re
import shlex
import sys

import installerwindows
import msipackage

# Language -> the locale whose code page the boxes of that language need.
LOCALES = {12: "ja_JP.UTF-8", 13: "zh_CN.UTF-8", 14: "ko_KR.UTF-8", 15: "ru_RU.UTF-8",
           16: "pl_PL.UTF-8", 17: "hu_HU.UTF-8", 18: "cs_CZ.UTF-8"}
WESTERN = "en_US.UTF-8"
# The users a Language=0 disc is tried for: (road suffix, locale, who).
USERS = [("en", WESTERN, "an English user", 1), ("ja", "ja_JP.UTF-8", "a Japanese user", 12),
         ("ru", "ru_RU.UTF-8", "a Russian user", 15)]
VIEWER = "C:\\Program Files\\PDF Viewer\\Viewer.exe"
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
# The launcher's own times: its looks every 5 s from its watch window's
# creation; the first cyclic check 40 ticks (3 min 20 s) after that, or
# after its first look that found the installer; its time-out at 180.
CYCLIC = 200.0
TIME_OUT = 900.0
# A document later than this after the installer's end is late.
LATE = 30.0
WATCH_CLASS = "QorpdfCDWClass"
READER_DIR = "C:\\Program Files\\Adobe\\Acrobat %d.0\\Reader\\AcroRd32.exe"
BUTTONS = {"1": "OK", "2": "Cancel", "3": "Abort", "4": "Retry", "5": "Ignore", "6": "Yes", "7": "No"}
PROGRAMS = {"installer": "installer (stand-in)", "reader": "reader", "menu": "menu program", "planted": "planted"}
# A program that logs this is the project's installer stand-in (wine/programs/installer.c).
STANDIN_MARK = b"installer-registered"


def number(text, default):
    """A number as Windows reads it: the leading digits, else the default."""
    m = re.match(r"\s*(\d+)", text or "")
    return int(m.group(1)) if m else default


def launcher_of(model):
    for launcher in model["launchers"]:
        if launcher.get("settings_file"):
            return launcher
    return None


def setting(launcher, key):
    for s in launcher["settings"]:
        if s["key"].lower() == key.lower():
            return s["value"]
    return ""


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


def disc_path(launcher, rel):
    """A path relative to the launcher's folder as the disc (D:) spells it,
    tidied as Windows tidies it; "" for no path."""
    parts = []
    for p in re.split(r"[\\/]+", "%s\\%s" % ("\\".join(launcher["path"].split("\\")[:-1]), rel)):
        if p in ("", "."):
            continue
        if p == "..":
            parts = parts[:-1]
        else:
            parts.append(p.rstrip(". "))
    return "D:\\" + "\\".join(parts) if rel.strip() else ""


def roads_of(launcher):
    """Every road of the disc, each a dict: name, title, major (the
    registered reader's, None: none), locale, viewer (None: the prefix as
    Wine makes it, False: no program for PDF documents, True: the stand-in
    viewer is that program), language (the one the boxes speak), answers
    (to the launcher's boxes), unstartable (the installer taken off the
    disc) and due: who must show the document on it ("viewer": the disc's
    Viewer; None: as the other checks say)."""
    version = number(setting(launcher, "Version"), 4)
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


def document_name(launcher):
    """The document's file name, as the launcher joins it."""
    pdf = setting(launcher, "PDF")
    return re.split(r"[\\/]", pdf)[-1] if pdf else ""


def pace():
    """The pace of try-disc.sh --pace, in seconds."""
    try:
        return max(0.0, float(os.environ.get("KIT_PACE", PACE)))
    except ValueError:
        return PACE


def installer_wait(seconds):
    """How long a road lets the installer run: longer at a slow pace."""
    return max(INSTALLER_WAIT, int(10 * seconds))


def watching(launcher):
    """What the launcher watches the installer by, as it reads its settings:
    (version, class, wnd1, wnd2); version 5 stands for "by class". A
    package's dialogs are watched by their class whatever Version says,
    unless Wnd1 and Wnd2 are both set."""
    version = number(setting(launcher, "Version"), 4)
    cls, wnd1, wnd2 = (setting(launcher, k) for k in ("Class", "Wnd1", "Wnd2"))
    if msipackage.is_package_name(setting(launcher, "AppPath")):
        if given(launcher, "Wnd1") and given(launcher, "Wnd2"):
            return 6, cls, wnd1, wnd2
        return 5, cls or msipackage.DIALOG_CLASS, wnd1, wnd2
    if installerwindows.by_class(version):
        return version, cls or "InstallShield_Win", wnd1, wnd2
    return version, cls, wnd1 or "InstallShield Wizard", wnd2 or "Netopsystems FEAD Optimizer"


def given(launcher, key):
    """Whether the settings file gives the key a value (not the default)."""
    return any(s["key"].lower() == key.lower() and s["value"] and "default" not in s.get("source", "")
               for s in launcher["settings"])


def plan(model, disc, work, tools):
    launcher = launcher_of(model)
    if launcher is None:
        sys.stderr.write("roads.py: no launcher with a settings file on the disc: no road to run\n")
        return 2
    if launcher.get("bad_package"):
        sys.stderr.write("roads.py: %s: no road to run\n" % launcher["bad_package"])
        return 2
    version = number(setting(launcher, "Version"), 4)
    language = number(setting(launcher, "Language"), 1)
    installer = on_disc(disc, setting(launcher, "AppPath"))
    register = standin_register(installer) if installer else None
    lines = {
        "DISC": disc, "LAUNCHER": launcher["path"].replace("/", "\\"), "LOCALE": LOCALES.get(language, WESTERN),
        "WORK": work, "TOOLS": tools, "INSTALLER_STANDIN": "yes" if register is not None else "no",
        # A package runs in the system's msiexec, which the launcher starts.
        "INSTALLER_EXE": "msiexec.exe" if msipackage.is_package_name(setting(launcher, "AppPath")) else
        re.split(r"[\\/]", setting(launcher, "AppPath"))[-1] or "-",
        "INSTALLER_WAIT": str(installer_wait(pace())), "LAUNCHER_GRACE": str(LAUNCHER_GRACE),
        "PAGE_HOLD_MS": str(int(round(pace() * 1000))), "WATCH_CLASS": WATCH_CLASS,
        "LIMIT": str(LIMIT), "MACHINE": launcher.get("machine", ""),
        "REG_SOFTWARE": "HKEY_LOCAL_MACHINE\\SOFTWARE" + ("\\Wow6432Node" if launcher.get("machine") == "i386" else ""),
    }
    lines["DOC"] = document_name(launcher) or "-"
    out = ["%s=%s" % (k, shlex.quote(v)) for k, v in lines.items()]
    roads = roads_of(launcher)
    # The roads run side by side: those that start the installer take
    # longest (its pages, the launcher's looks), so they start first.
    run_order = sorted(roads, key=lambda r: r["major"] == version or r["viewer"] is True or bool(r["due"]))
    out.append("ROADS=(%s)" % " ".join(r["name"] for r in run_order))
    for r in roads:
        major, var = r["major"], r["name"].replace("-", "_")
        reader = "" if major is None else "%s=%s/reader-%d.exe" % (READER_DIR % major, tools, major)
        put = "%s=%s/reader-%d.exe" % (register, tools, version) if register else ""
        pdf = {None: "", False: "-", True: "%s=%s/reader-%d.exe" % (VIEWER, tools, version)}[r["viewer"]]
        unstartable = ""
        if r["unstartable"]:
            found = on_disc(disc, r["unstartable"])
            unstartable = os.path.relpath(found, disc) if found else ""
        out += ["READER_%s=%s" % (var, shlex.quote(reader)),
                "PUT_%s=%s" % (var, shlex.quote(put)),
                "LOCALE_%s=%s" % (var, shlex.quote(r["locale"])),
                "VIEWER_%s=%s" % (var, shlex.quote(pdf)),
                "ANSWERS_%s=%s" % (var, shlex.quote(r["answers"])),
                "UNSTARTABLE_%s=%s" % (var, shlex.quote(unstartable))]
    out.append("VERSIONS=(%d %d)" % (version - 1, version))
    print("\n".join(out))
    return 0


def unescape(field):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "r": "", "t": "\t"}.get(m.group(1), m.group(1)), field)


def read_lines(path, encoding):
    try:
        with open(path, encoding=encoding, errors="replace") as f:
            return [line.rstrip("\r\n") for line in f]
    except OSError:
        return []


def programs_started(dirpath, launcher):
    """Every program the launcher started on a road, and what those started,
    as the recorder read them: [{pid, parent, image, command_line}], the
    launcher itself left out."""
    rows = []
    for line in read_lines(os.path.join(dirpath, "windows.txt"), "utf-8"):
        f = line.split("\t")
        if f[0] == "cmd" and len(f) >= 6:
            rows.append({"pid": f[2], "parent": f[3], "image": unescape(f[4]), "command_line": unescape(f[5])})
    # The launcher is the first process of its name (Wine may start it
    # through its start.exe, which the recorder then lists first): only
    # what it started, and so on down, are the launcher's programs.
    exe = launcher["path"].split("\\")[-1].lower()
    top = next((r for r in rows if r["image"].split("\\")[-1].lower() == exe), None)
    if top is not None:
        # One look may list a program the launcher started before the
        # launcher itself, when both are new to it.
        mine, out, seen = {top["pid"]}, [], set()
        rest = [r for r in rows if r is not top]
    else:
        # A launcher that started a program without waiting for it and ended
        # before the recorder's first look: the recorder took the programs
        # of the disc whose parent had already ended for its own.
        pids = {r["pid"] for r in rows}
        out = [r for r in rows if r["parent"] not in pids and r["image"].lower().startswith("d:\\")]
        if not out:
            return []
        mine, seen = {r["pid"] for r in out}, {(r["pid"], r["command_line"]) for r in out}
        rest = rows[rows.index(out[0]) + 1:]
    found, more = set(), True
    while more:  # until no program of theirs is left: a child may be listed before its parent
        more = False
        for i, r in enumerate(rest):
            if i in found or r["parent"] not in mine:
                continue
            found.add(i)
            mine.add(r["pid"])
            more = True
    for i in sorted(found):
        r = rest[i]
        # A process whose listed name changes while Wine makes it is met
        # twice: one line is enough.
        if (r["pid"], r["command_line"]) in seen:
            continue
        seen.add((r["pid"], r["command_line"]))
        # Wine starts its desktop process from the first program that opens
        # a window: no program of the disc's.
        if not (r["image"].lower().endswith("\\system32\\explorer.exe") and "/desktop" in r["command_line"]):
            out.append(r)
    return out


def same_command(a, b):
    return " ".join(a.split()).casefold() == " ".join(b.split()).casefold()


def program_file(command_line):
    """The file name of the program a command line starts, case folded: the
    first word, or the quoted path, without its folders."""
    cmd = command_line.strip()
    path = cmd[1:].split('"', 1)[0] if cmd.startswith('"') else (cmd.split() or [""])[0]
    return path.split("\\")[-1].casefold()


def program_label(image, kind, road_files):
    """What the report calls a program the recorder saw: its file name and
    where it came from."""
    name = image.split("\\")[-1] or image
    low = image.casefold()
    if kind == "viewer" or (road_files["viewer"] and low == road_files["viewer"].casefold()):
        return "%s, the disc's viewer (Viewer)" % name
    if low.startswith("d:\\"):
        return "%s, on the disc" % name
    if road_files["installed"]:
        return "%s, put in place by the installer" % name
    return "%s, on the system" % name


def collect_road(dirpath, out, r, launcher, watched):
    title, major, language, locale, viewer = r["title"], r["major"], r["language"], r["locale"], r["viewer"]
    result = dict(line.split("=", 1) for line in read_lines(os.path.join(dirpath, "result"), "utf-8") if "=" in line)
    setup = ["Language %d%s in the locale %s" % (language, " (the user's language)" if language == 0 else "",
                                                locale),
             "No reader registered" if major is None else
             "Reader stand-in %d.0 registered at %s" % (major, READER_DIR % major)]
    if viewer is not None:
        setup.append("AnyViewer=1; the program for PDF documents: %s" %
                     ("a stand-in at %s" % VIEWER if viewer else "none"))
    if r["unstartable"]:
        setup.append("The installer %s taken off the disc: it cannot be started" % r["unstartable"])
    setup.append("The first box answered Cancel" if r["answers"] == "cancel" else "Every box answered OK")
    boxes = []
    for n, line in enumerate(read_lines(os.path.join(dirpath, "boxes.txt"), "utf-8"), 1):
        f = line.split("\t")
        # Another program's dialog (the installer's pages) is no box of the
        # launcher's: the installer's windows list it.
        if len(f) < 8 or f[6] == "foreign":
            continue
        shot = os.path.join(dirpath, "shots", "box%d.png" % n)
        boxes.append({"caption": unescape(f[2]), "text": unescape(f[3]), "icon": f[4],
                      "buttons": [BUTTONS.get(b, b) for b in f[5].split(",") if b],
                      "answer": f[6].upper() if f[6] in ("ok", "cancel") else f[6],
                      "screenshot": os.path.relpath(shot, out) if os.path.isfile(shot) and os.path.getsize(shot) else ""})
    # The stand-ins log "<kind>|<text>" as ANSI bytes: read as Latin-1, kept byte for byte.
    events = [e.split("|", 1) for e in read_lines(os.path.join(dirpath, "events.log"), "latin-1") if "|" in e]
    windows, started, end = installerwindows.read(os.path.join(dirpath, "windows.txt"))
    kinds = [k for k, _ in events]
    installed = "installer" in kinds or started
    disc_viewer = disc_path(launcher, setting(launcher, "Viewer"))
    road_files = {"viewer": disc_viewer, "installed": installed}
    pdf = document_name(launcher).lower()

    def on_doc(cmd):
        return bool(pdf) and pdf in cmd.lower()
    # Every program started: the stand-ins' own lines (a stand-in ends at
    # once, maybe before the recorder's look), then those the recorder saw
    # that no stand-in logged, by their command lines.
    commands = []
    for k, v in events:
        if k not in PROGRAMS:
            continue
        label = PROGRAMS[k]
        if viewer and k == "reader" and VIEWER.lower() in v.lower():
            label = "PDF viewer (stand-in)"
        elif k == "reader" and disc_viewer and disc_viewer.lower() in v.lower():
            label = "reader (stand-in), the disc's viewer (Viewer)"
        commands.append({"program": label, "command_line": v, "document": k == "reader" and on_doc(v),
                         "viewer": k == "reader" and bool(disc_viewer) and disc_viewer.lower() in v.lower()})
    family = {p for p in installerwindows.installer_pids(os.path.join(dirpath, "windows.txt"))}
    launched = programs_started(dirpath, launcher)
    for p in launched:
        if any(same_command(p["command_line"], c["command_line"]) for c in commands):
            continue
        # One that ended before its command line could be read: a stand-in
        # that logged it is listed already. The launcher starts it by its
        # short path, where the recorder has the long one: the file's name
        # tells them apart.
        if not p["command_line"] and any(p["image"].casefold() in c["command_line"].casefold()
                                         or program_file(c["command_line"]) == p["image"].split("\\")[-1].casefold()
                                         for c in commands):
            continue
        if p["pid"] in family:
            label = "installer" if p["parent"] not in family else "installer's own program"
            label += " (%s)" % p["image"].split("\\")[-1]
            doc = False
        else:
            label = program_label(p["image"], "", road_files)
            doc = on_doc(p["command_line"])
        commands.append({"program": label, "command_line": p["command_line"] or "(it ended before its command line "
                         "could be read)", "document": doc, "pid": p["pid"],
                         "viewer": bool(disc_viewer) and p["image"].casefold() == disc_viewer.casefold()})
    got = next((c for c in commands if c["document"]), None)
    # The window that shows the document at the road's end, and its program:
    # a viewer already open may have taken the document from the program
    # started on it, which then ended before its command line was read.
    shown = next((line.split("\t") for line in read_lines(os.path.join(dirpath, "windows.txt"), "utf-8")
                  if line.startswith("docshot\t") and len(line.split("\t")) >= 5), None)
    handed = None  # the start that handed the document over ("": not seen; None: none did)
    if got is None and shown and pdf and pdf in unescape(shown[4]).lower():
        got = next((c for c in commands if c.get("pid") == shown[3]), None)
        # Only the launcher knows the document: it opened when the launcher
        # started the program that handed it over (the last start of that
        # program's file, out of the installer's family), not when the open
        # one started. Gone before the recorder's look, that start was the
        # launcher's last act.
        image = next((p["image"] for p in launched if p["pid"] == shown[3]), "").casefold()
        by = next((p for p in reversed(launched) if image and p["image"].casefold() == image
                   and p["pid"] != shown[3] and p["pid"] not in family and not p["command_line"]), None)
        handed = by["pid"] if by else ""
    opened = got is not None
    ended = result.get("ended") == "yes"
    how = ["%s shown" % {0: "no box", 1: "1 box"}.get(len(boxes), "%d boxes" % len(boxes))]
    if "installer" in kinds:
        how.append("the installer stand-in started")
        if "installer-registered" in kinds:
            how.append("it registered the reader")
    elif result.get("installer") == "other" and started:
        how.append("the installer started (not one of the project's stand-ins)")
    elif result.get("installer") == "other" and boxes and not r["unstartable"] and r["answers"] != "cancel":
        how.append("the installer is not one of the project's stand-ins: it was not seen to start")
    ticked = [t for w in windows for t in w.get("ticks", [])]
    if ticked:
        how.append("the licence was accepted (ticked \"%s\")" % "\", \"".join(ticked))
    pressed = [p for w in windows for p in w.get("presses", [])]
    if pressed:
        how.append("its pages were pressed through (%s)" % ", ".join(pressed))
    stopped = result.get("stopped", "none")
    wait = number(result.get("wait"), INSTALLER_WAIT)
    if stopped == "installer-waits":
        how.append("the road was ended at its bound: the installer was still running %d s after its start (it "
                   "never ends, or waits for an answer the kit does not give), and was ended with the launcher; "
                   "nothing is known of the installer's end" % wait)
    elif stopped == "launcher-waits":
        how.append("the launcher was still waiting %d s after the installer had ended: it was ended"
                   % LAUNCHER_GRACE)
    how.append("the document opened in %s" % got["program"] if opened else "no document opened")
    if stopped == "none":
        how.append("the launcher ended with exit code %s" % result.get("exit", "?") if ended else
                   "the launcher did not end within %d s and was stopped" % LIMIT)
    road = {"name": os.path.basename(dirpath), "title": title, "setup": setup, "outcome": "; ".join(how),
            "seconds": float(result["seconds"]) if re.match(r"^\d+(\.\d+)?$", result.get("seconds", "")) else None,
            "document_opened": opened if (ended or opened or result.get("installer") == "standin") else None,
            "opened_in": got["program"] if got else "", "opened_in_viewer": bool(got and got["viewer"]),
            "boxes": boxes, "commands": [{"program": c["program"], "command_line": c["command_line"]}
                                         for c in commands]}
    shot = os.path.join(dirpath, "shots", "document.png")
    if os.path.isfile(shot) and os.path.getsize(shot):
        road["document_shot"] = os.path.relpath(shot, out)
        road["document_window"] = unescape(shown[4]) if shown else ""
    road["pace"] = float(result["pace"]) if re.match(r"^\d+(\.\d+)?$", result.get("pace", "")) else None
    road["licence_accepted"] = ticked
    if started or "installer" in kinds:
        tl = installerwindows.timeline(os.path.join(dirpath, "windows.txt"))
        doc_at = None
        if handed is not None and (handed in tl["cmd"] or tl["lexit"] is not None):
            doc_at = tl["cmd"].get(handed, tl["lexit"])
        elif got and got.get("pid") in tl["cmd"]:
            doc_at = tl["cmd"][got["pid"]]
        elif got and tl["lexit"] is not None:
            # A stand-in that ended before the recorder's look: the
            # launcher ends as soon as it has started it.
            doc_at = tl["lexit"]
        seen = installer_seen(windows, end, launcher, watched, tl, stopped, doc_at, installed)
        road["installer"] = seen
        road["document_when"] = document_when(seen, tl, stopped, opened, doc_at, installed, watched,
                                              result.get("ended") == "yes")
    return road, result


def clock(seconds):
    """A span as the launcher's user feels it: "3 min 20 s", "15 min", "4 s"."""
    m, s = divmod(int(round(seconds)), 60)
    return ("%d min %d s" % (m, s) if s else "%d min" % m) if m else "%d s" % s


def installer_seen(windows, end, launcher, watched, tl, stopped, doc_at, installed):
    """The installer's windows on a road, marked with the settings of the
    launcher's that match them, and the verdict, which rests on what the
    launcher saw: its looks every 5 s from its watch window's coming, and
    which of them found what it watches for; none on a road where the
    launcher does not watch the installer (watched false)."""
    version, cls, wnd1, wnd2 = watching(launcher)
    stop = tl["stop"] if tl["stop"] is not None else end
    ended = tl["ended"] is not None and stopped != "installer-waits"
    until = (end + LAUNCHER_GRACE) if ended else stop
    looks = installerwindows.looks(windows, tl["watch"], min(until, stop), version, cls, wnd1, wnd2)
    found = [t for t, f in looks if f]
    for w in windows:
        w["matches"] = installerwindows.marks(w, version, cls, wnd1, wnd2)
        w["on_screen"] = round((stop if w["gone"] is None else w["gone"]) - w["shown"], 1)
    base = {"windows": windows, "end": end, "stop": stop, "ended": ended, "watch": tl["watch"],
            "looks": [t for t, _ in looks], "found": found, "watched_by": (
                "Class=%s" % cls if installerwindows.by_class(version) else "Wnd1=%s and Wnd2=%s" % (wnd1, wnd2))}
    if not watched:
        return dict(base, follows=None, line=installerwindows.NOT_WATCHED, proposals=[], note="")
    if stopped == "installer-waits":
        return dict(base, follows=None, proposals=[], note="", line=(
            "the road was ended at its bound, %.0f s after the installer's start, while the installer still ran: "
            "the kit concludes nothing about the installer's end, nor whether the launcher follows it to its end"
            % stop))
    # The program the launcher started ran until its exit, else to the road's end.
    runs = tl["runs"] if tl["runs"] is not None else stop
    verdict = installerwindows.judge(windows, end, version, cls, wnd1, wnd2, runs)
    if tl["watch"] is None:
        # No watch window seen (the launcher ended before it made one):
        # the recorded windows alone tell.
        return dict(base, **verdict)
    early = doc_at is not None and doc_at < end - installerwindows.WITH_THE_END
    on_time = doc_at is not None and doc_at <= end + LATE
    gone_in_time = doc_at is None and stopped == "none"
    if found and not early and (on_time or gone_in_time):
        return dict(base, follows=True, line=installerwindows.FOLLOWS, proposals=[], note="")
    if found and early:
        line = ("the launcher took this installer for gone at %.1f s, and opened the document while the "
                "installer ran until %.1f s" % (doc_at, end))
    elif found:
        line = ("the launcher's looks found the installer's windows (at %s s), but it did not take the installer "
                "for gone at its end" % ", ".join("%.1f" % t for t in found[:6]))
    elif early:
        line = ("the launcher's looks (every 5 s from %.1f s) never found what it watches for: it took the "
                "installer for gone when its own process had ended, at %.1f s, while the installer ran until "
                "%.1f s" % (tl["watch"], doc_at, end))
    else:
        line = ("the launcher's looks (every 5 s from %.1f s) never found what it watches for%s" % (
            tl["watch"], ": it took the installer for gone only once the installer's process had ended"
            if doc_at is not None and on_time else ""))
    note = verdict["note"]
    if on_time and not early:
        # The launcher went by the installer's process, and the document
        # came at the installer's end: no cyclic check was needed.
        note = note.replace(installerwindows.NONE_HOLDS, installerwindows.BY_PROCESS).replace(
            installerwindows.SHARED_WAITS, "")
    return dict(base, follows=False, line=line, proposals=verdict["proposals"], note=note)


def document_when(seen, tl, stopped, opened, doc_at, installed, watched, ended):
    """When the document opened in the launcher's own time, on a road that
    started the installer: {kind: "end", "before", "cyclic", "timeout",
    "unknown" or "none", after: seconds after the installer's end, text,
    late: later than LATE s after it, reason}."""
    end = seen["end"]
    if stopped == "installer-waits":
        return {"kind": "unknown", "after": None, "late": False, "reason": "", "text":
                "unknown: the road was ended at its bound while the installer still ran"}
    if not watched:
        return {"kind": "none", "after": None, "late": False, "reason": "", "text":
                "the launcher does not wait for the installer for this user"}
    if opened and doc_at is not None:
        after = round(doc_at - end, 1)
        if after < -installerwindows.WITH_THE_END:
            return {"kind": "before", "after": after, "late": False, "reason": "", "text":
                    "before the installer's end (%s before it)" % clock(-after)}
        if after <= LATE:
            return {"kind": "end", "after": after, "late": False, "reason": "", "text":
                    "at the installer's end (%s after it)" % clock(max(after, 0))}
    if opened and doc_at is None:
        return {"kind": "end", "after": None, "late": False, "reason": "", "text": "at the installer's end"}
    if stopped != "launcher-waits":
        # The launcher ended without the document: no reader to open it.
        return {"kind": "none", "after": None, "late": False, "reason": "", "text":
                "not opened: the launcher ended at the installer's end without a reader to open it"}
    # The launcher still waited after the installer's end: by its own
    # clock the document comes at its next cyclic check when a reader is in
    # place by then, else at its time-out.
    since = seen["found"][0] if seen["found"] else (seen["watch"] or 0.0)
    from_what = "its first look that found the installer" if seen["found"] else "its watch began"
    if installed:
        at, kind, what = since + CYCLIC, "cyclic", "at a cyclic check, 3 min 20 s after %s" % from_what
    else:
        at, kind, what = since + TIME_OUT, "timeout", "at the time-out, 15 min after %s" % from_what
    if seen["found"]:
        reason = "what the launcher watches for was still there at its looks after the installer's end"
    elif any(w["matches"] for w in seen["windows"]):
        reason = "the installer's windows went between two of the launcher's looks"
    else:
        reason = "the launcher never saw the installer: none of its windows is what it watches for (%s)" % \
            seen["watched_by"]
    after = round(at - end, 1)
    return {"kind": kind, "after": after, "late": after > LATE, "reason": reason, "text":
            "%s (%s after the installer's end; the road ended before then)" % (what, clock(after))}


def collect(model, work, out):
    launcher = launcher_of(model)
    if launcher is None:
        model["roads_note"] = "Not run: no launcher with a settings file on the disc."
        return 0
    if launcher.get("bad_package"):
        model["roads_note"] = "Not run: %s, which msiexec would refuse." % launcher["bad_package"]
    version = number(setting(launcher, "Version"), 4)
    ini = launcher["settings_file"]
    roads = []
    for r in roads_of(launcher):
        title, major, viewer, spoken = r["title"], r["major"], r["viewer"], r["language"]
        dirpath = os.path.join(work, r["name"])
        if not os.path.isdir(dirpath):
            continue
        # Japanese and Chinese users are told to restart: the launcher does
        # not watch the installer for them, and ends.
        road, result = collect_road(dirpath, out, r, launcher, spoken not in (12, 13))
        roads.append(road)

        def problem(key, text):
            model["findings"].append({"severity": "problem", "file": ini, "key": key,
                                      "text": "road \"%s\": %s" % (title, text)})
        for n, box in enumerate(road["boxes"], 1):
            for part in ("caption", "text"):
                if not box[part].strip():
                    problem("Language", "box %d has an empty %s" % (n, part))
        # A road ended for an installer that waits for the user, or for a
        # launcher that does not see the installer (the warning below says
        # so), shows nothing more of the disc.
        stopped = result.get("stopped", "none")
        # A launcher whose looks found the installer's windows and that
        # still waits after the installer has ended (and its windows with
        # it) is at fault; one that never found them is not.
        explained = stopped == "installer-waits" or (
            stopped == "launcher-waits" and not road.get("installer", {}).get("found", [1]))
        if stopped == "launcher-waits" and not explained:
            problem("", "the launcher follows the installer, yet was still waiting %d s after it had ended"
                    % LAUNCHER_GRACE)
        elif result.get("ended") != "yes" and result.get("installer") == "standin" and not explained:
            problem("", "the launcher did not end within %d s" % LIMIT)
        # The roads where the disc's viewer must show the document: the
        # user declined, or the installer could not start.
        if r["due"] == "viewer":
            if not road["document_opened"]:
                problem("Viewer", "the document did not open in the disc's viewer (Viewer=%s)"
                        % setting(launcher, "Viewer"))
            elif not road["opened_in_viewer"]:
                problem("Viewer", "the document opened in %s, not in the disc's viewer (Viewer=%s)"
                        % (road["opened_in"], setting(launcher, "Viewer")))
            continue
        # Japanese and Chinese users are told to restart and run the menu
        # program: the launcher does not wait to open the document.
        restart = spoken in (12, 13) and major != version
        # An installer that ran to its end (its pages pressed through) has
        # put the reader in place: the document is due then too.
        through = "installer" in road and stopped == "none"
        if road["document_opened"] is False and not explained and (r["due"] or not restart and (
                major == version or viewer or result.get("installer") == "standin" or through)):
            problem("Viewer" if r["due"] else "PDF", "the document did not open")
        if viewer and road["boxes"]:
            problem("AnyViewer", "a box showed, though the system has a program for PDF documents")
    late = [r for r in roads if r.get("document_when", {}).get("late")]
    if late:
        w = late[0]["document_when"]
        model["findings"].append({"severity": "warning", "file": ini, "key": "", "text": (
            "road \"%s\"%s: the document opens %s, later than %d s after the installer's end: %s" % (
                late[0]["title"], " and %d more" % (len(late) - 1) if len(late) > 1 else "",
                w["text"].split(" (")[0], LATE, w["reason"]))})
    unseen = next((r for r in roads if "installer" in r and r["installer"]["follows"] is False
                   and r["installer"]["windows"]), None)
    if unseen:
        seen = unseen["installer"]
        props = seen["proposals"]
        # Where the document came at the installer's end all the same (the
        # launcher went by the installer's process), the launcher did not
        # see the installer, but followed it.
        text = ("the launcher does not follow the disc's installer by its windows (road \"%s\"), though the "
                "document opened at its end: it watches for %s; %s" if unseen.get("document_when", {}).get("kind") == "end" else
                "the launcher does not follow the disc's installer to its end (road \"%s\"): it watches for "
                "%s; %s") % (unseen["title"], seen["watched_by"], seen["line"])
        if seen["note"]:
            text += "; " + seen["note"]
        if props:
            text += "; " + "; or ".join("set %s (needs %s)" % (installerwindows.settings_text(p), p["needs"])
                                        for p in props)
        model["findings"].append({"severity": "warning", "file": ini,
                                  "key": next(iter(props[0]["settings"])) if props else "Class",
                                  "text": text})
    model["roads"] = roads
    return 0


def main(argv):
    try:
        if len(argv) == 6 and argv[1] == "plan":
            with open(argv[2], encoding="utf-8") as f:
                return plan(json.load(f), *argv[3:])
        if len(argv) == 5 and argv[1] == "collect":
            with open(argv[2], encoding="utf-8") as f:
                model = json.load(f)
            rc = collect(model, argv[3], argv[4])
            with open(argv[2], "w", encoding="utf-8") as f:
                json.dump(model, f, indent=1, ensure_ascii=False)
            return rc
    except (OSError, ValueError, KeyError) as e:
        sys.stderr.write("roads.py: %s\n" % e)
        return 2
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
