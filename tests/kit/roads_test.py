#!/usr/bin/python3
"""The roads' results read back (scripts/kit/roadread.py, roads.py collect): whether the
launcher follows the installer is judged only on the roads where it watches
it. A Japanese or Chinese user is told to restart, and the launcher ends
without watching; an installer window that was up for a moment when that
road ended is no sign that the settings miss the installer.

  python3 tests/kit/roads_test.py
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "kit"))
import installerwindows  # noqa: E402
import roadread  # noqa: E402

SETTINGS = {"Version": "5", "Language": "0 (the user's language)", "Class": "InstallShield_Win",
            "Wnd1": "InstallShield Wizard", "Wnd2": "Netopsystems FEAD Optimizer", "PDF": "SETUP.pdf",
            "AnyViewer": "0 (Acrobat Reader only)"}


def model():
    return {"launchers": [{"path": "SETUP.EXE", "settings_file": "SETUP.ini",
                           "settings": [{"section": "Install", "key": k, "value": v,
                                         "source": "default" if k in ("Class", "Wnd1", "Wnd2") else "line 2"}
                                        for k, v in SETTINGS.items()]}],
            "findings": []}


def write_road(work, name, shown_ms, gone_ms, stop_ms):
    """A road of the stand-in installer, whose window of the watched class
    showed at shown_ms (gone at gone_ms with the installer, or still there)
    until the road ended at stop_ms; the document opened."""
    d = os.path.join(work, name)
    os.makedirs(d)
    files = {
        "result": "exit=0\nended=yes\ninstaller=standin\nstopped=none\n",
        "events.log": 'installer|"D:\\Reader\\AcroRdr.exe"\ninstaller-registered|C:\\Reader\\AcroRd32.exe\n'
                      'reader|"C:\\Reader\\AcroRd32.exe" "D:\\SETUP.pdf"\n',
        "windows.txt": "proc\t1000\t332\t324\tAcroRdr.exe\n"
                       "show\t%d\t0000000000030082\t332\t1\tInstallShield_Win\tSample Reader Setup\n" % shown_ms
                       + ("gone\t%d\t0000000000030082\nexit\t%d\t332\n" % (gone_ms, gone_ms + 100)
                          if gone_ms else "") + "stop\t%d\n" % stop_ms,
    }
    for f, text in files.items():
        with open(os.path.join(d, f), "w", encoding="utf-8") as out:
            out.write(text)


def collect_road(name, windows, settings, result, shot=False):
    """One road NAME, recorded as WINDOWS with the road's RESULT file, run
    through roadread.collect with the disc's SETTINGS: the road and the
    findings' (severity, key, text); SHOT puts a document's shot in place."""
    with tempfile.TemporaryDirectory() as work:
        d = os.path.join(work, name)
        os.makedirs(os.path.join(d, "shots") if shot else d)
        if shot:
            with open(os.path.join(d, "shots", "document.png"), "wb") as f:
                f.write(b"\x89PNG picture")
        for f, text in {"result": result, "events.log": "", "windows.txt": windows}.items():
            with open(os.path.join(d, f), "w", encoding="utf-8") as out:
                out.write(text)
        m = model()
        for s in m["launchers"][0]["settings"]:
            s["value"] = dict(SETTINGS, Language="1", **settings).get(s["key"], s["value"])
        m["launchers"][0]["settings"] += [{"section": "Install", "key": k, "value": v}
                                          for k, v in settings.items() if k not in SETTINGS]
        roadread.collect(m, work, work)
        return m["roads"][0], [(f["severity"], f["key"], f["text"]) for f in m["findings"]]


class Watched(unittest.TestCase):
    def collect(self, roads_written):
        with tempfile.TemporaryDirectory() as work:
            for name, times in roads_written.items():
                write_road(work, name, *times)
            m = model()
            roadread.collect(m, work, work)
            return {r["title"]: r["installer"] for r in m["roads"]}, m["findings"]

    def test_japanese_road_is_not_judged(self):
        # The Japanese user's road ended 0.1 s after the window showed; the
        # English user's launcher saw it for 8 s.
        seen, findings = self.collect({"no-reader-en": (2000, 10000, 15000), "no-reader-ja": (10312, 0, 10431)})
        self.assertIs(seen["No reader installed: an English user"]["follows"], True)
        ja = seen["No reader installed: a Japanese user"]
        self.assertIs(ja["follows"], None)
        self.assertEqual((ja["line"], ja["proposals"]), (installerwindows.NOT_WATCHED, []))
        self.assertEqual(["InstallShield_Win"], [w["class"] for w in ja["windows"]])
        self.assertEqual([], findings)

    def test_watched_road_that_misses_is_a_warning(self):
        # The same moment on the Russian user's road, where the launcher
        # watches: it did not see the installer, and the disc is warned.
        seen, findings = self.collect({"no-reader-ru": (10312, 0, 10431), "no-reader-ja": (10312, 0, 10431)})
        self.assertIs(seen["No reader installed: a Russian user"]["follows"], False)
        self.assertEqual(1, len(findings))
        self.assertEqual(("warning", "Class"), (findings[0]["severity"], findings[0]["key"]))
        self.assertIn('road "No reader installed: a Russian user"', findings[0]["text"])


class PressedThrough(unittest.TestCase):
    """An installer that is no stand-in, a wizard whose title changes with
    each page, pressed through to its end on a road without a reader."""
    PAGES = ("show\t1000\t0001\t332\t1\t#32770\tReader Setup: Installation Folder\n"
             "press\t6600\t0001\t1\tInstall\n"
             "gone\t6700\t0001\nshow\t6700\t0001\t332\t1\t#32770\tReader Setup: Installing\n"
             "gone\t7500\t0001\nshow\t7500\t0001\t332\t1\t#32770\tReader Setup: Completed\n"
             "press\t13100\t0001\t1\t&Close\ngone\t13200\t0001\nexit\t13300\t332\n")

    def collect(self, title, opened):
        with tempfile.TemporaryDirectory() as work:
            d = os.path.join(work, "no-reader")
            os.makedirs(d)
            events = 'installer|"D:\\Reader\\Setup.exe"\n'
            if opened:
                events += 'reader|"C:\\Reader\\AcroRd32.exe" "D:\\SETUP.pdf"\n'
            for f, text in {"result": "exit=0\nended=yes\ninstaller=other\nstopped=none\nseconds=21.5\n",
                            "events.log": events,
                            "windows.txt": "proc\t900\t332\t324\tSetup.exe\n" + self.PAGES + "stop\t15000\n"}.items():
                with open(os.path.join(d, f), "w", encoding="utf-8") as out:
                    out.write(text)
            m = model()
            for s in m["launchers"][0]["settings"]:
                s["value"] = {"Version": "6", "Language": "1", "Wnd1": title, "Wnd2": title}.get(s["key"], s["value"])
            roadread.collect(m, work, work)
            return m["roads"][0], [(f["severity"], f["key"]) for f in m["findings"]]

    def test_the_last_pages_title_is_followed(self):
        road, findings = self.collect("Reader Setup: Completed", True)
        self.assertIs(road["installer"]["follows"], True)
        self.assertIn("its pages were pressed through (Install, Close)", road["outcome"])
        self.assertEqual((road["seconds"], findings), (21.5, []))

    def test_the_first_pages_title_makes_a_broken_disc(self):
        # The launcher goes on when the second page shows, finds no reader
        # yet and ends: a problem, and the warning proposes the last page.
        road, findings = self.collect("Reader Setup: Installation Folder", False)
        self.assertIs(road["installer"]["follows"], False)
        self.assertIn("takes this installer for gone at about 6 s", road["installer"]["line"])
        self.assertEqual(findings, [("problem", "PDF"), ("warning", "Wnd1")])
        self.assertEqual([p["lines"] for p in road["installer"]["proposals"]],
                         [["Wnd1=Reader Setup: Completed", "Wnd2=Reader Setup: Completed"]])


class SeenWhateverOpensIt(unittest.TestCase):
    """The document opened by a program that is no stand-in: a viewer a
    real installer put in place, seen only by the recorder's "cmd" lines,
    or the disc's own viewer on the road where the user declines."""

    def collect(self, name, windows, settings, answers_cancel=False):
        return collect_road(name, windows, settings,
                            "exit=0\nended=yes\ninstaller=other\nstopped=none\nseconds=20.0\n", shot=True)

    INNO = ("cmd\t300\t208\t200\tD:\\\\SETUP.EXE\t\"D:\\\\SETUP.EXE\"\n"
            "cmd\t301\t216\t208\tC:\\\\windows\\\\system32\\\\explorer.exe\t\"C:\\\\windows\\\\system32\\\\explorer.exe\" /desktop\n"
            "proc\t1000\t288\t208\tviewer-setup.exe\n"
            "cmd\t1000\t288\t208\tD:\\\\Reader\\\\viewer-setup.exe\t\"D:\\\\Reader\\\\viewer-setup.exe\"\n"
            "proc\t1300\t296\t288\tviewer-setup.tmp\n"
            "cmd\t1300\t296\t288\tC:\\\\Temp\\\\viewer-setup.tmp\t\"C:\\\\Temp\\\\viewer-setup.tmp\" /SL5=x\n"
            "show\t1400\t0001\t296\t1\tTWizardForm\tSetup - SumatraPDF\n"
            "press\t7000\t0001\t1\t&Next >\npress\t12600\t0001\t1\t&Install\npress\t18200\t0001\t1\t&Finish\n"
            "gone\t18300\t0001\nexit\t18400\t296\nexit\t18400\t288\n"
            "cmd\t21000\t312\t208\tC:\\\\Program Files\\\\SumatraPDF\\\\SumatraPDF.exe\t"
            "\"C:\\\\Program Files\\\\SumatraPDF\\\\SumatraPDF.exe\" \"D:\\\\SETUP.pdf\"\n"
            "docshot\t22000\t0002\t312\tSETUP.pdf - SumatraPDF\nstop\t22001\n")

    def test_a_viewer_the_installer_put_in_place(self):
        road, findings = self.collect("no-reader", self.INNO, {"Class": "TWizardForm"})
        self.assertIs(road["document_opened"], True)
        self.assertEqual(road["opened_in"], "SumatraPDF.exe, put in place by the installer")
        self.assertEqual([c["program"] for c in road["commands"]],
                         ["installer (viewer-setup.exe)", "installer's own program (viewer-setup.tmp)",
                          "SumatraPDF.exe, put in place by the installer"])
        self.assertEqual((road["document_shot"], road["document_window"]),
                         (os.path.join("no-reader", "shots", "document.png"), "SETUP.pdf - SumatraPDF"))
        self.assertIn("its pages were pressed through (Next >, Install, Finish)", road["outcome"])
        self.assertEqual(findings, [])

    def test_a_program_seen_again_is_listed_once(self):
        # The installed viewer met a second time, caught being made (no
        # command line yet): the recorder's first line of it is enough.
        again = "cmd\t21500\t320\t208\t%s\t\n" % "C:\\\\Program Files\\\\SumatraPDF\\\\SumatraPDF.exe"
        road, findings = self.collect("no-reader", self.INNO.replace("docshot", again + "docshot"),
                                      {"Class": "TWizardForm"})
        self.assertEqual([c["program"] for c in road["commands"]],
                         ["installer (viewer-setup.exe)", "installer's own program (viewer-setup.tmp)",
                          "SumatraPDF.exe, put in place by the installer"])
        self.assertEqual(findings, [])

    def test_no_program_on_the_document_is_a_problem(self):
        # The same road without the viewer's start: the installer ran to
        # its end, and nothing showed the document.
        windows = "".join(line + "\n" for line in self.INNO.splitlines() if "SumatraPDF.exe" not in line)
        road, findings = self.collect("no-reader", windows, {"Class": "TWizardForm"})
        self.assertIs(road["document_opened"], False)
        self.assertEqual([(s, k) for s, k, _ in findings], [("problem", "PDF")])

    def test_a_viewer_already_open_takes_the_document(self):
        # The installer started the viewer it put in place; the launcher's
        # start of it on the document handed the document to that one and
        # ended before its command line was read: the window says.
        lines = [line for line in self.INNO.splitlines(True) if not line.startswith(("cmd\t21000", "docshot"))]
        viewer = "C:\\\\Program Files\\\\SumatraPDF\\\\SumatraPDF.exe"
        lines.insert(-1, "cmd\t9000\t300\t296\t%s\t\"%s\"\n" % (viewer, viewer))
        lines.insert(-1, "cmd\t21000\t312\t208\t%s\t\n" % viewer)
        road, findings = self.collect("no-reader", "".join(lines[:-1]) + "docshot\t22000\t0002\t300\tSETUP.pdf - "
                                      "SumatraPDF\nstop\t22001\n", {"Class": "TWizardForm"})
        self.assertEqual((road["document_opened"], road["opened_in"], findings),
                         (True, "SumatraPDF.exe, put in place by the installer", []))
        # Without that window nothing says the document showed.
        road, findings = self.collect("no-reader", "".join(lines), {"Class": "TWizardForm"})
        self.assertEqual((road["document_opened"], [(s, k) for s, k, _ in findings]), (False, [("problem", "PDF")]))

    def test_a_stand_in_seen_by_both_is_listed_once(self):
        # The stand-in reader logs its start and ends at once: the recorder
        # saw it too, with its command line or, caught being made, without;
        # the launcher starts it by its short path, the recorder has the
        # long one.
        long_path = "C:\\Program Files\\Adobe\\Acrobat 5.0\\Reader\\AcroRd32.exe"
        short_path = "C:\\PROG~FBU\\Adobe\\ACRO~RFW.0\\Reader\\AcroRd32.exe"
        cases = [  # the logged path | the recorder's "cmd" lines after the launcher's
            ("C:\\Reader\\AcroRd32.exe",
             "cmd\t400\t216\t208\t{image}\t\ncmd\t400\t224\t208\t{image}\t\"{image}\"  \"D:\\\\SETUP.pdf\"\n"),
            (short_path, "cmd\t317\t224\t208\t%s\t\n" % long_path.replace("\\", "\\\\")),
        ]
        for reader, seen in cases:
            with self.subTest(reader=reader), tempfile.TemporaryDirectory() as work:
                d = os.path.join(work, "current-en")
                os.makedirs(d)
                for f, text in {"result": "exit=0\nended=yes\ninstaller=other\nstopped=none\n",
                                "events.log": 'reader|"%s" "D:\\SETUP.pdf"\n' % reader,
                                "windows.txt": "cmd\t300\t208\t200\tD:\\\\SETUP.EXE\t\"D:\\\\SETUP.EXE\"\n"
                                               + seen.format(image=reader.replace("\\", "\\\\")) + "stop\t900\n"}.items():
                    with open(os.path.join(d, f), "w", encoding="utf-8") as out:
                        out.write(text)
                m = model()
                roadread.collect(m, work, work)
                self.assertEqual([(c["program"], c["command_line"]) for c in m["roads"][0]["commands"]],
                                 [("reader", '"%s" "D:\\SETUP.pdf"' % reader)])
                self.assertEqual(m["roads"][0]["opened_in"], "reader")

    def test_the_declined_road_wants_the_discs_viewer(self):
        viewer = ("cmd\t300\t208\t200\tD:\\\\SETUP.EXE\t\"D:\\\\SETUP.EXE\"\n"
                  "cmd\t900\t280\t208\t%s\t\"%s\" \"D:\\\\SETUP.pdf\"\nstop\t2000\n")
        disc = "D:\\\\Viewer\\\\SumatraPDF.exe"
        road, findings = self.collect("declined", viewer % (disc, "D:\\\\Viewer\\\\SUMA~C5F.EXE"),
                                      {"Viewer": "Viewer\\SumatraPDF.exe", "AppPath": "Reader\\Setup.exe"})
        self.assertEqual((road["opened_in"], findings), ("SumatraPDF.exe, the disc's viewer (Viewer)", []))
        # Another program got it: the disc's viewer did not show it.
        other = "C:\\\\Tools\\\\Other.exe"
        road, findings = self.collect("declined", viewer % (other, other),
                                      {"Viewer": "Viewer\\SumatraPDF.exe", "AppPath": "Reader\\Setup.exe"})
        self.assertEqual([(s, k) for s, k, _ in findings], [("problem", "Viewer")])
        self.assertIn("not in the disc's viewer", findings[0][2])

    def test_a_launcher_gone_before_the_first_look(self):
        # The launcher started the disc's viewer without waiting for it and
        # ended before the recorder listed it (Wine showed its process as
        # start.exe for a moment): the viewer of the disc whose parent had
        # ended is the launcher's; a program elsewhere in the same state is
        # not.
        lines = ("cmd\t207\t208\t0\tC:\\\\windows\\\\system32\\\\start.exe\t\n"
                 "cmd\t206\t224\t216\t%s\t\"D:\\\\Viewer\\\\SUMA~C5F.EXE\" \"D:\\\\SETUP.pdf\"\n"
                 "docshot\t1750\t0002\t224\tSETUP.pdf - SumatraPDF\nstop\t1755\n")
        settings = {"Viewer": "Viewer\\SumatraPDF.exe"}
        road, findings = self.collect("older", lines % "D:\\\\Viewer\\\\SumatraPDF.exe", settings)
        self.assertEqual((road["document_opened"], road["opened_in"], findings),
                         (True, "SumatraPDF.exe, the disc's viewer (Viewer)", []))
        road, findings = self.collect("older", lines % "C:\\\\Tools\\\\SumatraPDF.exe", settings)
        self.assertIs(road["document_opened"], False)

    def test_a_program_listed_before_the_launcher(self):
        # One look found the launcher and the viewer it had started, both
        # new, the viewer first; the launcher had ended, its command line
        # unread.
        lines = ("cmd\t511\t220\t212\tD:\\\\Viewer\\\\SumatraPDF.exe\t\"D:\\\\Viewer\\\\SUMA~C5F.EXE\" \"D:\\\\SETUP.pdf\"\n"
                 "cmd\t511\t212\t204\tD:\\\\SETUP.EXE\t\nlexit\t511\t212\n"
                 "docshot\t2648\t0002\t220\tSETUP.pdf - SumatraPDF\nstop\t2655\n")
        road, findings = self.collect("no-reader", lines, {"Viewer": "Viewer\\SumatraPDF.exe", "AppPath": ""})
        self.assertEqual((road["document_opened"], road["opened_in"], findings),
                         (True, "SumatraPDF.exe, the disc's viewer (Viewer)", []))


