#!/usr/bin/python3
"""The report writer of scripts/try-disc.sh (scripts/kit/report.py): the
verdict and the problems first, text escaped for HTML and for Markdown
tables, and road sections with their boxes, screenshots and command lines.

  python3 tests/kit/report_test.py
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "kit"))
import report  # noqa: E402


def model(findings=(), roads=(), note="Not run (--no-run)."):
    return {
        "disc": {"name": "atlas", "source": "/discs/atlas.iso", "kind": "an ISO 9660 image", "tree": "Joliet names"},
        "drive": "D:",
        "typical_reader": "C:\\PROGRA~2\\Adobe\\ACROBA~1\\Reader\\AcroRd32.exe",
        "findings": list(findings),
        "launchers": [{
            "path": "SETUP.EXE", "machine": "i386", "settings_file": "SETUP.ini", "code_page": 1252,
            "settings": [{"section": "Install", "key": "Wnd1", "value": "A | <B>", "source": "line 3", "note": ""}],
            "paths": [{"what": "document", "text": "D:\\" + "x" * 300, "length": 303, "limit": 259}],
        }],
        "roads": list(roads),
        "roads_note": note,
    }


PROBLEM = {"severity": "problem", "file": "SETUP.ini", "key": "AppPath", "text": "AppPath=a<b>: not on the disc"}
WARNING = {"severity": "warning", "file": "autorun.inf", "key": "", "text": "missing"}
ROAD = {
    "title": "No reader installed",
    "setup": ["Language 15 (Russian), code page 1251"],
    "outcome": "the installer ran; the document opened",
    "document_opened": True,
    "boxes": [{"caption": "Примечание", "text": "line one\nline two & <three>", "icon": "warning",
               "buttons": ["OK", "Cancel"], "answer": "OK", "screenshot": "roads/no-reader/box1.png"}],
    "commands": [{"program": "installer", "command_line": '"D:\\Reader\\AcroRdr.exe"'}],
}


class Verdict(unittest.TestCase):
    CASES = [  # (findings, verdict)
        ((), "no problems, no warnings (exit code 0)"),
        ((WARNING,), "no problems, 1 warning (exit code 0)"),
        ((PROBLEM, WARNING, WARNING), "1 problem, 2 warnings (exit code 1)"),
    ]

    def test_cases(self):
        for findings, want in self.CASES:
            with self.subTest(want):
                m = model(findings)
                self.assertIn("- Result: " + want, report.markdown(m))
                self.assertIn(want, report.html_page(m))


class Escaping(unittest.TestCase):
    def test_html_escapes_values_and_findings(self):
        page = report.html_page(model([PROBLEM]))
        self.assertIn("AppPath=a&lt;b&gt;: not on the disc", page)
        self.assertIn("A | &lt;B&gt;", page)
        self.assertNotIn("<b>:", page)

    def test_markdown_cells_keep_the_table(self):
        text = report.markdown(model([PROBLEM]))
        row = next(line for line in text.splitlines() if line.startswith("| Install | Wnd1"))
        self.assertEqual(row.count(" | "), 4, row)   # five cells: the "|" of the value is escaped
        self.assertIn("A \\| \\<B>", row)

    def test_an_overlong_path_is_marked(self):
        self.assertIn("303 of 259 - TOO LONG", report.markdown(model()))
        self.assertIn('<span class="over">303 of 259: too long</span>', report.html_page(model()))

    def test_problems_come_before_the_launcher_and_the_roads(self):
        for text in (report.markdown(model([PROBLEM], [ROAD])), report.html_page(model([PROBLEM], [ROAD]))):
            # The roads' summary table stands above the problems; the roads' own sections after the launcher.
            a, b = text.index("not on the disc"), text.index("SETUP.EXE")
            c = text.index("No reader installed", text.index("Roads</h2>" if "<h2>" in text else "## Roads"))
            self.assertLess(a, b)
            self.assertLess(b, c)


class Roads(unittest.TestCase):
    def test_no_roads_gives_the_reason(self):
        self.assertIn("Not run (--no-run).", report.markdown(model()))
        self.assertIn("<p>Not run (--no-run).</p>", report.html_page(model()))

    def test_a_road_with_its_box_screenshot_and_command(self):
        text = report.markdown(model(roads=[ROAD]))
        for want in ("### No reader installed", "- Language 15 (Russian), code page 1251",
                     "- Document opened: yes", 'Box 1: "Примечание", warning icon, buttons OK, Cancel, answered OK',
                     "> line one", "> line two & \\<three>", "![box 1](roads/no-reader/box1.png)",
                     '| installer | "D:\\Reader\\AcroRdr.exe" |'):
            self.assertIn(want, text)
        page = report.html_page(model(roads=[ROAD]))
        for want in ('<img src="roads/no-reader/box1.png" alt="box 1">', "line two &amp; &lt;three&gt;",
                     "<li>Document opened: yes</li>", "&ldquo;Примечание&rdquo;"):
            self.assertIn(want, page)
        self.assertNotIn("Not run (--no-run).", page)

    def test_a_proposal_speaks_the_command_that_made_the_disc(self):
        seen = {"windows": [{"class": "TWizardForm", "title": "Setup - Viewer", "shown": 0.4, "gone": 20.0,
                             "visible": True, "program": "viewer-setup.exe", "matches": []}],
                "end": 20.0, "watched_by": "Class=InstallShield_Win", "follows": False, "line": "not seen",
                "note": "", "proposals": [{"settings": {"Class": "TWizardForm"}, "lines": ["Class=TWizardForm"],
                                           "needs": "Version 4 or 5"},
                                          {"settings": {"Wnd1": "Setup - Viewer", "Wnd2": "Setup - Viewer"},
                                           "lines": ["Wnd1=Setup - Viewer", "Wnd2=Setup - Viewer"],
                                           "needs": "a Version other than 4 and 5; Version is also the reader's "
                                                    "required major version, so 6 or more"}]}
        road = dict(ROAD, installer=seen)
        by_hand = report.markdown(model(roads=[road]))
        made = model(roads=[road])
        made["made_by"] = {"by": "make-disc.sh", "notes": []}
        by_make = report.markdown(made)
        for text, want, never in (
                (by_hand, ["- Proposal: Set Class=TWizardForm in the settings file (with Version 4 or 5).",
                           "- Proposal: Set Wnd1=Setup - Viewer, Wnd2=Setup - Viewer in the settings file (with a "
                           "Version other than 4 and 5)."], "--class"),
                (by_make, ["- Proposal: Make the disc again with --class TWizardForm (with --version 4 or 5).",
                           "- Proposal: Make the disc again with --wnd1 'Setup - Viewer' --wnd2 'Setup - Viewer' "
                           "(with --version 6 or more)."], "Class=TWizardForm")):
            for w in want:
                self.assertIn(w, text)
            self.assertNotIn(never, text)

    def test_the_roads_table_says_what_the_user_meets_and_when_the_document_opens(self):
        def road(title, **kw):
            return dict(ROAD, title=title, **kw)
        roads = [road("A new enough reader", boxes=[], document_opened=True, opened_in="reader", commands=[]),
                 road("No reader", installer={"windows": [], "end": 20.0, "watched_by": "Class=X", "follows": True,
                                              "line": "follows", "note": "", "proposals": []},
                      document_when={"kind": "end", "after": 4.2, "text": "", "late": False}),
                 road("Late", document_when={"kind": "cyclic", "after": 190.0, "text": "", "late": True,
                                             "reason": "r"}),
                 road("None", document_opened=False, document_when={"kind": "none", "after": None, "text": ""})]
        text = report.markdown(model(roads=roads))
        top = text[:text.index("## Problems and warnings")]
        for want in ("| Road | What the user meets | The document opens |",
                     "| A new enough reader | the document in reader | at once |",
                     "| No reader | box \"Примечание\", answered OK; the installer, no windows; the document in a "
                     "viewer | 4 s after the installer's end |",
                     "| Late | box \"Примечание\", answered OK; the document in a viewer | at the cyclic check (3 min "
                     "10 s after the installer's end) |",
                     "| None | box \"Примечание\", answered OK | not at all |"):
            self.assertIn(want, top)
        self.assertIn("<th>The document opens</th>", report.html_page(model(roads=roads)))

    def test_wines_own_windows_stand_apart_from_the_installers(self):
        seen = {"windows": [
            {"class": "TWizardForm", "title": "Setup", "shown": 0.4, "gone": 20.0, "visible": True,
             "program": "setup.exe", "matches": ["Class"]},
            {"class": "IME", "title": "Default IME", "shown": 0.4, "gone": 20.0, "visible": False,
             "program": "setup.exe", "matches": []},
            {"class": "IME", "title": "Default IME", "shown": 1.4, "gone": 20.0, "visible": False,
             "program": "setup.exe", "matches": []},
            {"class": "ComboLBox", "title": "", "shown": 0.5, "gone": 20.0, "visible": False,
             "program": "setup.exe", "matches": []}],
            "end": 20.0, "watched_by": "Class=TWizardForm", "follows": True, "line": "follows", "note": "",
            "proposals": []}
        text = report.markdown(model(roads=[dict(ROAD, installer=seen)]))
        self.assertIn("- Windows of Wine's own, not the installer's pages: ComboLBox, IME (2).", text)
        self.assertNotIn("| IME |", text)
        self.assertNotIn("| ComboLBox |", text)
        self.assertIn("| TWizardForm | Setup |", text)

    def test_the_installers_windows_verdict_and_proposals(self):
        seen = {"windows": [
            {"class": "#32770", "title": "Reader | <Setup> ", "shown": 0.4, "gone": None, "visible": True,
             "program": "Setup.exe", "presses": ["Next >", "Install"], "matches": []},
            {"class": "IME", "title": "Default IME", "shown": 0.4, "gone": 12.25, "visible": False,
             "program": "Setup.exe", "matches": ["Wnd1", "Wnd2"]}],
            "end": 30.0, "watched_by": "Class=InstallShield_Win", "follows": False,
            "line": "the launcher does not see this installer: it opens late",
            "note": "with Version=5 the launcher cannot follow this installer reliably",
            "proposals": [{"settings": {"Wnd1": "Reader | <Setup> ", "Wnd2": "Reader | <Setup> "},
                           "lines": ['Wnd1="Reader | <Setup> "', 'Wnd2="Reader | <Setup> "'], "needs": "Version 6"}]}
        road = dict(ROAD, installer=seen)
        text = report.markdown(model(roads=[road]))
        for want in ("Windows the installer showed (seconds from its start; the launcher watches for "
                     "Class=InstallShield_Win):",
                     "| #32770 | \"Reader \\| \\<Setup> \" | 0.4 | still there when the road ended at 30.0 | "
                     "29.6 s | yes | Setup.exe | Next >, Install | - |",
                     "| IME | Default IME | 0.4 | 12.2 | 11.8 s | no | Setup.exe | - | Wnd1, Wnd2 |",
                     "- The launcher does not see this installer: it opens late.",
                     "- With Version=5 the launcher cannot follow this installer reliably.",
                     '- Proposal: Set Wnd1="Reader \\| \\<Setup> ", Wnd2="Reader \\| \\<Setup> " in the settings file '
                     '(with Version 6).'):
            self.assertIn(want, text)
        page = report.html_page(model(roads=[road]))
        self.assertIn("<td><code>&quot;Reader | &lt;Setup&gt; &quot;</code></td>", page)
        self.assertIn('<p class="warn">The launcher does not see this installer: it opens late.</p>', page)
        followed = dict(seen, follows=True, line="the launcher follows this installer", note="", proposals=[])
        page = report.html_page(model(roads=[dict(ROAD, installer=followed)]))
        self.assertIn('<p class="good">The launcher follows this installer.</p>', page)
        self.assertNotIn("Proposal", page)
        empty = dict(seen, windows=[], proposals=[], note="")
        self.assertIn("The installer showed no window.", report.markdown(model(roads=[dict(ROAD, installer=empty)])))

    def test_the_program_that_got_the_document_and_its_window(self):
        road = dict(ROAD, opened_in="SumatraPDF.exe, put in place by the installer",
                    document_shot="roads/no-reader/shots/document.png", document_window="SETUP.pdf - SumatraPDF")
        text = report.markdown(model(roads=[road]))
        self.assertIn("- Document opened: yes, in SumatraPDF.exe, put in place by the installer", text)
        self.assertIn('What the user sees at the road\'s end: the window that shows the document ("SETUP.pdf - '
                      'SumatraPDF"):\n\n![the document](roads/no-reader/shots/document.png)', text)
        page = report.html_page(model(roads=[road]))
        self.assertIn("<li>Document opened: yes, in SumatraPDF.exe, put in place by the installer</li>", page)
        self.assertIn('<img src="roads/no-reader/shots/document.png" alt="the document">', page)
        # No program named when the document did not open.
        self.assertIn("- Document opened: no\n", report.markdown(model(roads=[dict(road, document_opened=False)])))

    def test_the_licence_the_looks_and_when_the_document_opened(self):
        # A package's wizard: the licence box ticked, then Install; the
        # launcher's looks; the window of a road ended at its bound given
        # with its real time on the screen, not the installer's last line.
        seen = {"windows": [
            {"class": "MsiDialogCloseClass", "title": "Lumen Reader 4 Setup", "shown": 1.0, "gone": 14.0,
             "visible": True, "program": "msiexec.exe", "presses": ["Install"],
             "ticks": ["I accept the terms in the License Agreement"], "matches": ["Class"]},
            {"class": "MsiDialogCloseClass", "title": "Lumen Reader 4 Setup", "shown": 14.1, "gone": None,
             "visible": True, "program": "msiexec.exe", "presses": [], "matches": ["Class"]}],
            "end": 15.0, "stop": 60.2, "watched_by": "Class=MsiDialogCloseClass", "follows": True,
            "line": "the launcher follows this installer", "note": "", "proposals": [],
            "watch": 0.2, "looks": [5.2, 10.2, 15.2, 20.2], "found": [5.2, 10.2]}
        cases = [
            # name, document_when, the line "Document opened" must read
            ("at the end", {"kind": "end", "after": 4.0, "late": False, "reason": "",
                            "text": "at the installer's end (4 s after it)"},
             "- Document opened: yes, in reader, at the installer's end (4 s after it)\n"),
            ("late, with the reason", {"kind": "cyclic", "after": 190.0, "late": True,
                                       "reason": "the installer's windows went between two of the launcher's looks",
                                       "text": "at a cyclic check, 3 min 20 s after its watch began"},
             "- Document opened: no; it would open at a cyclic check, 3 min 20 s after its watch began: later than "
             "30 s after the installer's end, because the installer's windows went between two of the launcher's "
             "looks\n"),
        ]
        for name, when, want in cases:
            with self.subTest(name):
                opened = when["kind"] == "end"
                road = dict(ROAD, installer=seen, document_when=when, document_opened=opened,
                            opened_in="reader" if opened else "")
                text = report.markdown(model(roads=[road]))
                self.assertIn(want, text)
                self.assertIn("| MsiDialogCloseClass | Lumen Reader 4 Setup | 1.0 | 14.0 | 13.0 s | yes | msiexec.exe | "
                              "ticked \"I accept the terms in the License Agreement\", Install | Class |", text)
                self.assertIn("| 14.1 | still there when the road ended at 60.2 | 46.1 s |", text)
                self.assertIn("- The launcher's watch window came at 0.2 s; its looks, every 5 s from then (5.2 to "
                              "20.2 s), found it at 5.2, 10.2 s.", text)
        never = dict(seen, found=[])
        self.assertIn("(5.2 to 20.2 s), never found what it watches for.",
                      report.markdown(model(roads=[dict(ROAD, installer=never)])))

    def test_unknown_outcome_of_the_document(self):
        road = dict(ROAD, document_opened=None)
        self.assertIn("- Document opened: unknown", report.markdown(model(roads=[road])))


if __name__ == "__main__":
    unittest.main(verbosity=1)
