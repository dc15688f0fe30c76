"""The roads read back (roads.py collect): what each run of the disc's
launcher showed and started, from the files scripts/kit/roads.sh left, into
the report's model, with the problems and warnings they show.

Every box is answered OK, and the default button of each of the installer's
pages is pressed once the page has been up the pace (KIT_PACE seconds,
try-disc.sh --pace), a licence's accepting box ticked first where the button
waits for it. The windows the installer showed are matched against the
launcher's settings (installerwindows.py), and read in the launcher's own
time: its looks every 5 s from its watch window, and when the document
opened against the installer's end.
"""
import os
import re

import installerwindows
import launcherfacts
from launcherfacts import clock
from launchersettings import (disc_path, document_name, installs_package, launcher_of, number, required_version,
                              setting, told_to_restart, watching)
from roadplan import INSTALLER_WAIT, LAUNCHER_GRACE, LIMIT, READER_DIR, VIEWER, roads_of

# The launcher's own times: its looks every tick from its watch window's
# creation; the first cyclic check and the time-out after that, or after
# its first look that found the installer.
CYCLIC = launcherfacts.CYCLIC
TIME_OUT = launcherfacts.TIME_OUT
# A document later than this after the installer's end is late.
LATE = 30.0
BUTTONS = {"1": "OK", "2": "Cancel", "3": "Abort", "4": "Retry", "5": "Ignore", "6": "Yes", "7": "No"}
PROGRAMS = {"installer": "installer (stand-in)", "reader": "reader", "menu": "menu program", "planted": "planted"}


def unescape(field):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "r": "", "t": "\t"}.get(m.group(1), m.group(1)), field)


def read_lines(path, encoding):
    try:
        with open(path, encoding=encoding, errors="replace") as f:
            return [line.rstrip("\r\n") for line in f]
    except OSError:
        return []


def recorded_rows(dirpath):
    """The recorder's "cmd" lines: [{pid, parent, image, command_line}]."""
    rows = []
    for line in read_lines(os.path.join(dirpath, "windows.txt"), "utf-8"):
        f = line.split("\t")
        if f[0] == "cmd" and len(f) >= 6:
            rows.append({"pid": f[2], "parent": f[3], "image": unescape(f[4]), "command_line": unescape(f[5])})
    return rows


def launchers_roots(rows, launcher):
    """Where the launcher's programs begin in the recorder's rows: (mine: the
    ids taken for the launcher's, out: the programs already taken, seen: the
    (id, command line) pairs listed, rest: the rows still to search)."""
    # The launcher is the first process of its name (Wine may start it
    # through its start.exe, which the recorder then lists first): only
    # what it started, and so on down, are the launcher's programs.
    exe = launcher["path"].split("\\")[-1].lower()
    top = next((r for r in rows if r["image"].split("\\")[-1].lower() == exe), None)
    if top is not None:
        # One look may list a program the launcher started before the
        # launcher itself, when both are new to it.
        return {top["pid"]}, [], set(), [r for r in rows if r is not top]
    # A launcher that started a program without waiting for it and ended
    # before the recorder's first look: the recorder took the programs of
    # the disc whose parent had already ended for its own.
    pids = {r["pid"] for r in rows}
    out = [r for r in rows if r["parent"] not in pids and r["image"].lower().startswith("d:\\")]
    if not out:
        return None
    return ({r["pid"] for r in out}, out, {(r["pid"], r["command_line"]) for r in out},
            rows[rows.index(out[0]) + 1:])


def descendants(rest, mine):
    """The indexes in rest of the programs descended from the ids in mine
    (which grows with them)."""
    found, more = set(), True
    while more:  # until no program of theirs is left: a child may be listed before its parent
        more = False
        for i, r in enumerate(rest):
            if i in found or r["parent"] not in mine:
                continue
            found.add(i)
            mine.add(r["pid"])
            more = True
    return found


