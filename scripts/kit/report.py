#!/usr/bin/python3
"""Writes the report of scripts/try-disc.sh from its model: one HTML page and
its Markdown twin for terminals, the problems first, then what each launcher
reads and builds, then each road the disc was run on.

  report.py MODEL.json HTML-OUT MD-OUT

The model (JSON, written by disccheck.py and extended by later stages):

  disc        {name, source, kind, tree}: what was checked and how it was read
  drive       the drive letter the disc is taken to be ("D:")
  findings    [{severity: "problem"|"warning", file, key, text}]
  launchers   [{path, machine, settings_file, code_page,
                settings: [{section, key, value, source, note}],
                paths: [{what, text, length, limit}]}]
  roads       [{name, title, seconds (the road's wall time), setup: [text],
                outcome, document_opened (true, false
                or null when unknown), opened_in (the program that got
                the document), document_shot (the window that shows it at
                the road's end, a path relative to the report) and
                document_window (its title), boxes: [{caption, text, icon,
                buttons: [text], answer, screenshot (path relative to the
                report)}], commands: [{program, command_line}],
                installer (when the road started one): {windows: [{class,
                title, shown, gone (null: still there at the end), visible,
                program, presses: [the texts of the buttons pressed on
                it], matches: [setting]}], end (the installer's),
                watched_by, follows
                (null: the launcher does not watch it on this road),
                line, note, proposals: [{settings: {key: value}, lines:
                [settings file line], needs}]}}]
  roads_note  why there are no roads, when there are none

Exit codes: 0 written, no problem; 1 written, with problems; 2 could not run.
"""
import html
import json
import sys


def finding_text(model, f):
    """A finding's text, and each of its proposals as a sentence of its own."""
    return " ".join([f["text"] + ("." if f.get("proposals") else "")] +
                    ["Proposal: %s" % proposal_text(model, p) for p in f.get("proposals", [])])


def counts(model):
    problems = sum(1 for f in model["findings"] if f["severity"] == "problem")
    return problems, len(model["findings"]) - problems


def plural(n, word):
    return "%s %s%s" % (n or "no", word, "" if n == 1 else "s")


def verdict(model):
    problems, warnings = counts(model)
    return "%s, %s (exit code %d)" % (plural(problems, "problem"), plural(warnings, "warning"), 1 if problems else 0)


def source_line(model):
    d = model["disc"]
    how = d["kind"] + (", " + d["tree"] if d.get("tree") else "")
    return "%s (%s)" % (d["source"], how)


def made_by(model):
    """The command that made the disc: make-disc.sh, or "" for a disc made
    by hand."""
    return model.get("made_by", {}).get("by", "")


def yes_no(value):
    return {True: "yes", False: "no"}.get(value, "unknown")


def opened_line(road):
    """Whether the document opened, in which program, and when in the
    launcher's own time."""
    text = yes_no(road.get("document_opened"))
    if road.get("document_opened") and road.get("opened_in"):
        text += ", in %s" % road["opened_in"]
    when = road.get("document_when")
    if when and when.get("text") and when["kind"] != "none":
        text += ", " + when["text"] if road.get("document_opened") else "; it would open " + when["text"]
    if when and when.get("late"):
        text += ": later than 30 s after the installer's end, because %s" % when["reason"]
    return text


def shot_caption(road):
    title = road.get("document_window")
    return "What the user sees at the road's end: the window that shows the document%s" % (
        " (\"%s\")" % title if title else "")


# Windows that Wine itself (or Windows) makes for a program, none of them a
# page of the installer: listed apart from the installer's own.
SYSTEM_CLASSES = {c.lower() for c in ("IME", "MSCTFIME UI", "OleMainThreadWndClass", "ComboLBox", "tooltips_class32",
                                      "GDI+ Hook Window Class", "#32769", "#32772", "Message")}
# The settings key, and make-disc.sh's option that writes it.
OPTIONS = {"Class": "--class", "Wnd1": "--wnd1", "Wnd2": "--wnd2", "Version": "--version", "AnyViewer": "--any-viewer",
           "Language": "--language", "PDF": "--pdf", "Viewer": "--viewer", "AppPath": "--installer", "Exe": "--menu"}


