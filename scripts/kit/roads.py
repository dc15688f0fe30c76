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
page has been up PAGE_HOLD_MS. The installer runs for INSTALLER_WAIT seconds
at most, and the launcher for LAUNCHER_GRACE seconds after the installer
has ended; the windows the installer showed are matched against the
launcher's settings (installerwindows.py).

Exit codes: 0 done; 2 could not run (no launcher with settings, bad files).
"""
import json
import os
import re
import shlex
import sys

import installerwindows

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
# its next 5-second look, then opens the document.
INSTALLER_WAIT = 60
LAUNCHER_GRACE = 10
# How long each page of the installer is up before its default button is
# pressed: longer than the launcher's 5-second look, so that the launcher
# sees every page, as it would a user's.
PAGE_HOLD_MS = 5500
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


def roads_of(launcher):
    """Every road of the disc: (name, title, major, locale, viewer, language),
    viewer None (the prefix as Wine makes it), False (no program for PDF
    documents) or True (the stand-in viewer); language the one the boxes
    speak."""
    version = number(setting(launcher, "Version"), 4)
    language = number(setting(launcher, "Language"), 1)
    any_viewer = number(setting(launcher, "AnyViewer"), 0) != 0
    base = [(n, t, m, None if not any_viewer else False) for n, t, m in road_names(version)]
    if any_viewer:
        base.insert(1, ("viewer", "No reader installed, a program for PDF documents on the system", None, True))
    if language != 0:
        return [(n, t, m, LOCALES.get(language, WESTERN), v, language) for n, t, m, v in base]
    return [("%s-%s" % (n, u), "%s: %s" % (t, who), m, loc, v, lang)
            for n, t, m, v in base for u, loc, who, lang in USERS]


def plan(model, disc, work, tools):
    launcher = launcher_of(model)
    if launcher is None:
        sys.stderr.write("roads.py: no launcher with a settings file on the disc: no road to run\n")
        return 2
    version = number(setting(launcher, "Version"), 4)
    language = number(setting(launcher, "Language"), 1)
    installer = on_disc(disc, setting(launcher, "AppPath"))
    register = standin_register(installer) if installer else None
    lines = {
        "DISC": disc, "LAUNCHER": launcher["path"].replace("/", "\\"), "LOCALE": LOCALES.get(language, WESTERN),
        "WORK": work, "TOOLS": tools, "INSTALLER_STANDIN": "yes" if register is not None else "no",
        "INSTALLER_EXE": re.split(r"[\\/]", setting(launcher, "AppPath"))[-1] or "-",
        "INSTALLER_WAIT": str(INSTALLER_WAIT), "LAUNCHER_GRACE": str(LAUNCHER_GRACE),
        "PAGE_HOLD_MS": str(PAGE_HOLD_MS),
        "LIMIT": str(LIMIT), "MACHINE": launcher.get("machine", ""),
        "REG_SOFTWARE": "HKEY_LOCAL_MACHINE\\SOFTWARE" + ("\\Wow6432Node" if launcher.get("machine") == "i386" else ""),
    }
    out = ["%s=%s" % (k, shlex.quote(v)) for k, v in lines.items()]
    roads = roads_of(launcher)
    # The roads run side by side: those that start the installer take
    # longest (its pages, the launcher's looks), so they start first.
    run_order = sorted(roads, key=lambda r: r[2] == version or r[4] is True)
    out.append("ROADS=(%s)" % " ".join(r[0] for r in run_order))
    for name, _, major, locale, viewer, _ in roads:
        reader = "" if major is None else "%s=%s/reader-%d.exe" % (READER_DIR % major, tools, major)
        put = "%s=%s/reader-%d.exe" % (register, tools, version) if register else ""
        pdf = {None: "", False: "-", True: "%s=%s/reader-%d.exe" % (VIEWER, tools, version)}[viewer]
        out += ["READER_%s=%s" % (name.replace("-", "_"), shlex.quote(reader)),
                "PUT_%s=%s" % (name.replace("-", "_"), shlex.quote(put)),
                "LOCALE_%s=%s" % (name.replace("-", "_"), shlex.quote(locale)),
                "VIEWER_%s=%s" % (name.replace("-", "_"), shlex.quote(pdf))]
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


def collect_road(dirpath, out, title, major, launcher, language, locale, viewer, watched):
    result = dict(line.split("=", 1) for line in read_lines(os.path.join(dirpath, "result"), "utf-8") if "=" in line)
    setup = ["Language %d%s in the locale %s" % (language, " (the user's language)" if language == 0 else "",
                                                locale),
             "No reader registered" if major is None else
             "Reader stand-in %d.0 registered at %s" % (major, READER_DIR % major)]
    if viewer is not None:
        setup.append("AnyViewer=1; the program for PDF documents: %s" %
                     ("a stand-in at %s" % VIEWER if viewer else "none"))
    setup.append("Every box answered OK")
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
                      "answer": f[6].upper() if f[6] == "ok" else f[6],
                      "screenshot": os.path.relpath(shot, out) if os.path.isfile(shot) and os.path.getsize(shot) else ""})
    # The stand-ins log "<kind>|<text>" as ANSI bytes: read as Latin-1, kept byte for byte.
    events = [e.split("|", 1) for e in read_lines(os.path.join(dirpath, "events.log"), "latin-1") if "|" in e]
    commands = [{"program": "PDF viewer (stand-in)" if viewer and k == "reader" and VIEWER.lower() in v.lower()
                 else PROGRAMS[k], "command_line": v} for k, v in events if k in PROGRAMS]
    pdf = setting(launcher, "PDF").lower().replace("/", "\\").split("\\")[-1]
    opened = any(k == "reader" and pdf and pdf in v.lower() for k, v in events)
    kinds = [k for k, _ in events]
    ended = result.get("ended") == "yes"
    windows, started, end = installerwindows.read(os.path.join(dirpath, "windows.txt"))
    how = ["%s shown" % {0: "no box", 1: "1 box"}.get(len(boxes), "%d boxes" % len(boxes))]
    if "installer" in kinds:
        how.append("the installer stand-in started")
        if "installer-registered" in kinds:
            how.append("it registered the reader")
    elif result.get("installer") == "other" and started:
        how.append("the installer started (not one of the project's stand-ins)")
    elif result.get("installer") == "other" and boxes:
        how.append("the installer is not one of the project's stand-ins: it was not seen to start")
    pressed = [p for w in windows for p in w.get("presses", [])]
    if pressed:
        how.append("its pages were pressed through (%s)" % ", ".join(pressed))
    stopped = result.get("stopped", "none")
    if stopped == "installer-waits":
        how.append("the installer was still running %d s after its start (it never ends, or waits for an "
                   "answer the kit does not give): it was ended, and the launcher with it" % INSTALLER_WAIT)
    elif stopped == "launcher-waits":
        how.append("the launcher was still waiting %d s after the installer had ended: it was ended"
                   % LAUNCHER_GRACE)
    how.append("the document opened" if opened else "no document opened")
    if stopped == "none":
        how.append("the launcher ended with exit code %s" % result.get("exit", "?") if ended else
                   "the launcher did not end within %d s and was stopped" % LIMIT)
    road = {"name": os.path.basename(dirpath), "title": title, "setup": setup, "outcome": "; ".join(how),
            "seconds": float(result["seconds"]) if re.match(r"^\d+(\.\d+)?$", result.get("seconds", "")) else None,
            "document_opened": opened if (ended or opened or result.get("installer") == "standin") else None,
            "boxes": boxes, "commands": commands}
    if started or "installer" in kinds:
        road["installer"] = installer_seen(windows, end, launcher, watched)
    return road, result


def installer_seen(windows, end, launcher, watched):
    """The installer's windows on a road, marked with the settings of the
    launcher's that match them, and the verdict; none on a road where the
    launcher does not watch the installer (watched false)."""
    version = number(setting(launcher, "Version"), 4)
    cls, wnd1, wnd2 = (setting(launcher, k) for k in ("Class", "Wnd1", "Wnd2"))
    verdict = installerwindows.judge(windows, end, version, cls, wnd1, wnd2) if watched else \
        {"follows": None, "line": installerwindows.NOT_WATCHED, "proposals": [], "note": ""}
    for w in windows:
        w["matches"] = installerwindows.marks(w, version, cls, wnd1, wnd2)
    verdict.update(windows=windows, end=end, watched_by=(
        "Class=%s" % cls if installerwindows.by_class(version) else "Wnd1=%s and Wnd2=%s" % (wnd1, wnd2)))
    return verdict


def collect(model, work, out):
    launcher = launcher_of(model)
    if launcher is None:
        model["roads_note"] = "Not run: no launcher with a settings file on the disc."
        return 0
    version = number(setting(launcher, "Version"), 4)
    language = number(setting(launcher, "Language"), 1)
    ini = launcher["settings_file"]
    roads = []
    for name, title, major, locale, viewer, spoken in roads_of(launcher):
        dirpath = os.path.join(work, name)
        if not os.path.isdir(dirpath):
            continue
        # Japanese and Chinese users are told to restart: the launcher does
        # not watch the installer for them, and ends.
        road, result = collect_road(dirpath, out, title, major, launcher, language, locale, viewer,
                                    spoken not in (12, 13))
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
        explained = stopped == "installer-waits" or (
            stopped == "launcher-waits" and not road.get("installer", {}).get("follows", True))
        if stopped == "launcher-waits" and not explained:
            problem("", "the launcher follows the installer, yet was still waiting %d s after it had ended"
                    % LAUNCHER_GRACE)
        elif result.get("ended") != "yes" and result.get("installer") == "standin" and not explained:
            problem("", "the launcher did not end within %d s" % LIMIT)
        # Japanese and Chinese users are told to restart and run the menu
        # program: the launcher does not wait to open the document.
        restart = spoken in (12, 13) and major != version
        # An installer that ran to its end (its pages pressed through) has
        # put the reader in place: the document is due then too.
        through = "installer" in road and stopped == "none"
        if road["document_opened"] is False and not restart and not explained and (
                major == version or viewer or result.get("installer") == "standin" or through):
            problem("PDF", "the document did not open")
        if viewer and road["boxes"]:
            problem("AnyViewer", "a box showed, though the system has a program for PDF documents")
    unseen = next((r for r in roads if "installer" in r and r["installer"]["follows"] is False
                   and r["installer"]["windows"]), None)
    if unseen:
        seen = unseen["installer"]
        props = seen["proposals"]
        text = "the launcher does not follow the disc's installer to its end (road \"%s\"): it watches for " \
               "%s; %s" % (unseen["title"], seen["watched_by"], seen["line"])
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