def programs_started(dirpath, launcher):
    """Every program the launcher started on a road, and what those started,
    as the recorder read them: [{pid, parent, image, command_line}], the
    launcher itself left out."""
    roots = launchers_roots(recorded_rows(dirpath), launcher)
    if roots is None:
        return []
    mine, out, seen, rest = roots
    for i in sorted(descendants(rest, mine)):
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


def seconds_field(result, key):
    """A number of seconds from the road's result file, else None."""
    return float(result[key]) if re.match(r"^\d+(\.\d+)?$", result.get(key, "")) else None


def read_result(dirpath):
    return dict(line.split("=", 1) for line in read_lines(os.path.join(dirpath, "result"), "utf-8") if "=" in line)


def road_setup(r):
    """What the road set up before the launcher started, in the report's words."""
    language, major, viewer = r["language"], r["major"], r["viewer"]
    setup = ["Language %d%s in the locale %s" % (language, " (the user's language)" if language == 0 else "",
                                                r["locale"]),
             "No reader registered" if major is None else
             "Reader stand-in %d.0 registered at %s" % (major, READER_DIR % major)]
    if viewer is not None:
        setup.append("AnyViewer=1; the program for PDF documents: %s" %
                     ("a stand-in at %s" % VIEWER if viewer else "none"))
    if r["unstartable"]:
        setup.append("The installer %s taken off the disc: it cannot be started" % r["unstartable"])
    setup.append("The first box answered Cancel" if r["answers"] == "cancel" else "Every box answered OK")
    return setup


def read_boxes(dirpath, out):
    """The launcher's boxes as the box driver noted and answered them."""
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
    return boxes


def read_events(dirpath):
    """The stand-ins' log as (kind, text) pairs."""
    # The stand-ins log "<kind>|<text>" as ANSI bytes: read as Latin-1, kept byte for byte.
    return [e.split("|", 1) for e in read_lines(os.path.join(dirpath, "events.log"), "latin-1") if "|" in e]


def standin_commands(events, viewer, disc_viewer, on_doc):
    """The programs the stand-ins logged (a stand-in ends at once, maybe
    before the recorder's look)."""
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
    return commands


def logged_already(p, commands):
    """Whether a program the recorder saw is one of the commands listed."""
    if any(same_command(p["command_line"], c["command_line"]) for c in commands):
        return True
    # One that ended before its command line could be read: a stand-in
    # that logged it is listed already. The launcher starts it by its short
    # path, where the recorder has the long one: the file's name tells them
    # apart.
    return not p["command_line"] and any(p["image"].casefold() in c["command_line"].casefold()
                                         or program_file(c["command_line"]) == p["image"].split("\\")[-1].casefold()
                                         for c in commands)


def recorded_commands(launched, commands, family, road_files, on_doc):
    """The programs the recorder saw that are not listed yet (a stand-in
    logged them, or one seen before), by their command lines."""
    disc_viewer = road_files["viewer"]
    out = []
    for p in launched:
        if logged_already(p, commands + out):
            continue
        if p["pid"] in family:
            label = "installer" if p["parent"] not in family else "installer's own program"
            label += " (%s)" % p["image"].split("\\")[-1]
            doc = False
        else:
            label = program_label(p["image"], "", road_files)
            doc = on_doc(p["command_line"])
        out.append({"program": label, "command_line": p["command_line"] or "(it ended before its command line "
                    "could be read)", "document": doc, "pid": p["pid"],
                    "viewer": bool(disc_viewer) and p["image"].casefold() == disc_viewer.casefold()})
    return out


def document_window(dirpath):
    """The recorder's "docshot" line split, else None."""
    return next((line.split("\t") for line in read_lines(os.path.join(dirpath, "windows.txt"), "utf-8")
                 if line.startswith("docshot\t") and len(line.split("\t")) >= 5), None)


