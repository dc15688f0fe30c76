"""The windows a disc's installer showed on a road, and whether the launcher
follows it: read from the recorder's file (wine/programs/winrec.c), matched
against the launcher's settings with the launcher's own rules, and, when no
setting matches, the settings that would.

The launcher looks for the installer every 5 s (a tick) with FindWindowA:
with Version 4 or 5 for any top-level window of class Class; with any other
Version for a window titled Wnd1 and one titled Wnd2 at the same tick.
FindWindowA finds hidden windows too and compares class and title as whole
texts, without regard to case. Once it has seen what it looks for (on the
screen for at least one tick), the launcher takes the installer for gone at
the first tick that no longer finds it, but for a look between two pages:
while the installer's family (the program it started, what that started,
and so on down) still runs, and always for the dialogs of Windows Installer
(a package's, or any disc's whose Class is theirs, MsiDialogCloseClass),
one look without them is not yet the end, only two ticks in a row are.
When the family ends the launcher looks at once: nothing it watches for on
the screen then, and the installer is over, seen or not, a package's or
not (gone_at with over). So it follows the installer unless what it looks
for goes more than a tick before the family's end: a wizard page that
another page follows, matched, makes the launcher go on while the
installer still runs, before the reader is in place. Where the recorder
cannot tell the family's end (a program of the family it does not follow
to its end: one the installer started from outside an installer's places,
as a reader it put in place and opened), the launcher is taken to see the
family run on, and one that never saw the installer then counts no look
without it.

The family is known only where the launcher started the installer itself:
not where the shell starts it (one that needs an administrator's rights,
on Windows Vista and later), nor on Windows NT 4.0, which has no list of
processes. There the launcher knows only the program it started, and goes
by the windows and that program's end; so do the verdict on the disc's
settings and the settings proposed (judge, runs: that program's end).
"""
import re

import launcherfacts
import msipackage

TICK = launcherfacts.TICK
# A window that goes this little before the installer's last process ends
# goes with the installer (the process ends a moment after its window); a
# page that another page follows goes at least one page's hold earlier.
WITH_THE_END = 2.5
# Classes that windows of every program carry: a launcher watching for one
# of them would take any such window for the installer. "#32770" is the
# dialog class of every message box (the launcher's own included) and of
# most installers' dialogs. "TApplication" (and "TPUtilWindow") is the
# application window of every Delphi program, Inno Setup's installers
# among them, whose own wizard is a "TWizardForm".
SHARED_CLASSES = {c.lower() for c in (
    "#32770", "#32768", "#32769", "#32771", "#32772", "IME", "MSCTFIME UI", "OleMainThreadWndClass",
    "tooltips_class32", "ComboLBox", "GDI+ Hook Window Class", "Static", "Button", "Edit", "Message",
    "TApplication", "TPUtilWindow")}
NOT_SEEN = ("the launcher does not see this installer: it opens the document only from %s on, "
            "when the reader is in place by then" % launcherfacts.clock(launcherfacts.CYCLIC))
EARLY = ("the launcher takes this installer for gone at about %.0f s, when %s goes, though the installer runs "
         "until %.1f s: it then looks for the reader before the installer has put it in place (on a PC "
         "without a reader it ends without opening the document)")
NONE_HOLDS = ("no setting holds to this installer's end: none of its windows is still on the screen for one of "
              "the launcher's 5-second looks when it ends, so the launcher cannot follow it; the user sees the "
              "document at the first cyclic check after the reader is in place, %s after the start"
              % launcherfacts.clock(launcherfacts.CYCLIC))
BY_PROCESS = ("no setting holds to this installer's end: none of its windows is still on the screen for one of "
              "the launcher's 5-second looks when it ends; the launcher took it for gone when its own process "
              "had ended, which serves only while that process lasts as long as the installation")
# Where the launcher knows the installer's family.
FAMILY_WHERE = ("which it knows only where it starts the installer itself: not where the shell starts it for an "
                "administrator's rights (Windows Vista and later), nor on Windows NT 4.0")
