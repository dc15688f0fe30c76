#!/usr/bin/python3
"""The installer's windows on a road (scripts/kit/installerwindows.py): the
recorder's file read back, matched against the launcher's settings with the
launcher's rules (Class with Version 4 or 5, else Wnd1 and Wnd2 at the same
tick), and the settings proposed when nothing matches: never a class that
other programs' windows carry.

  python3 tests/kit/installerwindows_test.py
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "kit"))
import installerwindows as iw  # noqa: E402


def win(cls, title, shown, gone, visible=True):
    return {"class": cls, "title": title, "shown": shown, "gone": gone, "visible": visible, "program": "setup.exe"}


# An installer of the MSI kind: a long-lived window of its own class and a
# short splash, both titled.
MSI = [win("MsiDialogCloseClass", "Reader Setup", 1.0, 40.0),
       win("MsiDialogCloseClass", "Preparing", 1.5, 12.0),
       win("IME", "Default IME", 1.0, 40.0, visible=False)]
# An NSIS wizard: one dialog, still up at the end of the road (30 s).
NSIS = [win("#32770", "Reader Setup", 0.5, None), win("IME", "Default IME", 0.5, None, visible=False)]
# A window of its own class, but too short for the launcher's 5-second look.
BLINK = [win("SplashWnd", "Starting", 0.0, 3.0)]
# An NSIS wizard pressed through, one dialog whose title changes with each
# page; the installer ended at 14.0 s.
PAGES = [win("#32770", "Reader Setup: Installation Folder", 0.4, 6.0),
         win("#32770", "Reader Setup: Installing", 6.0, 7.2),
         win("#32770", "Reader Setup: Completed", 7.2, 13.8)]


class Follows(unittest.TestCase):
    def test_rules(self):
        # name, windows, end, Version, Class, Wnd1, Wnd2, follows
        cases = [
            ("class matches, Version 5", MSI, 40, 5, "MsiDialogCloseClass", "", "", True),
            ("class in another case", MSI, 40, 4, "msidialogcloseclass", "", "", True),
            ("class matches, but Version 6 looks at titles", MSI, 40, 6, "MsiDialogCloseClass", "x", "y", False),
            ("titles match to the end, Version 6", MSI, 40, 6, "", "Reader Setup", "default ime", True),
            ("titles match, but one goes while the installer runs on", MSI, 40, 6, "", "Reader Setup",
             "Preparing", False),
            ("a wizard's last page", PAGES, 14, 6, "", "Reader Setup: Completed", "Reader Setup: Completed", True),
            ("a wizard's first page: taken for gone when the next shows", PAGES, 14, 6, "",
             "Reader Setup: Installation Folder", "Reader Setup: Installation Folder", False),
            ("a window still there when the road ended the installer", NSIS, 30, 6, "", "Reader Setup",
             "Reader Setup", True),
            ("titles match, but Version 5 looks at the class", MSI, 40, 5, "InstallShield_Win",
             "Reader Setup", "Preparing", False),
            ("one title only", MSI, 40, 6, "", "Reader Setup", "Extracting", False),
            ("a title is whole, not a part", MSI, 40, 6, "", "Reader", "Preparing", False),
            ("both titles, never at once", [win("A", "One", 0, 10), win("A", "Two", 10, 20)], 20, 6, "",
             "One", "Two", False),
            ("both titles at once for less than a tick", [win("A", "One", 0, 10), win("A", "Two", 6, 20)], 20, 6,
             "", "One", "Two", False),
            ("the same title twice: one window serves both", NSIS, 30, 7, "", "Reader Setup", "Reader Setup", True),
            ("a window still there at the end counts up to the end", NSIS, 30, 5, "#32770", "", "", True),
            ("hidden windows count, as FindWindowA finds them", MSI, 40, 5, "IME", "", "", True),
            ("shorter than a tick", BLINK, 10, 5, "SplashWnd", "", "", False),
            ("Version 65541 is 5 to the launcher", MSI, 40, 65541, "MsiDialogCloseClass", "", "", True),
            ("no window", [], 30, 5, "InstallShield_Win", "", "", False),
        ]
        for name, rows, end, version, cls, w1, w2, want in cases:
            with self.subTest(name):
                self.assertEqual(iw.follows(rows, end, version, cls, w1, w2), want)

    def test_a_moment_between_two_pages(self):
        # A package's wizard, its pages one window after the other with a
        # moment between them; its end at 15.6 s. One look may fall in that
        # moment: the launcher takes it for the end only without a second
        # miss, for the package's dialogs always, for titles while the
        # program it started runs.
        title = "Lumen Reader 4 Setup"
        pages = [win("MsiDialogCloseClass", title, 2.0, 9.2), win("MsiDialogCloseClass", title, 9.4, 15.6)]
        # name, windows, Version, Class, Wnd1, Wnd2, until when the program it started ran, a package, follows
        cases = [
            ("the package's dialogs", pages, 5, "MsiDialogCloseClass", "", "", None, False, True),
            ("titles, its program running", pages, 6, "", title, title, 15.6, False, True),
            ("titles, its program ended before the moment", pages, 6, "", title, title, 0.5, False, False),
            ("titles, its program not known", pages, 6, "", title, title, None, False, False),
            ("a package's dialogs by their titles: held as by their class", pages, 6, "", title, title, 0.5, True,
             True),
            ("titles, with the package dialogs' Class: held as by it", pages, 6, "msidialogcloseclass", title, title,
             0.5, False, True),
            ("a class that is no package's", [dict(w, **{"class": "TWizardForm"}) for w in pages], 5,
             "TWizardForm", "", "", None, False, False),
            ("a gap of a tick holds two looks", [pages[0], dict(pages[1], shown=14.2, gone=20.0)], 5,
             "MsiDialogCloseClass", "", "", None, False, False),
            ("a page shorter than a tick after the gap", [pages[0], dict(pages[1], gone=13.0),
                                                         win("Other", "x", 13.0, 15.6)], 5,
             "MsiDialogCloseClass", "", "", None, False, False),
        ]
        for name, rows, version, cls, w1, w2, runs, package, want in cases:
            with self.subTest(name):
                end = max(r["gone"] for r in rows)
                self.assertEqual(iw.follows(rows, end, version, cls, w1, w2, runs, package=package), want)
        # The proposals for such a wizard are checked the same way.
        self.assertEqual([p["settings"] for p in iw.judge(pages, 15.6, 5, "InstallShield_Win", "", "",
                                                          15.6)["proposals"]],
                         [{"Class": "MsiDialogCloseClass"}, {"Wnd1": title, "Wnd2": title}])

    def test_marks(self):
        self.assertEqual(iw.marks(MSI[0], 5, "msidialogcloseclass", "", ""), ["Class"])
        self.assertEqual(iw.marks(MSI[0], 6, "MsiDialogCloseClass", "Reader Setup", "reader setup"),
                         ["Wnd1", "Wnd2"])
        self.assertEqual(iw.marks(MSI[1], 6, "", "Reader Setup", "Preparing"), ["Wnd2"])
        self.assertEqual(iw.marks(MSI[1], 5, "InstallShield_Win", "Preparing", ""), [])


class FamilysEnd(unittest.TestCase):
    """When the installer's family ends the launcher looks at once: nothing
    it watches for on the screen, and the installer is over. The verdict on
    the disc's settings asks the windows alone: where the launcher does not
    know the family (the shell's start, NT 4.0) they are all it has."""

    def test_rules(self):
        wizard = [win("TWizardForm", "Setup", 1.0, 3.0)]
        # name, windows, end, Class, over (the family's end), when the launcher takes it for gone, follows,
        # the verdict on the settings (the windows and the end of the program started, the same here)
        cases = [
            ("pressed through between two looks, the family's end known", wizard, 3.1, "TWizardForm", 3.1,
             3.1, True, False),
            ("the same, the family's end not known (today's looks)", wizard, 3.1, "TWizardForm", None, None, False,
             False),
            ("never what it watches for: over at the family's end", MSI, 40, "InstallShield_Win", 40, 40, True,
             False),
            ("a window it watches for outlives the family: gone when it goes",
             [win("TWizardForm", "Setup", 1.0, 30.0)], 20, "TWizardForm", 20, 30.0, True, True),
            ("its window goes less than a tick before the family's end: the look that misses it is held",
             [win("TWizardForm", "Setup", 1.0, 15.5)], 20, "TWizardForm", 20, 20, True, False),
            ("its window goes more than a tick before: a second look may miss it first",
             [win("TWizardForm", "Setup", 1.0, 14.5)], 20, "TWizardForm", 20, 14.5, False, False),
            ("what it watches for goes while the family runs on: early all the same",
             [win("Splash", "Setup", 1.0, 8.0)], 30, "Splash", 30, 8.0, False, False),
            ("a package's dialogs, the last gone with the family", MSI, 40.5, "MsiDialogCloseClass", 40.5, 40.5,
             True, True),
        ]
        for name, rows, end, cls, over, gone, follows, verdict in cases:
            with self.subTest(name):
                runs = over if over is not None else end
                self.assertEqual(iw.gone_at(rows, end, 5, cls, "", "", runs, over), gone)
                self.assertIs(iw.follows(rows, end, 5, cls, "", "", runs, over), follows)
                self.assertIs(iw.judge(rows, end, 5, cls, "", "", runs)["follows"], verdict)

    def test_what_the_installer_leaves_running_holds_no_look(self):
        # The wizard and its own program end at 15.5; the reader it started
        # at its last page runs on to 19, within a tick.
        rows = [win("TWizardForm", "Setup", 1.0, 15.5)]
        self.assertEqual(iw.gone_at(rows, 15.5, 5, "TWizardForm", "", "", 15.5, 19.0), 15.5)
        # Its own program still running, the look that misses it is held to
        # the family's end.
        self.assertEqual(iw.gone_at(rows, 19.0, 5, "TWizardForm", "", "", 19.0, 19.0), 19.0)
        # A package's dialogs are held whatever the program started does.
        self.assertEqual(iw.gone_at(rows, 15.5, 5, "TWizardForm", "", "", 15.5, 19.0, package=True), 19.0)

    def test_the_recorder_tells_the_familys_end(self):
        proc = "proc\t1000\t288\t208\tsetup.exe\nproc\t1200\t296\t288\tsetup.tmp\n"
        ends = "exit\t9000\t296\texit\t9100\t288\nstop\t12000\n".replace("\texit", "\nexit")
        helper = "cmd\t1300\t304\t296\tC:\\\\Program Files\\\\App\\\\app.exe\t\"app.exe\"\n"
        # recorder's lines, the family's end (s from the installer's start), the programs of the family whose
        # end is not recorded
        cases = [
            ("every descendant recorded", proc + ends, 8.1, []),
            ("a descendant whose end is not recorded", proc + helper + ends, None, ["app.exe"]),
            ("a program of the launcher's outside the family", proc + helper.replace("\t296\t", "\t208\t") + ends,
             8.1, []),
            ("the family still running at the road's end", proc + "exit\t9000\t296\nstop\t12000\n", None, []),
        ]
        for name, text, over, untracked in cases:
            with self.subTest(name), tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
                f.write(text)
            try:
                tl = iw.timeline(f.name)
                self.assertEqual((tl["over"], tl["untracked"]), (over, untracked))
                self.assertEqual(tl["runs"], 8.1 if "9100\t288" in text else None)
            finally:
                os.unlink(f.name)


class Proposals(unittest.TestCase):
    def settings(self, verdict):
        return [(p["settings"], p["needs"]) for p in verdict["proposals"]]

    def test_class_first_where_the_version_looks_at_classes(self):
        v = iw.judge(MSI, 40, 5, "InstallShield_Win", "InstallShield Wizard", "Netopsystems FEAD Optimizer")
        self.assertFalse(v["follows"])
        self.assertEqual(v["line"], iw.NOT_SEEN)
        # "Preparing" goes long before the installer ends: never proposed.
        self.assertEqual(self.settings(v), [({"Class": "MsiDialogCloseClass"}, iw.BY_CLASS),
                                            ({"Wnd1": "Reader Setup", "Wnd2": "Reader Setup"}, iw.BY_TITLES)])
        self.assertEqual(v["note"], "")

    def test_a_wizard_gets_its_last_pages_title(self):
        # Settings that match the first page: the launcher goes on when the
        # second page shows, while the installer runs on.
        v = iw.judge(PAGES, 14, 6, "", "Reader Setup: Installation Folder", "Reader Setup: Installation Folder")
        self.assertFalse(v["follows"])
        self.assertEqual(v["line"], iw.EARLY % (6.0, 'its window "Reader Setup: Installation Folder"', 14))
        self.assertEqual(self.settings(v), [({"Wnd1": "Reader Setup: Completed",
                                              "Wnd2": "Reader Setup: Completed"}, iw.BY_TITLES)])

    def test_no_setting_holds_to_the_end(self):
        # A wizard whose last page closes by itself before a look: nothing
        # to propose, and the report says what the user then sees.
        rows = PAGES[:2] + [win("#32770", "Reader Setup: Completed", 7.2, 9.0)]
        v = iw.judge(rows, 9.2, 6, "", "x", "y")
        self.assertEqual((v["follows"], v["line"], v["proposals"]), (False, iw.NOT_SEEN, []))
        self.assertIn(iw.NONE_HOLDS, v["note"])
        self.assertIn("3 min 20 s", v["note"])

    def test_an_inno_wizard_gets_its_wizard_class_not_delphis(self):
        # Inno Setup: the application window of every Delphi program
        # (TApplication, visible, up longest) and the wizard, TWizardForm.
        rows = [win("TApplication", "", 0.2, 17.2), win("TPUtilWindow", "", 0.2, 17.2, visible=False),
                win("TWizardForm", "Setup - SumatraPDF version 3.4.6", 0.3, 17.2)]
        v = iw.judge(rows, 17.2, 5, "InstallShield_Win", "", "")
        self.assertEqual(self.settings(v)[0], ({"Class": "TWizardForm"}, iw.BY_CLASS))

    def test_titles_first_where_the_version_looks_at_titles(self):
        v = iw.judge(MSI, 40, 7, "InstallShield_Win", "InstallShield Wizard", "Netopsystems FEAD Optimizer")
        self.assertEqual([list(s) for s, _ in self.settings(v)], [["Wnd1", "Wnd2"], ["Class"]])

    def test_two_windows_shown_together_in_order_of_their_titles(self):
        # Shown one right after the other, they are seen at one look or at
        # two, and at one look in stacking order: the proposal is the same.
        for rows in ([win("A", "Setup", 1.0, 30.0), win("A", "preparing", 1.0, 30.0)],
                     [win("A", "preparing", 1.0, 30.0), win("A", "Setup", 1.0, 30.0)],
                     [win("A", "Setup", 1.0, 30.0), win("A", "preparing", 1.1, 30.0)],
                     [win("A", "preparing", 1.0, 30.0), win("A", "Setup", 1.1, 30.0)]):
            self.assertEqual(iw.propose_titles(rows, 30), ("preparing", "Setup"))
        # The pair is the first two shown; a third, later, is left out.
        rows = [win("A", "Zeta", 1.0, 30.0), win("A", "Beta", 1.5, 30.0), win("A", "Alpha", 2.0, 30.0)]
        self.assertEqual(iw.propose_titles(rows, 30), ("Beta", "Zeta"))

    def test_a_title_with_a_blank_at_an_end_is_proposed_in_quotes(self):
        # The launcher reads its settings trimmed and unquoted: unquoted, it
        # would look for "Reader Setup" and never find "Reader Setup ".
        v = iw.judge([win("#32770", "Reader Setup ", 0.0, 30.0)], 30, 6, "", "x", "y")
        self.assertEqual([p["lines"] for p in v["proposals"]],
                         [['Wnd1="Reader Setup "', 'Wnd2="Reader Setup "']])
        self.assertEqual(v["proposals"][0]["settings"], {"Wnd1": "Reader Setup ", "Wnd2": "Reader Setup "})
        for value, line in (("Setup", "Setup"), (" Setup", '" Setup"'), ('"Setup"', '""Setup""'),
                            ("It's", "It's")):
            with self.subTest(value=value):
                self.assertEqual(iw.ini_value(value), line)

    def test_only_dialogs_never_propose_their_class(self):
        v = iw.judge(NSIS, 30, 5, "InstallShield_Win", "", "")
        self.assertEqual(self.settings(v), [({"Wnd1": "Reader Setup", "Wnd2": "Reader Setup"}, iw.BY_TITLES)])
        self.assertIn("cannot follow this installer reliably", v["note"])
        self.assertIn("#32770", v["note"])
        # With a Version that looks at titles there is nothing to excuse.
        self.assertEqual(iw.judge(NSIS, 30, 6, "", "x", "y")["note"], "")

    def test_a_class_of_its_own_up_too_short_is_no_shared_class(self):
        # Its own class shows for less than a look: no proposal, and no
        # claim that its windows carry only other programs' classes.
        for rows in (BLINK, BLINK + [win("#32770", "Setup", 0.0, 2.0)]):
            with self.subTest(classes=[r["class"] for r in rows]):
                v = iw.judge(rows, 30, 5, "InstallShield_Win", "", "")
                self.assertEqual((v["follows"], v["proposals"], v["note"]), (False, [], iw.NONE_HOLDS))

    def test_every_proposal_makes_the_launcher_follow(self):
        for rows, end in ((MSI, 40), (NSIS, 30), (PAGES, 14)):
            for version in (5, 6):
                for p in iw.judge(rows, end, version, "InstallShield_Win", "a", "b")["proposals"]:
                    s = p["settings"]
                    with self.subTest(rows=rows[0]["title"], settings=s):
                        v = 5 if "Class" in s else 6
                        self.assertTrue(iw.judge(rows, end, v, s.get("Class", ""), s.get("Wnd1", ""),
                                                 s.get("Wnd2", ""))["follows"])

    def test_nothing_to_propose(self):
        for rows in ([], BLINK, [win("MyClass", "", 0, 30, visible=False)]):
            with self.subTest(rows=rows):
                v = iw.judge(rows, 30, 5, "InstallShield_Win", "", "")
                self.assertFalse(v["follows"])
                self.assertEqual(v["proposals"], [])

    def test_followed_needs_no_proposal(self):
        v = iw.judge(MSI, 40, 5, "MsiDialogCloseClass", "", "")
        self.assertEqual((v["follows"], v["line"], v["proposals"]), (True, iw.FOLLOWS, []))


class Read(unittest.TestCase):
    def test_the_recorders_file(self):
        text = ("proc\t2000\t352\t300\tsetup.exe\n"
                "show\t2100\t0001\t352\t0\tMsiDialogCloseClass\tReader\\tSetup\n"
                "show\t2100\t0002\t352\t1\tIME\tDefault IME\n"
                "show\t2200\t0003\t999\t1\tOther\tNot of the installer's\n"
                "visible\t2300\t0001\n"
                "gone\t4100\t0002\n"
                "gone\t5000\t0001\n"
                "show\t5000\t0001\t352\t1\tMsiDialogCloseClass\tDone\n"
                "press\t8000\t0001\t1\t&Finish\n"
                "exit\t9000\t352\n"
                "stop\t9500\n")
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as f:
            f.write(text)
        try:
            rows, started, end = iw.read(f.name)
        finally:
            os.unlink(f.name)
        self.assertTrue(started)
        # The installer's end is when its last process ended, not the road's.
        self.assertEqual(end, 7.0)
        self.assertEqual([r["presses"] for r in rows], [[], [], [], ["Finish"]])
        self.assertEqual([(r["class"], r["title"], r["shown"], r["gone"], r["visible"], r["program"])
                          for r in rows],
                         [("MsiDialogCloseClass", "Reader\tSetup", 0.1, 3.0, True, "setup.exe"),
                          ("IME", "Default IME", 0.1, 2.1, True, "setup.exe"),
                          ("Other", "Not of the installer's", 0.2, None, True, ""),
                          ("MsiDialogCloseClass", "Done", 3.0, None, True, "setup.exe")])

    def test_no_file(self):
        self.assertEqual(iw.read("/nonexistent/windows.txt"), ([], False, 0.0))


if __name__ == "__main__":
    unittest.main(verbosity=1)