def document_program(commands, launched, family, shown, pdf):
    """Which of the commands got the document, and which start of the
    launcher's handed it over ("": not seen; None: none did)."""
    got = next((c for c in commands if c["document"]), None)
    # The window that shows the document at the road's end, and its program:
    # a viewer already open may have taken the document from the program
    # started on it, which then ended before its command line was read.
    if got is not None or not (shown and pdf and pdf in unescape(shown[4]).lower()):
        return got, None
    got = next((c for c in commands if c.get("pid") == shown[3]), None)
    # Only the launcher knows the document: it opened when the launcher
    # started the program that handed it over (the last start of that
    # program's file, out of the installer's family), not when the open one
    # started. Gone before the recorder's look, that start was the
    # launcher's last act.
    image = next((p["image"] for p in launched if p["pid"] == shown[3]), "").casefold()
    by = next((p for p in reversed(launched) if image and p["image"].casefold() == image
               and p["pid"] != shown[3] and p["pid"] not in family and not p["command_line"]), None)
    return got, by["pid"] if by else ""


def road_outcome(r, result, boxes, kinds, started, windows, got):
    """What happened on the road, in the report's words: (parts, the
    licence boxes ticked)."""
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
    how.append("the document opened in %s" % got["program"] if got is not None else "no document opened")
    if stopped == "none":
        how.append("the launcher ended with exit code %s" % result.get("exit", "?") if result.get("ended") == "yes"
                   else "the launcher did not end within %d s and was stopped" % LIMIT)
    return how, ticked


def document_time(tl, handed, got):
    """When the document opened, in seconds from the installer's start
    (None: not known)."""
    if handed is not None and (handed in tl["cmd"] or tl["lexit"] is not None):
        return tl["cmd"].get(handed, tl["lexit"])
    if got and got.get("pid") in tl["cmd"]:
        return tl["cmd"][got["pid"]]
    if got and tl["lexit"] is not None:
        # A stand-in that ended before the recorder's look: the launcher
        # ends as soon as it has started it.
        return tl["lexit"]
    return None