BY_FAMILY = ("no setting holds to this installer's end: none of its windows is still on the screen for one of "
             "the launcher's 5-second looks when it ends; where the launcher does not know the installer's "
             "family it goes by the installer's own process, which serves only while that process lasts as long "
             "as the installation")
SHARED_WAITS = ("; it waits, and opens the document only from %s on, when the reader is in place by then, "
                "or gives up after %s" % (launcherfacts.clock(launcherfacts.CYCLIC), launcherfacts.clock(launcherfacts.TIME_OUT)))
FOLLOWS = "the launcher follows this installer"
NOT_WATCHED = ("the launcher does not watch the installer for a user of this language: it tells the user to "
               "restart and run the menu program, and ends")
BY_CLASS = "Version 4 or 5"
BY_TITLES = "a Version other than 4 and 5; Version is also the reader's required major version, so 6 or more"


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), text)


def read(path):
    """The recorder's file as (windows, installer_started, end): windows a
    list of {class, title, shown, gone, visible, program, presses, ticks}
    with times in seconds from the installer's start (gone None: still
    there when the road ended; presses the texts of the buttons pressed on
    it, ticks those of the licence boxes ticked, without their "&"),
    installer_started whether a process of the
    installer's ran, end the installer's end: when its last process ended,
    else (still running, or ended by the road) the time of the last line."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = [line.rstrip("\n").split("\t") for line in f]
    except OSError:
        return [], False, 0.0
    procs, open_rows, rows = {}, {}, []
    start, end, running, ended = None, 0.0, 0, None
    for f in lines:
        if len(f) < 2 or not f[1].isdigit():
            continue
        t = int(f[1]) / 1000.0
        end = max(end, t)
        if f[0] == "proc" and len(f) >= 5:
            start = t if start is None else start
            procs[f[2]] = unescape(f[4])
            running, ended = running + 1, None
        elif f[0] == "exit" and len(f) >= 3:
            running = max(0, running - 1)
            ended = t if running == 0 else None
        elif f[0] == "press" and len(f) >= 5 and f[2] in open_rows:
            open_rows[f[2]]["presses"].append(unescape(f[4]).replace("&", ""))
        elif f[0] == "tick" and len(f) >= 5 and f[2] in open_rows:
            open_rows[f[2]]["ticks"].append(unescape(f[4]).replace("&", ""))
        elif f[0] == "show" and len(f) >= 7:
            row = {"class": unescape(f[5]), "title": unescape(f[6]), "shown": t, "gone": None,
                   "visible": f[4] == "1", "program": procs.get(f[3], ""), "presses": [], "ticks": []}
            open_rows[f[2]] = row
            rows.append(row)
        elif f[0] == "visible" and f[2] in open_rows:
            open_rows[f[2]]["visible"] = True
        elif f[0] == "gone" and f[2] in open_rows:
            open_rows.pop(f[2])["gone"] = t
    start = start or 0.0
    for row in rows:
        row["shown"] = round(row["shown"] - start, 1)
        if row["gone"] is not None:
            row["gone"] = round(row["gone"] - start, 1)
    return rows, bool(procs), round((end if ended is None else ended) - start, 1)


def installer_pids(path):
    """The process ids of the installer's processes in the recorder's file."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return [line.split("\t")[2] for line in f if line.startswith("proc\t") and len(line.split("\t")) >= 5]
    except OSError:
        return []


def same(a, b):
    return a.casefold() == b.casefold()


def spans(rows, test, end):
    """The stretches of time, merged, during which a window that passes test is there."""
    out = []
    for s, g in sorted((r["shown"], end if r["gone"] is None else r["gone"]) for r in rows if test(r)):
        if out and s <= out[-1][1]:
            out[-1][1] = max(out[-1][1], g)
        else:
            out.append([s, g])
    return out


def longest(a, b=None):
    """The longest stretch of a, or of a and b at once."""
    if b is None:
        return max((g - s for s, g in a), default=0.0)
    return max((min(g1, g2) - max(s1, s2) for s1, g1 in a for s2, g2 in b), default=0.0)


def together(a, b):
    """The stretches of a and b at once."""
    return sorted([max(s1, s2), min(g1, g2)] for s1, g1 in a for s2, g2 in b if min(g1, g2) > max(s1, s2))