def system_window(w):
    return w["class"].lower() in SYSTEM_CLASSES and not w.get("matches")


def own_windows(seen):
    return [w for w in seen["windows"] if not system_window(w)]


def quoted(value):
    """A value as a shell command line or a settings line needs it."""
    if value != value.strip() or any(c in value for c in " \"'$`\\"):
        return "'%s'" % value.replace("'", "'\\''")
    return value


def proposal_text(model, p):
    """One short sentence: the options of make-disc.sh when it made the
    disc, else the settings file's lines."""
    needs = p.get("needs", "")
    if made_by(model):
        words = " ".join("%s %s" % (OPTIONS.get(k, k), quoted(v)) for k, v in p["settings"].items())
        if "Class" in p["settings"]:
            needs = "--version 4 or 5" if needs.startswith("Version 4") else needs
        elif needs.startswith("a Version other"):
            needs = "--version 6 or more"
        return "Make the disc again with %s%s." % (words, " (with %s)" % needs if needs else "")
    return "Set %s in the settings file%s." % (", ".join(p["lines"]), " (with %s)" % needs.split(";")[0]
                                                 if needs else "")


def clock_text(seconds):
    m, s = divmod(int(round(seconds)), 60)
    return ("%d min %d s" % (m, s) if s else "%d min" % m) if m else "%d s" % s


def meets(road):
    """What the user meets on a road, in a few words."""
    parts = []
    for box in road.get("boxes", []):
        parts.append("box \"%s\"%s" % (box["caption"], ", answered %s" % box["answer"] if box.get("answer") else ""))
    seen = road.get("installer")
    if seen:
        pages = [w for w in own_windows(seen) if w["visible"]]
        presses = [p for w in pages for p in w.get("presses", [])]
        parts.append("the installer, %s%s" % (plural(len(pages), "window"),
                                              " (pressed %s)" % ", ".join(presses) if presses else ""))
    if road.get("document_opened"):
        parts.append("the document in %s" % (road.get("opened_in") or "a viewer"))
    return "; ".join(parts) or "nothing"


def opens_when(road):
    """When the document opens on a road: at once, N s after the
    installer's end, at the cyclic check, at the time-out, or not at all."""
    when = road.get("document_when")
    if not when:
        return "at once" if road.get("document_opened") else "not at all"
    kind, after = when.get("kind"), when.get("after")
    if kind == "end":
        return "%s after the installer's end" % clock_text(max(after, 0)) if after is not None else \
            "at the installer's end"
    if kind == "before":
        return "before the installer's end (%s before it)" % clock_text(-after)
    if kind == "cyclic":
        return "at the cyclic check (%s after the installer's end)" % clock_text(after)
    if kind == "timeout":
        return "at the time-out (%s after the installer's end)" % clock_text(after)
    if kind == "unknown":
        return "unknown: the road was ended at its bound"
    return "not at all"


def road_rows(model):
    return [[road["title"], meets(road), opens_when(road)] for road in model["roads"]]


ROADS_HEAD = ["Road", "What the user meets", "The document opens"]


INSTALLER_HEAD = ["Class", "Title", "Shown", "Gone", "On screen", "Visible", "Program", "Pressed", "Matches"]


def installer_intro(seen):
    return ("Windows the installer showed (seconds from its start; the launcher watches for %s):"
            % seen["watched_by"]) if own_windows(seen) else "The installer showed no window."


def installer_rows(seen):
    # A blank at an end of a title is part of it: such a title is shown quoted.
    stop = seen.get("stop", seen["end"])
    return [[w["class"], '"%s"' % w["title"] if w["title"] != w["title"].strip() else w["title"], "%.1f" % w["shown"],
             "still there when the road ended at %.1f" % stop if w["gone"] is None else "%.1f" % w["gone"],
             "%.1f s" % w.get("on_screen", (stop if w["gone"] is None else w["gone"]) - w["shown"]),
             "yes" if w["visible"] else "no", w["program"],
             ", ".join(['ticked "%s"' % t for t in w.get("ticks", [])] + w.get("presses", [])) or "-",
             ", ".join(w["matches"]) or "-"]
            for w in own_windows(seen)]