def collect_road(dirpath, out, r, launcher, watched):
    """One road read back: (the road in the report's model, its result file)."""
    result = read_result(dirpath)
    boxes = read_boxes(dirpath, out)
    events = read_events(dirpath)
    rec = os.path.join(dirpath, "windows.txt")
    windows, started, end = installerwindows.read(rec)
    kinds = [k for k, _ in events]
    installed = "installer" in kinds or started
    road_files = {"viewer": disc_path(launcher, setting(launcher, "Viewer")), "installed": installed}
    pdf = document_name(launcher).lower()

    def on_doc(cmd):
        return bool(pdf) and pdf in cmd.lower()
    # Every program started: the stand-ins' own lines, then those the
    # recorder saw.
    commands = standin_commands(events, r["viewer"], road_files["viewer"], on_doc)
    family = set(installerwindows.installer_pids(rec))
    launched = programs_started(dirpath, launcher)
    commands += recorded_commands(launched, commands, family, road_files, on_doc)
    shown = document_window(dirpath)
    got, handed = document_program(commands, launched, family, shown, pdf)
    opened = got is not None
    ended = result.get("ended") == "yes"
    how, ticked = road_outcome(r, result, boxes, kinds, started, windows, got)
    road = {"name": os.path.basename(dirpath), "title": r["title"], "setup": road_setup(r),
            "outcome": "; ".join(how), "seconds": seconds_field(result, "seconds"),
            "document_opened": opened if (ended or opened or result.get("installer") == "standin") else None,
            "opened_in": got["program"] if got else "", "opened_in_viewer": bool(got and got["viewer"]),
            "boxes": boxes, "commands": [{"program": c["program"], "command_line": c["command_line"]}
                                         for c in commands]}
    shot = os.path.join(dirpath, "shots", "document.png")
    if os.path.isfile(shot) and os.path.getsize(shot):
        road["document_shot"] = os.path.relpath(shot, out)
        road["document_window"] = unescape(shown[4]) if shown else ""
    road["pace"] = seconds_field(result, "pace")
    road["licence_accepted"] = ticked
    if started or "installer" in kinds:
        stopped = result.get("stopped", "none")
        tl = installerwindows.timeline(rec)
        doc_at = document_time(tl, handed, got)
        seen = installer_seen(windows, end, launcher, watched, tl, stopped, doc_at, installed)
        road["installer"] = seen
        road["document_when"] = document_when(seen, tl, stopped, opened, doc_at, installed, watched, ended)
    return road, result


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
    # The verdict on the settings: the launcher's rules where it knows only
    # the program it started (that program ran until its exit, else to the
    # road's end).
    package = installs_package(launcher)
    runs = tl["runs"] if tl["runs"] is not None else stop
    verdict = installerwindows.judge(windows, end, version, cls, wnd1, wnd2, runs, package)
    # Where it knows the installer's family, as here, it takes the
    # installer for gone at the family's end when nothing it watches for is
    # on the screen then (the family's end not known: it runs on).
    over = tl["over"]
    base["at_family_end"] = over is not None and installerwindows.gone_at(
        windows, end, version, cls, wnd1, wnd2, over, over, package) == over
    # The programs of the family whose end the recorder does not see (the
    # reader the installer put in place and opened): while they run the
    # family runs, and a launcher that never saw the installer waits.
    base["family_runs_on"] = tl["untracked"]
    if tl["watch"] is None:
        # No watch window seen (the launcher ended before it made one):
        # the recorded windows alone tell.
        return dict(base, **verdict)
    early = doc_at is not None and doc_at < end - installerwindows.WITH_THE_END
    on_time = doc_at is not None and doc_at <= end + LATE
    gone_in_time = doc_at is None and stopped == "none"
    # Found at its looks and gone with the installer's end, or the settings
    # serve and the family's end is known: a launcher that then still waits
    # is at fault, not they.
    if not early and ((found and (on_time or gone_in_time)) or (over is not None and verdict["follows"])):
        return dict(base, follows=True, line=installerwindows.FOLLOWS, proposals=[], note="")
    note = verdict["note"]
    if on_time and not early:
        # The launcher went by the installer's processes, and the document
        # came at the installer's end: no cyclic check was needed.
        note = note.replace(installerwindows.NONE_HOLDS, installerwindows.BY_FAMILY if base["at_family_end"]
                            else installerwindows.BY_PROCESS).replace(installerwindows.SHARED_WAITS, "")
    return dict(base, follows=False, line=missed_line(found, early, on_time, doc_at, end, tl["watch"],
                                                      base["at_family_end"]),
                proposals=verdict["proposals"], note=note)


def missed_line(found, early, on_time, doc_at, end, watch, at_family_end=False):
    """Why a watched road's launcher did not follow the installer by its
    windows."""
    if found and early:
        return ("the launcher took this installer for gone at %.1f s, and opened the document while the "
                "installer ran until %.1f s" % (doc_at, end))
    if found:
        return ("the launcher's looks found the installer's windows (at %s s), but it did not take the installer "
                "for gone at its end" % ", ".join("%.1f" % t for t in found[:6]))
    if early:
        return ("the launcher's looks (every 5 s from %.1f s) never found what it watches for: it took the "
                "installer for gone when the processes it follows had ended, at %.1f s, while the installer ran "
                "until %.1f s" % (watch, doc_at, end))
    if doc_at is not None and on_time and at_family_end:
        return ("the launcher's looks (every 5 s from %.1f s) never found what it watches for: it took the "
                "installer for gone at the end of its family (the program it started, and every program started "
                "from it in turn), %s" % (watch, installerwindows.FAMILY_WHERE))
    return ("the launcher's looks (every 5 s from %.1f s) never found what it watches for%s" % (
        watch, ": it took the installer for gone only once the processes it follows had ended"
        if doc_at is not None and on_time else ""))