def seen_until(stretches):
    """When the launcher takes the installer for gone: the end of the first
    stretch it sees (one a tick long); None when it sees none."""
    return next((g for s, g in stretches if g - s >= TICK), None)


def page_by_page(cls, package):
    """Whether the launcher holds one look without the installer even where
    the family no longer runs (but is not known over): for a package
    (package: the disc's AppPath names one), and for a disc whose Class is
    the package dialogs' (cls: the class the launcher reads, the default
    one where none is given), whatever it watches by."""
    return package or same(cls, msipackage.DIALOG_CLASS)


def watched(rows, end, version, cls, wnd1, wnd2, runs=None, package=False):
    """The stretches during which what the launcher looks for is there, a
    gap between two pages bridged where the launcher needs two looks in a
    row without them (runs: until when the installer's family ran; None:
    not known)."""
    if by_class(version):
        out = spans(rows, lambda r: same(r["class"], cls), end)
    else:
        out = together(spans(rows, lambda r: same(r["title"], wnd1), end),
                       spans(rows, lambda r: same(r["title"], wnd2), end))
    pages = page_by_page(cls, package)
    bridged = []
    for s, g in out:
        # A gap shorter than a tick holds one look at most, and a page a
        # tick long after it is there at the next.
        if (bridged and s - bridged[-1][1] < TICK and g - s >= TICK
                and (pages or (runs is not None and s <= runs))):
            bridged[-1][1] = g
        else:
            bridged.append([s, g])
    return bridged


def by_class(version):
    return version & 0xFFFF in (4, 5)


def marks(row, version, cls, wnd1, wnd2):
    """Which of the settings the launcher uses match this window."""
    if by_class(version):
        return ["Class"] if same(row["class"], cls) else []
    return [k for k, v in (("Wnd1", wnd1), ("Wnd2", wnd2)) if same(row["title"], v)]


def gone_at(rows, end, version, cls, wnd1, wnd2, runs=None, over=None, package=False):
    """When the launcher takes the installer for gone: at the end of the
    first stretch it sees of what it watches for, when that goes more than
    a tick before the family's end (over; None: not known, or not before
    the road's end), else at the family's end, or, what it watches for
    still there then, when that goes. None: not seen, and no family's end
    known."""
    stretches = watched(rows, end, version, cls, wnd1, wnd2, runs, package)
    until = seen_until(stretches)
    # The look that misses it first, a tick at most after it has gone, is
    # held while the started program runs (a package's dialogs are always
    # held): the family's end within a tick comes before a second. Once the
    # started program has ended, what its family still runs (the reader it
    # started at its last page) holds nothing.
    held = package or runs is None or until is None or runs > until
    if over is None or (until is not None and (until < over - TICK or not held)):
        return until
    return next((g for s, g in stretches if s <= over < g), over)


def follows(rows, end, version, cls, wnd1, wnd2, runs=None, over=None, package=False):
    """Whether the launcher takes the installer for gone only when it ends
    (end: the installer's end; runs, over: the family's end, when known;
    package: the disc's AppPath names a package)."""
    until = gone_at(rows, end, version, cls, wnd1, wnd2, runs, over, package)
    return until is not None and until >= end - WITH_THE_END


def at_the_end(row, end):
    """Whether the window is still on the screen when the installer ends."""
    return row["gone"] is None or row["gone"] >= end - WITH_THE_END


def propose_class(rows, end):
    """The class of the installer's window that stayed longest, when no
    other program's windows carry it; None when there is none."""
    best, best_time = None, 0.0
    for r in rows:
        if not r["visible"] or not r["class"] or r["class"].lower() in SHARED_CLASSES or not at_the_end(r, end):
            continue
        t = longest(spans(rows, lambda x, c=r["class"]: same(x["class"], c), end))
        if t > best_time:
            best, best_time = r["class"], t
    return best if best_time >= TICK else None