def system_line(seen):
    """Wine's own windows of the installer's processes, apart from its pages."""
    names = {}
    for w in seen["windows"]:
        if system_window(w):
            names[w["class"]] = names.get(w["class"], 0) + 1
    return ("Windows of Wine's own, not the installer's pages: %s." % ", ".join(
        "%s%s" % (c, " (%d)" % n if n > 1 else "") for c, n in sorted(names.items()))) if names else ""


def looks_line(seen):
    """What the launcher saw: when its watch window came, its looks, and
    which of them found the installer's windows."""
    if seen.get("watch") is None:
        return ""
    looks, found = seen.get("looks", []), seen.get("found", [])
    text = "The launcher's watch window came at %.1f s; its looks, every 5 s from then" % seen["watch"]
    if not looks:
        return text + ", came after the road's end."
    text += " (%.1f to %.1f s), " % (looks[0], looks[-1])
    if not found:
        return text + "never found what it watches for."
    return text + "found it at %s s." % ", ".join("%.1f" % t for t in found)


def installer_lines(model, seen):
    """The verdict, the note and the proposals, one line each."""
    out = [seen["line"][0].upper() + seen["line"][1:] + "."]
    if system_line(seen):
        out.append(system_line(seen))
    if looks_line(seen):
        out.append(looks_line(seen))
    if seen.get("note"):
        out.append(seen["note"][0].upper() + seen["note"][1:] + ".")
    out += ["Proposal: %s" % proposal_text(model, p) for p in seen["proposals"]]
    return out


# --- Markdown ------------------------------------------------------------------

def md(text):
    """Table-safe Markdown text that reads as it is in a terminal: only the
    characters that would break the table or turn into markup are escaped."""
    text = str(text).replace("\n", " ")
    for ch in "|*`<":
        text = text.replace(ch, "\\" + ch)
    return text


def md_table(head, rows):
    out = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    out += ["| " + " | ".join(md(c) for c in row) + " |" for row in rows]
    return out


def markdown(model):
    out = ["# Disc check: %s" % md(model["disc"]["name"]), "",
           "- Disc: %s" % md(source_line(model)),
           "- Taken as drive %s" % model["drive"],
           "- Result: %s" % verdict(model)]
    out += ["- Made by %s: %s" % (md(made_by(model)), md(n)) for n in model.get("made_by", {}).get("notes", [])]
    if model["roads"]:
        out += ["", "Every road the disc was run on:", ""] + md_table(ROADS_HEAD, road_rows(model))
    out += ["", "## Problems and warnings", ""]
    if model["findings"]:
        out += md_table(["", "File", "Key", "What is wrong"],
                        [[f["severity"], f["file"], f["key"] or "-", finding_text(model, f)]
                         for f in model["findings"]])
    else:
        out.append("None: the disc passes every layout check.")
    for launcher in model["launchers"]:
        out += ["", "## Launcher %s" % md(launcher["path"]), ""]
        if launcher.get("settings_file"):
            out += ["Settings as the launcher reads them from %s (code page %d):"
                    % (md(launcher["settings_file"]), launcher["code_page"]), ""]
            out += md_table(["Section", "Key", "Value", "From", "Note"],
                            [[s["section"], s["key"], s["value"], s["source"], s.get("note", "")]
                             for s in launcher["settings"]])
            out.append("")
        out += ["Paths and command lines with the disc as %s (the document command with a typical reader's "
                "short path, %s):" % (model["drive"], md(model["typical_reader"])), ""]
        out += md_table(["What", "Text", "Characters"],
                        [[p["what"], p["text"], "%d of %d%s" % (p["length"], p["limit"],
                                                                " - TOO LONG" if p["length"] > p["limit"] else "")]
                         for p in launcher["paths"]])
    out += ["", "## Roads", ""]
    if not model["roads"]:
        out.append(md(model.get("roads_note") or "No road was run."))
    for road in model["roads"]:
        out += ["### %s" % md(road["title"]), ""]
        out += ["- %s" % md(s) for s in road.get("setup", [])]
        out += ["- Outcome: %s" % md(road.get("outcome", "")),
                "- Document opened: %s" % md(opened_line(road)), ""]
        for n, box in enumerate(road.get("boxes", []), 1):
            out += ["Box %d: \"%s\", %s icon, buttons %s%s" % (
                n, md(box["caption"]), md(box["icon"]), md(", ".join(box["buttons"])),
                ", answered %s" % md(box["answer"]) if box.get("answer") else ""), ""]
            out += ["> " + md(line) for line in box["text"].split("\n")]
            if box.get("screenshot"):
                out += ["", "![box %d](%s)" % (n, box["screenshot"])]
            out.append("")
        if road.get("commands"):
            out += md_table(["Started", "Command line"], [[c["program"], c["command_line"]] for c in road["commands"]])
            out.append("")
        if road.get("document_shot"):
            out += [md(shot_caption(road)) + ":", "", "![the document](%s)" % road["document_shot"], ""]
        seen = road.get("installer")
        if seen:
            out += [md(installer_intro(seen)), ""]
            if own_windows(seen):
                out += md_table(INSTALLER_HEAD, installer_rows(seen)) + [""]
            out += ["- %s" % md(line) for line in installer_lines(model, seen)] + [""]
    return "\n".join(out).rstrip() + "\n"