def when(kind, text, after=None, late=False, reason=""):
    return {"kind": kind, "after": after, "late": late, "reason": reason, "text": text}


def document_when(seen, tl, stopped, opened, doc_at, installed, watched, ended):
    """When the document opened in the launcher's own time, on a road that
    started the installer: {kind: "end", "before", "cyclic", "timeout",
    "unknown" or "none", after: seconds after the installer's end, text,
    late: later than LATE s after it, reason}."""
    end = seen["end"]
    if stopped == "installer-waits":
        return when("unknown", "unknown: the road was ended at its bound while the installer still ran")
    if not watched:
        return when("none", "the launcher does not wait for the installer for this user")
    if opened and doc_at is not None:
        after = round(doc_at - end, 1)
        if after < -installerwindows.WITH_THE_END:
            return when("before", "before the installer's end (%s before it)" % clock(-after), after)
        if after <= LATE:
            return when("end", "at the installer's end (%s after it)" % clock(max(after, 0)), after)
    if opened and doc_at is None:
        return when("end", "at the installer's end")
    if stopped != "launcher-waits":
        # The launcher ended without the document: no reader to open it.
        return when("none", "not opened: the launcher ended at the installer's end without a reader to open it")
    return waited_on(seen, end, installed)


def waited_on(seen, end, installed):
    """The launcher still waited after the installer's end: by its own clock
    the document comes at its next cyclic check when a reader is in place
    by then, else at its time-out."""
    since = seen["found"][0] if seen["found"] else (seen["watch"] or 0.0)
    from_what = "its first look that found the installer" if seen["found"] else "its watch began"
    if installed:
        at, kind, what = since + CYCLIC, "cyclic", "at a cyclic check, %s after %s" % (clock(CYCLIC), from_what)
    else:
        at, kind, what = since + TIME_OUT, "timeout", "at the time-out, %s after %s" % (clock(TIME_OUT), from_what)
    if seen.get("at_family_end"):
        reason = ("the installer's family had ended with none of its windows on the screen, yet the launcher "
                  "did not take the installer for gone then")
    elif seen["found"]:
        reason = "what the launcher watches for was still there at its looks after the installer's end"
    elif any(w["matches"] for w in seen["windows"]):
        reason = "the installer's windows went between two of the launcher's looks"
    else:
        reason = "the launcher never saw the installer: none of its windows is what it watches for (%s)" % \
            seen["watched_by"]
        if seen.get("family_runs_on"):
            reason += ("; and what the installer started, %s, keeps the installer's family from ending while it "
                       "runs" % ", ".join(seen["family_runs_on"]))
    after = round(at - end, 1)
    return when(kind, "%s (%s after the installer's end; the road ended before then)" % (what, clock(after)),
                after, after > LATE, reason)