class LaunchersOwnTime(unittest.TestCase):
    """When the document opens in the launcher's own time, and the verdict
    on the installer, from what the launcher saw: its watch window (the
    recorder's "watch" line), its looks every 5 s from then, and which of
    them found what it watches for."""

    LAUNCHER = "cmd\t300\t208\t200\tD:\\\\SETUP.EXE\t\"D:\\\\SETUP.EXE\"\n"
    SUMATRA = "C:\\\\Program Files\\\\SumatraPDF\\\\SumatraPDF.exe"
    VIEWER = ("cmd\t%d\t312\t208\tC:\\\\Program Files\\\\SumatraPDF\\\\SumatraPDF.exe\t"
              "\"C:\\\\Program Files\\\\SumatraPDF\\\\SumatraPDF.exe\" \"D:\\\\SETUP.pdf\"\n")

    def inno(self, gone_ms, doc_ms):
        """A wizard shown at 1.4 s, gone at gone_ms with its installer; the
        installed viewer started on the document at doc_ms (None: never)."""
        return (self.LAUNCHER + "watch\t1100\t00a0\n" "proc\t1000\t288\t208\tviewer-setup.exe\n"
                "show\t1400\t0001\t288\t1\tTWizardForm\tSetup - SumatraPDF\n"
                "press\t%d\t0001\t1\t&Finish\ngone\t%d\t0001\nexit\t%d\t288\n" % (gone_ms - 100, gone_ms, gone_ms + 100)
                + (self.VIEWER % doc_ms if doc_ms else "") + "stop\t%d\n" % ((doc_ms or gone_ms + 10100) + 1000))

    HELPER = "C:\\\\Program Files\\\\Helper\\\\helper.exe"

    def untracked(self, gone_ms, doc_ms):
        """The same, the wizard having started a program the recorder lists
        among the launcher's, but whose end it does not record: the
        family's end is not known."""
        return self.inno(gone_ms, doc_ms).replace("show\t", "cmd\t1200\t300\t288\t%s\t\"%s\"\nshow\t"
                                                  % (self.HELPER, self.HELPER), 1)

    MSI = (LAUNCHER + "watch\t1100\t00a0\n" "proc\t1000\t288\t208\tmsiexec.exe\n"
           "show\t1500\t0001\t288\t1\tMsiDialogCloseClass\tLumen Reader 4 Setup\n"
           "tick\t7500\t0001\t0\tI &accept the terms in the License Agreement\n"
           "press\t8500\t0001\t0\tInstall\ngone\t8600\t0001\n"
           "show\t8600\t0002\t288\t1\tMsiDialogCloseClass\tLumen Reader 4 Setup\ngone\t9700\t0002\n"
           "show\t9700\t0003\t288\t1\tMsiDialogCloseClass\tLumen Reader 4 Setup\n"
           "press\t15700\t0003\t0\tFinish\ngone\t15800\t0003\nexit\t15900\t288\n"
           + VIEWER % 20100 + "stop\t21000\n")
    # The licence never accepted (a page that waits for another choice):
    # the road ended at its bound, the dialog still there.
    BOUND = (LAUNCHER + "watch\t1100\t00a0\n" "proc\t1000\t288\t208\tmsiexec.exe\n"
             "show\t1500\t0001\t288\t1\tMsiDialogCloseClass\tLumen Reader 4 Setup\nstop\t61000\n")

    def collect(self, windows, stopped, settings):
        return collect_road("no-reader", windows, settings,
                            "exit=0\nended=%s\ninstaller=other\nstopped=%s\npace=6\nwait=60\nseconds=20\n"
                            % ("yes" if stopped == "none" else "no", stopped))

    def test_cases(self):
        inno = {"Class": "TWizardForm", "AppPath": "Reader\\viewer-setup.exe"}
        package = {"Version": "4", "Class": "", "AppPath": "Reader\\LumenReader.msi"}
        cases = [
            # name, windows, stopped, settings, follows, when, late, the findings' (severity, key)
            ("a wizard at a reading pace, followed", self.inno(18300, 21000), "none", inno,
             True, "end", False, []),
            # Not seen: the family's end brings the document, but the
            # settings do not follow the installer where the family is not
            # known.
            ("pressed through within 5 s, the document at the family's end", self.inno(3000, 3600), "none", inno,
             False, "end", False, [("warning", "Class")]),
            ("pressed through within 5 s, the launcher waits on after the family's end: its fault",
             self.inno(3000, None), "launcher-waits", inno, False, "cyclic", True,
             [("problem", ""), ("warning", ""), ("warning", "Class")]),
            ("pressed through within 5 s, the family's end not known: the launcher waits on (the cyclic check)",
             self.untracked(3000, None), "launcher-waits", inno, False, "cyclic", True,
             [("warning", ""), ("warning", "Class")]),
            ("pressed through within 5 s, the family's end not known: gone when the processes it follows ended",
             self.untracked(3000, 11200), "none", inno, False, "end", False, [("warning", "Class")]),
            ("a package, its licence accepted, by the default class", self.MSI, "none", package,
             True, "end", False, []),
            ("a package whose page waits: ended at the bound, nothing concluded", self.BOUND, "installer-waits",
             package, None, "unknown", False, []),
            # The installer started the viewer it put in place while its
            # wizard was up; at the end the launcher's start of it handed the
            # document over and ended before its command line was read.
            ("the document handed to the viewer the installer started, at the installer's end",
             self.inno(18300, None).replace("proc\t", "cmd\t1000\t288\t208\tD:\\\\Reader\\\\viewer-setup.exe\t"
                                            "\"D:\\\\Reader\\\\viewer-setup.exe\"\nproc\t")
             .replace("stop\t", "cmd\t9000\t300\t288\t%s\t\"%s\"\n"
                                            "cmd\t18900\t312\t208\t%s\t\n"
                                            "docshot\t20000\t0002\t300\tSETUP.pdf - SumatraPDF\nstop\t"
                                            % ((self.SUMATRA,) * 3)),
             "none", inno, True, "end", False, []),
            # ... its start not seen: the launcher ended when it had started it.
            ("the document handed over by a start not seen, at the launcher's end",
             self.inno(18300, None).replace("proc\t", "cmd\t1000\t288\t208\tD:\\\\Reader\\\\viewer-setup.exe\t"
                                            "\"D:\\\\Reader\\\\viewer-setup.exe\"\nproc\t")
             .replace("stop\t", "cmd\t9000\t300\t288\t%s\t\"%s\"\nlexit\t18900\t208\n"
                                            "docshot\t20000\t0002\t300\tSETUP.pdf - SumatraPDF\nstop\t"
                                            % ((self.SUMATRA,) * 2)),
             "none", inno, True, "end", False, []),
        ]
        for name, windows, stopped, settings, follows, when, late, findings in cases:
            with self.subTest(name):
                road, found = self.collect(windows, stopped, settings)
                self.assertIs(road["installer"]["follows"], follows)
                self.assertEqual((road["document_when"]["kind"], road["document_when"]["late"]), (when, late))
                self.assertEqual([(s, k) for s, k, _ in found], findings)

    def test_what_the_report_says(self):
        road, found = self.collect(self.inno(3000, None), "launcher-waits", {"Class": "TWizardForm"})
        self.assertEqual(road["document_when"]["reason"], "the installer's family had ended with none of its "
                         "windows on the screen, yet the launcher did not take the installer for gone then")
        self.assertIn("the installer's family ended with nothing the launcher watches for on the screen, yet the "
                      "launcher was still waiting 15 s after", found[0][2])
        road, found = self.collect(self.inno(3000, 3600), "none", {"Class": "TWizardForm"})
        self.assertIn("it took the installer for gone at the end of its family", road["installer"]["line"])
        self.assertIn("where the launcher does not know the installer's family it goes by the installer's own "
                      "process", road["installer"]["note"])
        self.assertEqual(road["document_when"]["text"], "at the installer's end (0 s after it)")
        road, found = self.collect(self.untracked(3000, None), "launcher-waits", {"Class": "TWizardForm"})
        self.assertEqual(road["document_when"]["reason"], "the installer's windows went between two of the "
                                                          "launcher's looks")
        self.assertTrue(road["document_when"]["text"].startswith("at a cyclic check, 3 min 20 s after its watch "
                                                                 "began (3 min 18 s after the installer's end"))
        self.assertIn("the document opens at a cyclic check, 3 min 20 s after its watch began, later than 30 s "
                      "after the installer's end: the installer's windows went between two", found[0][2])
        self.assertEqual(road["installer"]["found"], [])
        # Never seen, and the family runs on: the program it started is why
        # the launcher waits.
        road, _ = self.collect(self.untracked(3000, None), "launcher-waits", {"Class": "InstallShield_Win"})
        self.assertEqual(road["document_when"]["reason"], "the launcher never saw the installer: none of its "
                         "windows is what it watches for (Class=InstallShield_Win); and what the installer "
                         "started, helper.exe, keeps the installer's family from ending while it runs")
        road, _ = self.collect(self.inno(18300, 21000), "none", {"Class": "TWizardForm"})
        self.assertEqual(road["document_when"]["text"], "at the installer's end (3 s after it)")
        self.assertEqual(road["installer"]["found"], [5.1, 10.1, 15.1])
        road, _ = self.collect(self.MSI, "none", {"Version": "4", "Class": "", "AppPath": "Reader\\LumenReader.msi"})
        self.assertEqual(road["installer"]["watched_by"], "Class=MsiDialogCloseClass")
        self.assertEqual(road["licence_accepted"], ["I accept the terms in the License Agreement"])
        self.assertIn('the licence was accepted (ticked "I accept the terms in the License Agreement")',
                      road["outcome"])
        road, found = self.collect(self.BOUND, "installer-waits", {"AppPath": "Reader\\LumenReader.msi"})
        self.assertIn("ended at its bound", road["installer"]["line"])
        self.assertIn("nothing is known of the installer's end", road["outcome"])
        self.assertEqual(road["installer"]["proposals"], [])
        w = road["installer"]["windows"][0]
        self.assertEqual((w["gone"], w["on_screen"]), (None, 59.5))


if __name__ == "__main__":
    unittest.main()