# --- HTML ----------------------------------------------------------------------

STYLE = """
body { font: 15px/1.45 sans-serif; margin: 2em auto; max-width: 70em; padding: 0 1em; color: #222; }
h1 { font-size: 1.6em; margin-bottom: .3em; }
h2 { margin-top: 1.8em; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; margin: .6em 0 1em; }
th, td { border: 1px solid #ccc; padding: .25em .6em; text-align: left; vertical-align: top; }
th { background: #f2f2f2; }
code { font: 13px monospace; }
.verdict { font-size: 1.15em; padding: .5em .8em; display: inline-block; }
.bad { background: #fde2e1; } .warn { background: #fff4d6; } .good { background: #e3f4e1; }
.over { color: #b00020; font-weight: bold; }
.box { border: 1px solid #bbb; padding: .6em; margin: .6em 0; }
.box img { display: block; margin-top: .5em; border: 1px solid #ddd; }
blockquote { margin: .4em 0; padding-left: .8em; border-left: 3px solid #ccc; white-space: pre-wrap; }
"""


def h(text):
    return html.escape(str(text))


def html_table(head, rows, row_class=None):
    out = ["<table><tr>" + "".join("<th>%s</th>" % h(c) for c in head) + "</tr>"]
    for i, row in enumerate(rows):
        cls = ' class="%s"' % row_class[i] if row_class and row_class[i] else ""
        out.append("<tr%s>" % cls + "".join("<td>%s</td>" % c for c in row) + "</tr>")
    out.append("</table>")
    return out