def road_problems(model, launcher, r, road, result):
    """The problems one road shows, added to the model's findings."""
    ini, title = launcher["settings_file"], r["title"]
    version = required_version(launcher)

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
    # A launcher whose looks found the installer's windows and that still
    # waits after the installer has ended (and its windows with it) is at
    # fault; one that never found them is not.
    # So is one that still waits once the installer's family has ended with
    # nothing it watches for on the screen.
    seen = road.get("installer", {})
    explained = stopped == "installer-waits" or (
        stopped == "launcher-waits" and not seen.get("found", [1]) and not seen.get("at_family_end"))
    if stopped == "launcher-waits" and not explained:
        problem("", ("the installer's family ended with nothing the launcher watches for on the screen, yet the "
                     "launcher was still waiting %d s after" if seen.get("at_family_end") and not seen.get("found")
                     else "the launcher follows the installer, yet was still waiting %d s after it had ended")
                % LAUNCHER_GRACE)
    elif result.get("ended") != "yes" and result.get("installer") == "standin" and not explained:
        problem("", "the launcher did not end within %d s" % LIMIT)
    # The roads where the disc's viewer must show the document: the user
    # declined, or the installer could not start.
    if r["due"] == "viewer":
        if not road["document_opened"]:
            problem("Viewer", "the document did not open in the disc's viewer (Viewer=%s)"
                    % setting(launcher, "Viewer"))
        elif not road["opened_in_viewer"]:
            problem("Viewer", "the document opened in %s, not in the disc's viewer (Viewer=%s)"
                    % (road["opened_in"], setting(launcher, "Viewer")))
        return
    # Japanese and Chinese users are told to restart and run the menu
    # program: the launcher does not wait to open the document.
    restart = told_to_restart(r["language"]) and r["major"] != version
    # An installer that ran to its end (its pages pressed through) has put
    # the reader in place: the document is due then too.
    through = "installer" in road and stopped == "none"
    if road["document_opened"] is False and not explained and (r["due"] or not restart and (
            r["major"] == version or r["viewer"] or result.get("installer") == "standin" or through)):
        problem("Viewer" if r["due"] else "PDF", "the document did not open")
    if r["viewer"] and road["boxes"]:
        problem("AnyViewer", "a box showed, though the system has a program for PDF documents")


def late_warning(roads):
    """The warning for the roads whose document opens late, else None."""
    late = [r for r in roads if r.get("document_when", {}).get("late")]
    if not late:
        return None
    w = late[0]["document_when"]
    return {"severity": "warning", "key": "", "text": (
        "road \"%s\"%s: the document opens %s, later than %d s after the installer's end: %s" % (
            late[0]["title"], " and %d more" % (len(late) - 1) if len(late) > 1 else "",
            w["text"].split(" (")[0], LATE, w["reason"]))}


def unseen_warning(roads):
    """The warning for the first road whose launcher did not follow the
    installer by its windows, with the settings that would, else None."""
    unseen = next((r for r in roads if "installer" in r and r["installer"]["follows"] is False
                   and r["installer"]["windows"]), None)
    if not unseen:
        return None
    seen = unseen["installer"]
    props = seen["proposals"]
    # Where the document came at the installer's end all the same (the
    # launcher went by the installer's process), the launcher did not see
    # the installer, but followed it.
    text = ("the launcher does not follow the disc's installer by its windows (road \"%s\"), though the "
            "document opened at its end: it watches for %s; %s" if unseen.get("document_when", {}).get("kind") == "end" else
            "the launcher does not follow the disc's installer to its end (road \"%s\"): it watches for "
            "%s; %s") % (unseen["title"], seen["watched_by"], seen["line"])
    if seen["note"]:
        text += "; " + seen["note"]
    # The report gives each proposal in the words of the command that made
    # the disc (report.py).
    return {"severity": "warning", "key": next(iter(props[0]["settings"])) if props else "Class", "text": text,
            "proposals": props}


def collect(model, work, out):
    """Adds the roads run in WORK, and their problems, to the model;
    screenshots are given relative to OUT, the report's folder."""
    launcher = launcher_of(model)
    if launcher is None:
        model["roads_note"] = "Not run: no launcher with a settings file on the disc."
        return 0
    if launcher.get("bad_package"):
        model["roads_note"] = "Not run: %s, which msiexec would refuse." % launcher["bad_package"]
    roads = []
    for r in roads_of(launcher):
        dirpath = os.path.join(work, r["name"])
        if not os.path.isdir(dirpath):
            continue
        # Japanese and Chinese users are told to restart: the launcher does
        # not watch the installer for them, and ends.
        road, result = collect_road(dirpath, out, r, launcher, not told_to_restart(r["language"]))
        roads.append(road)
        road_problems(model, launcher, r, road, result)
    for warning in (late_warning(roads), unseen_warning(roads)):
        if warning:
            model["findings"].append(dict(warning, file=launcher["settings_file"]))
    model["roads"] = roads
    return 0