def propose_titles(rows, end):
    """The titles of the installer's first two windows still on the screen
    when it ends that are there together for a tick, in order of their
    titles; one title twice when only one window stays that long (a wizard
    whose title changes with each page: its last page's). None when no
    titled window does."""
    titles = []
    # Two windows shown one right after the other are seen at one look or at
    # two, and at one look in stacking order, which an installer changes when
    # it brings the older to the top again. So the pair found is given in
    # order of the titles: the same installer gets the same proposal on
    # every road (the launcher looks for both at once, in either key).
    by_title = lambda t: (t.casefold(), t)
    for r in sorted(rows, key=lambda r: (r["shown"], by_title(r["title"]))):
        if r["visible"] and r["title"] and at_the_end(r, end) and not any(same(r["title"], t) for t in titles):
            titles.append(r["title"])
    span = {t: spans(rows, lambda x, t=t: same(x["title"], t), end) for t in titles}
    for i, a in enumerate(titles):
        for b in titles[i + 1:]:
            if longest(span[a], span[b]) >= TICK:
                return tuple(sorted((a, b), key=by_title))
    for a in titles:
        if longest(span[a]) >= TICK:
            return a, a
    return None


def judge(rows, end, version, cls, wnd1, wnd2, runs=None, package=False):
    """What the report says of one road's installer: {follows, line,
    proposals: [{settings, needs}], note}: whether the disc's settings let
    the launcher follow it by its windows, as it must where it cannot
    follow the installer's family (runs: when the program it started
    ended); so the family's end is not asked. Every proposal is checked
    with the same rules the verdict is, and with the rest of the disc's
    settings (a proposal of titles leaves Class as it is)."""
    if follows(rows, end, version, cls, wnd1, wnd2, runs, package=package):
        return {"follows": True, "line": FOLLOWS, "proposals": [], "note": ""}
    line = NOT_SEEN
    until = gone_at(rows, end, version, cls, wnd1, wnd2, runs, package=package)
    if until is not None:
        went = [r for r in rows if r["gone"] == until and marks(r, version, cls, wnd1, wnd2)]
        line = EARLY % (until, "its window \"%s\"" % went[0]["title"] if went else "what it looks for", end)
    proposals = []
    c = propose_class(rows, end)
    if c and follows(rows, end, 5, c, "", "", runs, package=package):
        proposals.append(proposal({"Class": c}, BY_CLASS))
    t = propose_titles(rows, end)
    if t and follows(rows, end, 6, cls, t[0], t[1], runs, package=package):
        proposals.append(proposal({"Wnd1": t[0], "Wnd2": t[1]}, BY_TITLES))
    # The proposal the disc's own Version can use comes first.
    proposals.sort(key=lambda p: ("Class" in p["settings"]) != by_class(version))
    note = ""
    # Only an installer whose visible windows all carry classes other
    # programs' windows carry too cannot be told by its class; one whose own
    # class was up too short for a look can.
    visible = [r["class"] for r in rows if r["visible"] and r["class"]]
    shared = sorted({c for c in visible if c.lower() in SHARED_CLASSES})
    if by_class(version) and not c and shared and len(shared) == len(set(visible)):
        note = ("with Version=%d the launcher watches only for a window class, and this installer's windows "
                "carry only %s, which other programs' windows carry too (every message box is a #32770, the "
                "launcher's own included): the launcher cannot follow this installer reliably%s"
                % (version & 0xFFFF, ", ".join(shared), SHARED_WAITS))
    if not proposals and any(r["visible"] for r in rows):
        note = "; ".join(n for n in (note, NONE_HOLDS) if n)
    return {"follows": False, "line": line, "proposals": proposals, "note": note}


def ini_value(value):
    """VALUE as a settings file line must give it: the launcher reads values
    with blanks at either end cut off, and a pair of quotes around them
    taken away, so such a value goes in quotes (an NSIS wizard's title
    "Product Setup " ends in a blank)."""
    if value != value.strip() or (len(value) > 1 and value[0] == value[-1] and value[0] in "\"'"):
        return '"%s"' % value
    return value


def proposal(settings, needs):
    """settings: the values the launcher must end up with; lines: the lines
    of the settings file that give them."""
    return {"settings": settings, "lines": ["%s=%s" % (k, ini_value(v)) for k, v in settings.items()],
            "needs": needs}