def html_page(model):
    problems, warnings = counts(model)
    tone = "bad" if problems else "warn" if warnings else "good"
    out = ["<!DOCTYPE html>", '<html lang="en"><head><meta charset="utf-8">',
           "<title>Disc check: %s</title>" % h(model["disc"]["name"]), "<style>%s</style></head><body>" % STYLE,
           "<h1>Disc check: %s</h1>" % h(model["disc"]["name"]),
           "<p>Disc: <code>%s</code><br>Taken as drive %s</p>" % (h(source_line(model)), h(model["drive"])),
           '<p class="verdict %s">%s</p>' % (tone, h(verdict(model))),
           "".join("<p>Made by %s: %s</p>" % (h(made_by(model)), h(n)) for n in model.get("made_by", {}).get("notes", [])),
           ]
    if model["roads"]:
        out += ["<p>Every road the disc was run on:</p>"] + html_table(ROADS_HEAD, [[h(c) for c in row]
                                                                                  for row in road_rows(model)])
    out += ["<h2>Problems and warnings</h2>"]
    if model["findings"]:
        out += html_table(["", "File", "Key", "What is wrong"],
                          [[h(f["severity"]), "<code>%s</code>" % h(f["file"]),
                            "<code>%s</code>" % h(f["key"]) if f["key"] else "-", h(finding_text(model, f))]
                           for f in model["findings"]],
                          ["bad" if f["severity"] == "problem" else "warn" for f in model["findings"]])
    else:
        out.append("<p>None: the disc passes every layout check.</p>")
    for launcher in model["launchers"]:
        out.append("<h2>Launcher <code>%s</code></h2>" % h(launcher["path"]))
        if launcher.get("settings_file"):
            out.append("<p>Settings as the launcher reads them from <code>%s</code> (code page %d):</p>"
                       % (h(launcher["settings_file"]), launcher["code_page"]))
            out += html_table(["Section", "Key", "Value", "From", "Note"],
                              [[h(s["section"]), h(s["key"]), "<code>%s</code>" % h(s["value"]), h(s["source"]),
                                h(s.get("note", ""))] for s in launcher["settings"]])
        out.append("<p>Paths and command lines with the disc as %s (the document command with a typical "
                   "reader's short path, <code>%s</code>):</p>" % (h(model["drive"]), h(model["typical_reader"])))
        out += html_table(["What", "Text", "Characters"],
                          [[h(p["what"]), "<code>%s</code>" % h(p["text"]),
                            ('<span class="over">%d of %d: too long</span>' if p["length"] > p["limit"]
                             else "%d of %d") % (p["length"], p["limit"])] for p in launcher["paths"]])
    out.append("<h2>Roads</h2>")
    if not model["roads"]:
        out.append("<p>%s</p>" % h(model.get("roads_note") or "No road was run."))
    for road in model["roads"]:
        out.append("<h3>%s</h3><ul>" % h(road["title"]))
        out += ["<li>%s</li>" % h(s) for s in road.get("setup", [])]
        out.append("<li>Outcome: %s</li><li>Document opened: %s</li></ul>"
                   % (h(road.get("outcome", "")), h(opened_line(road))))
        for n, box in enumerate(road.get("boxes", []), 1):
            out.append('<div class="box"><b>Box %d: &ldquo;%s&rdquo;</b>, %s icon, buttons %s%s'
                       % (n, h(box["caption"]), h(box["icon"]), h(", ".join(box["buttons"])),
                          ", answered %s" % h(box["answer"]) if box.get("answer") else ""))
            out.append("<blockquote>%s</blockquote>" % h(box["text"]))
            if box.get("screenshot"):
                out.append('<img src="%s" alt="box %d">' % (h(box["screenshot"]), n))
            out.append("</div>")
        if road.get("commands"):
            out += html_table(["Started", "Command line"],
                              [[h(c["program"]), "<code>%s</code>" % h(c["command_line"])] for c in road["commands"]])
        if road.get("document_shot"):
            out.append('<div class="box">%s:<img src="%s" alt="the document"></div>'
                       % (h(shot_caption(road)), h(road["document_shot"])))
        seen = road.get("installer")
        if seen:
            out.append("<p>%s</p>" % h(installer_intro(seen)))
            if own_windows(seen):
                out += html_table(INSTALLER_HEAD, [["<code>%s</code>" % h(c) if i < 2 else h(c)
                                                    for i, c in enumerate(row)] for row in installer_rows(seen)],
                                  ["good" if w["matches"] else "" for w in own_windows(seen)])
            lines = installer_lines(model, seen)
            out.append('<p class="%s">%s</p>' % ({True: "good", False: "warn"}.get(seen["follows"], ""),
                                                 h(lines[0])))
            if lines[1:]:
                out.append("<ul>%s</ul>" % "".join("<li>%s</li>" % h(line) for line in lines[1:]))
    out.append("</body></html>")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            model = json.load(f)
        with open(argv[2], "w", encoding="utf-8") as f:
            f.write(html_page(model))
        with open(argv[3], "w", encoding="utf-8") as f:
            f.write(markdown(model))
    except (OSError, ValueError, KeyError) as e:
        sys.stderr.write("report.py: %s\n" % e)
        return 2
    return 1 if counts(model)[0] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