def settings_text(p):
    return ", ".join(p["lines"])


def timeline(path):
    """What the recorder saw of the launcher and the road, in seconds from
    the installer's start (None: not seen): {watch: when the launcher's
    watch window came, ended: when the installer's last process ended (None:
    it was still running when the road ended), stop: the road's end, lexit:
    when the launcher (the last process of its name) ended, runs: when the
    installer's first process, the one the launcher started, ended (None:
    it ran to the road's end), over: when the installer's family ended,
    every process descended from the one the launcher started (None: not
    ended, or not known: a descendant the recorder lists among the
    launcher's programs ("cmd") has no "proc" line, so its end is not
    recorded), untracked: the files of such descendants, cmd: {pid: when
    the program of that id was first seen}}."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = [line.rstrip("\n").split("\t") for line in f]
    except OSError:
        lines = []
    start, running, ended, first = None, 0, None, None
    out = {"watch": None, "ended": None, "stop": None, "lexit": None, "runs": None, "over": None, "cmd": {}}
    procs, children, images = set(), {}, {}
    raw = {}
    for f in lines:
        if len(f) < 2 or not f[1].isdigit():
            continue
        t = int(f[1]) / 1000.0
        if f[0] == "proc" and len(f) >= 5:
            start = t if start is None else start
            first = f[2] if first is None else first
            procs.add(f[2])
            children.setdefault(f[3], set()).add(f[2])
            running, ended = running + 1, None
        elif f[0] == "exit" and len(f) >= 3:
            running = max(0, running - 1)
            ended = t if running == 0 else None
            if f[2] == first:
                raw["runs"] = t
        elif f[0] == "watch" and raw.get("watch") is None:
            raw["watch"] = t
        elif f[0] == "stop":
            raw["stop"] = t
        elif f[0] == "lexit":
            # The last of them: Wine may start the launcher through a
            # process of the same name that ends at once.
            raw["lexit"] = t
        elif f[0] == "cmd" and len(f) >= 4:
            out["cmd"].setdefault(f[2], t)
            children.setdefault(f[3], set()).add(f[2])
            images.setdefault(f[2], unescape(f[4]) if len(f) >= 5 else "")
    raw["ended"] = ended
    untracked = family_untracked(first, children, procs)
    out["untracked"] = sorted({re.split(r"[\\/]", images.get(pid, ""))[-1] or pid for pid in untracked})
    if ended is not None and not untracked:
        raw["over"] = ended
    start = start or 0.0
    for k, v in raw.items():
        out[k] = None if v is None else round(v - start, 1) + 0.0  # never "-0.0"
    out["cmd"] = {pid: round(t - start, 1) for pid, t in out["cmd"].items()}
    return out


def family_untracked(first, children, procs):
    """The descendants of the process first (by the parent ids of the
    recorder's "proc" and "cmd" lines) that have no "proc" line, so no
    "exit" line either."""
    todo, seen, out = [first], set(), []
    while todo:
        pid = todo.pop()
        for child in children.get(pid, ()):
            if child not in seen and child != pid:
                seen.add(child)
                todo.append(child)
                if child not in procs:
                    out.append(child)
    return out


def present_at(rows, t, test):
    """Whether a window that passes test is there at time t."""
    return any(test(r) and r["shown"] <= t and (r["gone"] is None or t < r["gone"]) for r in rows)


def looks(rows, watch, until, version, cls, wnd1, wnd2):
    """The launcher's looks from its watch window's coming (every 5 s) up to
    until, each (time, found): whether the look found what the launcher
    watches for."""
    if watch is None:
        return []
    if by_class(version):
        test = lambda r: same(r["class"], cls)  # noqa: E731
        found = lambda t: present_at(rows, t, test)  # noqa: E731
    else:
        found = lambda t: (present_at(rows, t, lambda r: same(r["title"], wnd1)) and  # noqa: E731
                           present_at(rows, t, lambda r: same(r["title"], wnd2)))
    out, k = [], 1
    while watch + k * TICK <= until and k <= 200:
        t = round(watch + k * TICK, 1)
        out.append((t, found(t)))
        k += 1
    return out
