#!/usr/bin/env bash
# scripts/try-disc.sh on the sample disc and on broken copies of it:
#  - the sample disc (tests/lib/sample-disc.sh, with the shipped
#    dist/win32/SETUP.EXE) passes without a problem or a warning;
#  - each broken disc of the table below, one fault at a time, gets exactly
#    its problem (file and key) and exit code 1, or its warning and exit 0;
#  - an ISO image of a disc gives the same report as the folder;
#  - the roads: the sample disc's launcher run under Wine shows the expected
#    boxes and starts the expected programs; a disc with Language=19 shows
#    empty boxes, reported as problems; a disc with Language=0 and
#    AnyViewer=1 runs its roads for three users and with a PDF viewer; a
#    disc whose Viewer is the real SumatraPDF shows the document in it on
#    the road where the user declines and on the one whose installer
#    cannot start, named, with its window's shot;
#  - Viewer's layout checks, and Version compared only with the record of
#    an installer that says it installs Acrobat Reader;
#  - the boxes' screenshots show the window frame: an active title bar with
#    the caption and the close button (tests/kit/shot_frame.py reads them;
#    drawn pictures of a black and of an inactive title bar show that it
#    tells them apart), and the launcher's buttons in the Light visual
#    style of every road (flat, as the box driver reads them);
#  - the installer's windows: the sample disc's installer is followed; one
#    whose windows the settings do not match gets a warning and proposals,
#    and each proposal written into the settings makes the next run report
#    that the launcher follows it; a real installer (an NSIS wizard whose
#    title changes with each page, installing a real reader, SumatraPDF
#    under Acrobat's name) is pressed through to its end, every page in the
#    report, and only its last page's title is proposed, never the class;
#    with it set, exit 0, no finding, and the document in that reader; one that waits for a box to be ticked that is no licence's is ended at the bound, concluding nothing; one whose licence box is ticked runs through, the licence accepted;
#  - two try-disc.sh at once on a folder of stand-ins not yet built both
#    run every road to its end;
#  - what it cannot run on gives exit code 2.
# Works in build/try-disc-test/ (with --part, build/try-disc-test-PART/).
#
#   tests/kit/try-disc-test.sh [--part discs|installers] [-k PATTERN]
#     --part discs       the table of broken discs, ISO images, the roads and
#                        the screenshots
#     --part installers  the installers' windows (stand-in and NSIS) and what
#                        it cannot run on
#     -k PATTERN         only the cases and sections whose name has PATTERN
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib.sh"
. "$root/wine/wine.sh"
. "$root/tests/lib/sample-disc.sh"
try=$root/scripts/try-disc.sh
tools=$root/build/e2e-tools
pattern="" part=""
while [ $# -gt 0 ]; do
  case $1 in
    -k|--part)
      [ $# -gt 1 ] || { echo "try-disc-test: $1 needs a value"; exit 2; }
      if [ "$1" = -k ]; then pattern=$2; else part=$2; fi
      shift 2 ;;
    *) echo "try-disc-test: unknown argument '$1'"; exit 2 ;;
  esac
done
case $part in
  ""|discs|installers) ;;
  *) echo "try-disc-test: --part takes discs or installers, not '$part'"; exit 2 ;;
esac
work=$root/build/try-disc-test${part:+-$part}
# selected PART NAME: the case or section NAME, of part PART, is to run.
selected() {
  { [ -z "$part" ] || [ "$part" = "$1" ]; } && { [ -z "$pattern" ] || [[ $2 == *"$pattern"* ]]; }
}

[ -f "$root/dist/win32/SETUP.EXE" ] && [ -f "$root/dist/win64/SETUP.EXE" ] ||
  { echo "try-disc-test: run scripts/build.sh first"; exit 2; }
wine_build_programs "$tools" || { echo "try-disc-test: building the stand-ins failed"; exit 2; }
rm -rf "$work"
mkdir -p "$work"
good=$work/good
sample_disc_write "$good" "$root/dist/win32/SETUP.EXE" "$tools" || { echo "try-disc-test: no sample disc"; exit 2; }
# A 32-bit program whose version record says it installs Acrobat Reader
# 4.5, as Adobe's installers' records do (the stand-in readers' records
# name no Acrobat: they stand for a free reader's installer there). It
# serves as a 32-bit viewer on the disc too.
acrobat45=$work/acrobat-45.exe
printf '%s\n' '#include <winver.h>' 'VS_VERSION_INFO VERSIONINFO FILEVERSION 4,5,0,0 PRODUCTVERSION 4,5,0,0' \
  'BEGIN BLOCK "StringFileInfo" BEGIN BLOCK "040904b0" BEGIN' \
  'VALUE "CompanyName", "Adobe Systems Incorporated\0"' 'VALUE "ProductName", "Adobe Acrobat Reader\0"' \
  'VALUE "FileDescription", "Adobe Acrobat Reader 4.5 Setup\0"' 'VALUE "FileVersion", "4.5\0"' \
  'END END BLOCK "VarFileInfo" BEGIN VALUE "Translation", 0x409, 1200 END END' >"$work/acrobat-45.rc"
printf 'int main(void) { return 0; }\n' >"$work/acrobat-45.c"
i686-w64-mingw32-windres "$work/acrobat-45.rc" -O coff -o "$work/acrobat-45.res" &&
  i686-w64-mingw32-gcc -O2 -s -o "$acrobat45" "$work/acrobat-45.c" "$work/acrobat-45.res" ||
  { echo "try-disc-test: the Acrobat installer fixture could not be built"; exit 2; }

# --- changes to a copy of the disc, run inside it ----------------------------------
# ini_set KEY VALUE: KEY in [Install] of SETUP.ini, replaced or added.
ini_set() {
  K=$1 V=$2 awk 'BEGIN { k = toupper(ENVIRON["K"]) "=" }
    toupper(substr($0, 1, length(k))) == k { if (!done) print ENVIRON["K"] "=" ENVIRON["V"] "\r"; done = 1; next }
    { print }
    END { if (!done) print ENVIRON["K"] "=" ENVIRON["V"] "\r" }' SETUP.ini >SETUP.ini.new && mv SETUP.ini.new SETUP.ini
}
ini_del() { K=$1 awk 'toupper(substr($0, 1, length(ENVIRON["K"]) + 1)) != toupper(ENVIRON["K"]) "="' SETUP.ini >SETUP.ini.new &&
  mv SETUP.ini.new SETUP.ini; }
ini_add() { printf '%s\r\n' "$@" >>SETUP.ini; }
autorun_set() { { printf '[autorun]\r\n'; printf '%s\r\n' "$@"; } >autorun.inf; }
long_name() { printf '%*s' "$1" '' | tr ' ' "$2"; }   # long_name N CHAR
# A folder chain of N characters below the disc (names of 50), echoed as a Windows path.
deep() {
  local n=$1 p="" part
  while [ ${#p} -lt "$n" ]; do
    part=$(long_name $((n - ${#p} > 51 ? 50 : n - ${#p} - 1)) d)
    p=${p:+$p\\}$part
  done
  mkdir -p "${p//\\//}" && printf '%s' "$p"
}

# --- the table ----------------------------------------------------------------------
# name | exit code | expected findings (severity:file:key, ";" between) | change
# Problems must be exactly those listed; a warning case must have no problem.
cases=(
  "the sample disc|0||:"
  "no settings file|1|problem:SETUP.ini:|rm SETUP.ini"
  "no AppPath|1|problem:SETUP.ini:AppPath|ini_del AppPath"
  "AppPath names a missing file|1|problem:SETUP.ini:AppPath|ini_set AppPath 'Reader\\Setup.exe'"
  "AppPath names a folder|1|problem:SETUP.ini:AppPath|ini_set AppPath Reader"
  "AppPath is an absolute path|1|problem:SETUP.ini:AppPath|ini_set AppPath 'C:\\Reader\\AcroRdr.exe'"
  "AppPath names a file that is no program|1|problem:SETUP.ini:AppPath|ini_set AppPath 'Reader\\AcroRdr.cfg'"
  "AppPath in another case|0||ini_set AppPath 'READER\\acrordr.EXE'"
  "AppPath with slashes and dots|0||ini_set AppPath './Reader/../Reader/AcroRdr.exe'"
  "AppPath95A names a missing file|1|problem:SETUP.ini:AppPath95A|ini_set AppPath95A 'Win95\\AcroRdr.exe'"
  "no AppPath95A|0|warning:SETUP.ini:AppPath95A|ini_del AppPath95A"
  "an installer command over 259 characters|1|problem:SETUP.ini:AppPath|d=\$(deep 244); cp Reader/AcroRdr.exe \"\${d//\\\\//}/AcroRdr.exe\"; ini_set AppPath \"\$d\\\\AcroRdr.exe\""
  "PDF names a missing file|1|problem:SETUP.ini:PDF|ini_set PDF 'Docs\\Manual.pdf'"
  "no PDF key and no SETUP.pdf|1|problem:SETUP.ini:PDF|mv SETUP.pdf Manual.pdf"
  "PDF in a folder of its own|0||mkdir Docs; mv SETUP.pdf Docs/Manual.pdf; ini_set PDF 'docs\\MANUAL.PDF'"
  "a document command over 259 characters|1|problem:SETUP.ini:PDF|d=\$(deep 210); mv SETUP.pdf \"\${d//\\\\//}/a.pdf\"; ini_set PDF \"\$d\\\\a.pdf\""
  "a document that is no PDF|0|warning:SETUP.ini:PDF|echo hello >SETUP.pdf"
  "two names that differ only in case|1|problem:SETUP.ini:PDF|mkdir Docs; cp SETUP.pdf Docs/Manual.pdf; cp SETUP.pdf Docs/manual.pdf; ini_set PDF 'Docs\\Manual.pdf'"
  "two names no key names, differing in case|1|problem:README.txt:|touch README.txt readme.TXT"
  "no Start.exe|1|problem:SETUP.ini:Exe|rm Start.exe"
  "Exe names a missing file|1|problem:SETUP.ini:Exe|ini_set Exe Menu.exe"
  "Language=19|1|problem:SETUP.ini:Language|ini_set Language 19"
  "Language=0, the user's language|0||ini_set Language 0"
  "Language=auto (read as 0)|0|warning:SETUP.ini:Language|ini_set Language auto"
  "Language=0 with a menu name outside ASCII|0|warning:SETUP.ini:Exe|ini_set Language 0; mv Start.exe 'Menü.exe'; ini_del Exe; printf 'Exe=Men\\374.exe\\r\\n' >>SETUP.ini"
  "AnyViewer=1|0||ini_set AnyViewer 1"
  "AnyViewer=0|0||ini_set AnyViewer 0"
  "AnyViewer=2|0|warning:SETUP.ini:AnyViewer|ini_set AnyViewer 2"
  "AnyViewer=yes (read as 0)|0|warning:SETUP.ini:AnyViewer|ini_set AnyViewer yes"
  "Language=English (read as 0)|0|warning:SETUP.ini:Language|ini_set Language English"
  "Language=65537 (stored as 1)|0|warning:SETUP.ini:Language|ini_set Language 0x10001"
  "Version=0|1|problem:SETUP.ini:Version|ini_set Version 0"
  "Version=100|1|problem:SETUP.ini:Version|ini_set Version 100"
  "Version=-5|1|problem:SETUP.ini:Version|ini_set Version -5"
  "Version=5.0|0|warning:SETUP.ini:Version|ini_set Version 5.0"
  "an Acrobat Reader installer older than Version|1|problem:SETUP.ini:Version|cp '$acrobat45' Reader/AcroRdr.exe"
  "an Acrobat Reader installer as new as Version|0||cp '$acrobat45' Reader/AcroRdr.exe; ini_set Version 4"
  "a free reader's installer of an older number than Version|0||cp '$tools/reader-45.exe' Reader/AcroRdr.exe"
  "Viewer names the disc's viewer|0||mkdir Viewer; cp '$acrobat45' Viewer/View.exe; ini_set Viewer 'viewer\\VIEW.EXE'"
  "Viewer and no AppPath|0||mkdir Viewer; cp '$acrobat45' Viewer/View.exe; ini_set Viewer 'Viewer\\View.exe'; ini_del AppPath; ini_del AppPath95A"
  "Viewer names a missing file|1|problem:SETUP.ini:Viewer|ini_set Viewer 'Viewer\\View.exe'"
  "Viewer names a file that is no program|1|problem:SETUP.ini:Viewer|mkdir Viewer; echo hello >Viewer/View.exe; ini_set Viewer 'Viewer\\View.exe'"
  "Viewer names a 64-bit program|0|warning:SETUP.ini:Viewer|mkdir Viewer; cp '$tools/reader-50.exe' Viewer/View.exe; ini_set Viewer 'Viewer\\View.exe'"
  "a viewer command over 259 characters|1|problem:SETUP.ini:Viewer|d=\$(deep 240); cp '$acrobat45' \"\${d//\\\\//}/View.exe\"; ini_set Viewer \"\$d\\\\View.exe\""
  "Class with Version 6|0|warning:SETUP.ini:Class|ini_set Version 6; ini_set Class MyInstaller"
  "Wnd1 with Version 5|0|warning:SETUP.ini:Wnd1|ini_set Wnd1 'Reader Setup'"
  "Wnd1 and Wnd2 with Version 6|0||ini_set Version 6; ini_set Wnd1 'Reader Setup'; ini_set Wnd2 'Extracting'"
  "a Class over 255 characters|0|warning:SETUP.ini:Class|ini_set Class \"\$(long_name 256 c)\""
  "a misspelt key|0|warning:SETUP.ini:Langauge|ini_add 'Langauge=2'"
  "a key given twice|0|warning:SETUP.ini:Version|ini_add 'Version=4'"
  "an unknown section|0|warning:SETUP.ini:[Setup]|ini_add '[Setup]' 'Mode=1'"
  "a second [Install] section|0|warning:SETUP.ini:[Install]|ini_add '[Install]' 'Exe=Menu.exe'"
  "ENUMWIN left on|0|warning:SETUP.ini:ENUMWIN|ini_add '[DEBUG]' 'ENUMWIN=1'"
  "settings saved as UTF-16|1|problem:SETUP.ini:|iconv -f CP1252 -t UTF-16 SETUP.ini >x && mv x SETUP.ini"
  "a UTF-8 mark before a comment|0|warning:SETUP.ini:|{ printf '\\357\\273\\277'; cat SETUP.ini; } >x && mv x SETUP.ini"
  "a UTF-8 mark before [Install]|1|problem:SETUP.ini:;problem:SETUP.ini:;problem:SETUP.ini:AppPath|{ printf '\\357\\273\\277'; grep -v '^;' SETUP.ini; } >x && mv x SETUP.ini"
  "no autorun.inf|0|warning:autorun.inf:|rm autorun.inf"
  "autorun.inf starts another program|1|problem:autorun.inf:open|autorun_set 'open=Start.exe'"
  "autorun.inf starts a missing program|1|problem:autorun.inf:open|autorun_set 'open=Setup32.exe'"
  "autorun.inf without open=|1|problem:autorun.inf:open|autorun_set 'label=Atlas'"
  "autorun.inf with open= and arguments, another case|0||autorun_set 'open=setup.exe /auto'"
  "autorun.inf names a missing icon|0|warning:autorun.inf:icon|autorun_set 'open=SETUP.EXE' 'icon=atlas.ico'"
  "the x86_64 build|1|problem:SETUP.EXE:|cp '$root/dist/win64/SETUP.EXE' SETUP.EXE"
  "no launcher|1|problem:SETUP.EXE:|rm SETUP.EXE autorun.inf; true"
  "the launcher under another name|0||mv SETUP.EXE ATLAS.EXE; mv SETUP.ini ATLAS.ini; mv SETUP.pdf ATLAS.pdf; autorun_set 'open=ATLAS.EXE'"
  "the launcher in a folder|0||mkdir CD; mv SETUP.EXE SETUP.ini SETUP.pdf Start.exe Reader CD/; autorun_set 'open=CD\\SETUP.EXE'"
  "a Japanese launcher named 表示.EXE (95 5C 8E A6 in code page 932)|0||ini_set Language 12; mv SETUP.EXE 表示.EXE; mv SETUP.ini 表示.ini; mv SETUP.pdf 表示.pdf; printf '[autorun]\\r\\nopen=\\225\\134\\216\\246.EXE\\r\\nicon=\\225\\134\\216\\246.EXE,0\\r\\n' >autorun.inf"
  "a Chinese launcher named 乗车.EXE (81 5C B3 B5 in code page 936)|0||ini_set Language 13; mv SETUP.EXE 乗车.EXE; mv SETUP.ini 乗车.ini; mv SETUP.pdf 乗车.pdf; printf '[autorun]\\r\\nopen=\\201\\134\\263\\265.EXE\\r\\n' >autorun.inf"
  "autorun.inf names a missing program in code page 932|1|problem:autorun.inf:open|ini_set Language 12; printf '[autorun]\\r\\nopen=\\225\\134\\216\\246.EXE\\r\\n' >autorun.inf"
  "a Japanese disc with a menu name in code page 932|0||ini_set Language 12; mv Start.exe 'メニュー.exe'; ini_del Exe; printf 'Exe=\\203\\201\\203\\152\\203\\205\\201\\133.exe\\r\\n' >>SETUP.ini"
)

# found REPORT.md: "severity:file:key" of every finding, one a line, read from
# the table of problems and warnings ("-" there stands for no key).
found() {
  awk -F' [|] ' '/^## / { table = ($0 == "## Problems and warnings") }
    table && /^[|] (problem|warning) [|]/ { sub(/^[|] /, ""); print $1 ":" $2 ":" ($3 == "-" ? "" : $3) }' "$1"
}

run_case() { # run_case NAME EXIT EXPECTED DISC-DIR [iso]: with "iso", DISC-DIR.iso is tried
  local name=$1 want_rc=$2 want=$3 disc=$4 out rc=0 got problems expected e ok=1
  out=$work/out/${disc##*/}${5:+-iso}
  "$try" --no-run --out "$out" "$disc${5:+.iso}" >"$out.log" 2>&1 || rc=$?
  [ -f "$out/report.md" ] || { kit_fail "$name: no report (exit $rc)"; sed 's/^/    /' "$out.log" | tail -5; return; }
  got=$(found "$out/report.md")
  problems=$(grep '^problem:' <<<"$got" | sort)
  expected=$(tr ';' '\n' <<<"$want" | grep '^problem:' | sort)
  [ "$rc" = "$want_rc" ] || ok=0
  [ "$problems" = "$expected" ] || ok=0
  while IFS= read -r e; do
    [ -z "$e" ] || grep -qxF -- "$e" <<<"$got" || ok=0
  done < <(tr ';' '\n' <<<"$want")
  if [ "$ok" = 1 ]; then
    kit_ok "$name: exit $rc${want:+, $want}"
  else
    kit_fail "$name: exit $rc (expected $want_rc), expected ${want:-nothing}, found:"
    sed 's/^/    /' <<<"$got"
  fi
}

mkdir -p "$work/out"
# --- an ISO image gives the same report as the folder ----------------------------------
# The report without the line that names the disc, and the model without it.
same_report() { # same_report NAME FOLDER-OUT ISO-OUT
  local a b
  a=$(grep -v '^- Disc: ' "$2/report.md")
  b=$(grep -v '^- Disc: ' "$3/report.md")
  if [ "$a" = "$b" ] && [ -n "$a" ]; then
    kit_ok "$1: the same report as the folder"
  else
    kit_fail "$1: the report differs from the folder's"
    diff <(echo "$a") <(echo "$b") | head -20 | sed 's/^/    /'
  fi
}
iso() { # iso FOLDER IMAGE [mkisofs options]: an image as a publisher would master it
  xorriso -as mkisofs -quiet -V DISC "${@:3}" -o "$2" "$1" >/dev/null 2>&1
}
# The table and the ISO images run layout checks only (no Wine): beside
# the roads below, which mostly wait.
table_cases() {
  local n=0 c name want_rc want change disc
  for c in "${cases[@]}"; do
    IFS='|' read -r name want_rc want change <<<"$c"
    n=$((n + 1))
    selected discs "$name" || continue
    disc=$work/case$n
    cp -a "$good" "$disc"
    (cd "$disc" && eval "$change") || { kit_fail "$name: the change failed"; continue; }
    run_case "$name" "$want_rc" "$want" "$disc"
  done

  # An ISO image gives the same report as the folder.
  if selected discs "ISO image"; then
    for c in "the sample disc|0||:" "AppPath names a missing file|1|problem:SETUP.ini:AppPath|ini_set AppPath 'Reader\\Setup.exe'" \
             "two names no key names, differing in case|1|problem:README.txt:|touch README.txt readme.TXT"; do
      IFS='|' read -r name want_rc want change <<<"$c"
      disc=$work/iso-$((++n))
      cp -a "$good" "$disc"
      (cd "$disc" && eval "$change")
      run_case "folder: $name" "$want_rc" "$want" "$disc"
      iso "$disc" "$disc.iso" -J -joliet-long || { kit_fail "xorriso cannot make $disc.iso"; continue; }
      mv "$disc" "$disc.folder"   # the image alone, as a publisher would hand it in
      run_case "ISO image: $name" "$want_rc" "$want" "$disc" iso
      same_report "ISO image: $name" "$work/out/${disc##*/}" "$work/out/${disc##*/}-iso"
    done
  fi

  # An image without Joliet names: Windows sees ISO 9660 names of eight and three
  # upper-case letters, so a long document name is not on that disc.
  if selected discs "ISO image"; then
    disc=$work/iso-plain
    cp -a "$good" "$disc"
    (cd "$disc" && mv SETUP.pdf 'Sample document.pdf' && ini_set PDF 'Sample document.pdf')
    run_case "folder: a long document name" 0 "" "$disc"
    iso "$disc" "$disc.iso" --norock
    run_case "ISO image without Joliet: a long document name" 1 "problem:SETUP.INI:PDF" "$disc" iso
  fi
}

# --- the roads: the launcher run under Wine ------------------------------------------------
# Each road in one line: title | boxes | first box's icon and buttons |
# programs started | document opened.
roads_seen() {
  python3 - "$1" <<'PY'
import json, os, sys
out = os.path.dirname(sys.argv[1])
for r in json.load(open(sys.argv[1]))["roads"]:
    b = r["boxes"][0] if r["boxes"] else None
    shots = all(x["screenshot"] and os.path.getsize(os.path.join(out, x["screenshot"])) for x in r["boxes"])
    print("%s | %d box(es)%s | %s | %s | opened %s" % (
        r["title"], len(r["boxes"]), "" if shots else " WITHOUT SCREENSHOT",
        "%s %s" % (b["icon"], "+".join(b["buttons"])) if b else "-",
        ", ".join(c["program"] for c in r["commands"]) or "-", r["document_opened"]))
PY
}
# What each road that started an installer says of it, one line a road:
# title | follows or not | its visible windows (class/title/matching
# settings, ";" between) | the proposals.
installer_seen() {
  python3 - "$1" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["roads"]:
    i = r.get("installer")
    if i is None:
        continue
    print("%s | %s | %s | %s" % (
        r["title"], "follows" if i["follows"] else "not seen",
        "; ".join("%s/%s/%s" % (w["class"], w["title"], ",".join(w["matches"]) or "-")
                  for w in sorted(i["windows"], key=lambda w: w["title"]) if w["visible"]),
        "; ".join(", ".join(p["lines"]) for p in i["proposals"]) or "-"))
PY
}
# proposal REPORT.json N: the settings file lines of the Nth proposal (from
# 0) of the first road with proposals; nothing when there is no such one.
proposal() {
  python3 - "$@" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["roads"]:
    p = r.get("installer", {}).get("proposals", [])
    if len(p) > int(sys.argv[2]):
        print("\n".join(p[int(sys.argv[2])]["lines"]))
        break
PY
}

# documents_seen REPORT.json: each road's boxes' answers, the program that
# got the document, and its window at the road's end.
documents_seen() {
  python3 - "$1" <<'PY'
import json, os, subprocess, sys
out = os.path.dirname(sys.argv[1])
for r in json.load(open(sys.argv[1]))["roads"]:
    shot = r.get("document_shot")
    white = ""
    if shot:
        white = subprocess.run(["convert", os.path.join(out, shot), "-fuzz", "3%", "-fill", "black", "+opaque",
                                "white", "-format", "%[fx:mean > 0.33 ? 1 : 0]", "info:"],
                               capture_output=True, text=True).stdout
    print("%s | %s | %s | %s | %s" % (r["title"], ",".join(b["answer"] for b in r["boxes"]) or "-",
                                      r.get("opened_in") or "not opened",
                                      "a page shown" if white == "1" else "no page" if shot else "no window",
                                      "window names the document" if "SETUP.pdf" in r.get("document_window", "")
                                      else "-"))
PY
}
# shots_seen NAME ROW...: each ROW "what|road folder/box|expected answers of
# shot_frame.py" for the report in $work/out/NAME.
shots_seen() {
  local out=$work/out/$1 row what box want
  shift
  for row in "$@"; do
    IFS='|' read -r what box want <<<"$row"
    expect_eq "$what" "$want" "$(python3 "$here/shot_frame.py" "$out/roads/${box%/*}/shots/${box#*/}.png" 2>&1)"
  done
}
all_yes="framed=yes title-bar=yes active=yes caption-text=yes close-button=yes"
# looks_seen NAME: "road: look..." of the boxes of each road of the report
# in $work/out/NAME, as the box driver read their buttons.
looks_seen() {
  local d
  for d in "$work/out/$1"/roads/*/; do
    [ -s "$d/boxes.txt" ] || continue
    printf '%s: %s\n' "$(basename "$d")" "$(awk -F'\t' '{ printf "%s%s", sep, $9; sep = " " }' "$d/boxes.txt")"
  done
}
run_roads() { # run_roads NAME EXIT DISC: the three roads of DISC; the report in $work/out/NAME
  local out=$work/out/$1 rc=0
  "$try" --out "$out" "$3" >"$out.log" 2>&1 || rc=$?
  expect_eq "$1: exit code" "$2" "$rc"
  [ "$rc" != 2 ] || sed 's/^/    /' "$out.log" | tail -5
}
# --- two at once, on a folder of stand-ins not yet built -----------------------------------
# Two lanes of the suite, or a publisher trying two discs, start try-disc.sh
# at the same moment on an empty folder of stand-in programs: both build
# into it, and each copies from it while the other may still be building.
# Both must run every road to its end, as one alone does.
two_at_once() {
  local at_once=$work/two-at-once pids n deadline rc
  mkdir -p "$at_once/programs"
  cp -a "$good" "$at_once/disc"
  i686-w64-mingw32-gcc -O2 -static -s -mwindows -o "$at_once/disc/Reader/AcroRdr.exe" \
    "$root/wine/programs/installer.c" || kit_fail "two at once: the 32-bit installer stand-in could not be built"
  # The second starts once the first has built its box driver, and is
  # still building the rest: the moment a second lane came in when two
  # first runs of the suite failed.
  pids=()
  for n in 1 2; do
    if [ "$n" = 2 ]; then
      deadline=$((SECONDS + 120))
      until [ -n "$(find "$at_once/programs" -name boxdrv.exe 2>/dev/null)" ] || [ $SECONDS -ge $deadline ]; do
        kill -0 "${pids[0]}" 2>/dev/null || break
        sleep 0.05
      done
    fi
    KIT_PROGRAMS=$at_once/programs "$try" --out "$work/out/two at once $n" "$at_once/disc" \
      >"$work/out/two at once $n.log" 2>&1 &
    pids+=($!)
  done
  for n in 1 2; do
    rc=0
    wait "${pids[$((n - 1))]}" || rc=$?
    expect_eq "two at once: run $n, exit code" 0 "$rc"
    [ "$rc" = 0 ] || sed 's/^/    /' "$work/out/two at once $n.log" | tail -5
    expect_eq "two at once: run $n, every road opened the document" "$(printf '%s\n' \
        "No reader installed | 1 box(es) | exclamation OK+Cancel | installer (stand-in), reader | opened True" \
        "An older reader (4.0) than Version=5 | 1 box(es) | question OK+Cancel | installer (stand-in), reader | opened True" \
        "A new enough reader (5.0) | 0 box(es) | - | reader | opened True")" \
      "$(roads_seen "$work/out/two at once $n/report.json" 2>&1)"
  done
}
if selected discs "two at once"; then
  kit_bg "$work/bg-two-at-once" two_at_once
fi
# The longest groups start first: at most two run at a time.
kit_bg "$work/bg-table" table_cases

# The three discs' roads, each beside the others (a disc copy and a report
# folder of their own).
roads_good() {
  run_roads "roads of the sample disc" 0 "$work/roads-good"
  expect_eq "roads of the sample disc: boxes, commands, document" \
    "$(printf '%s\n' \
      "No reader installed | 1 box(es) | exclamation OK+Cancel | installer (stand-in), reader | opened True" \
      "An older reader (4.0) than Version=5 | 1 box(es) | question OK+Cancel | installer (stand-in), reader | opened True" \
      "A new enough reader (5.0) | 0 box(es) | - | reader | opened True")" \
    "$(roads_seen "$work/out/roads of the sample disc/report.json")"
  expect_eq "roads of the sample disc: the HTML shows the screenshot" 1 \
    "$(grep -c '<img src="roads/no-reader/shots/box1.png"' "$work/out/roads of the sample disc/report.html")"
  shots_seen "roads of the sample disc" \
    "roads of the sample disc: the install question's shot has its frame and active title bar|no-reader/box1|$all_yes" \
    "roads of the sample disc: the update question's shot has its frame and active title bar|older/box1|$all_yes"
  expect_eq "roads of the sample disc: the boxes' buttons in the Light visual style" \
    "$(printf '%s\n' "no-reader: flat" "older: flat")" "$(looks_seen "roads of the sample disc")"
  # Its installer shows the class the settings name: followed, no warning.
  expect_eq "roads of the sample disc: the installer's window matches Class, the launcher follows" "$(printf '%s\n' \
      "No reader installed | follows | InstallShield_Win/Sample Reader Setup/Class | -" \
      "An older reader (4.0) than Version=5 | follows | InstallShield_Win/Sample Reader Setup/Class | -")" \
    "$(installer_seen "$work/out/roads of the sample disc/report.json")"
  expect_eq "roads of the sample disc: no finding" "" "$(findings_of "$work/out/roads of the sample disc/report.md")"
}
roads_lang19() {
  run_roads "roads with Language=19" 1 "$work/roads-lang19"
  expect_eq "roads with Language=19: the empty boxes are problems" "$(printf '%s\n' \
      'SETUP.ini | Language | road "No reader installed": box 1 has an empty caption' \
      'SETUP.ini | Language | road "No reader installed": box 1 has an empty text' \
      'SETUP.ini | Language | road "An older reader (4.0) than Version=5": box 1 has an empty caption' \
      'SETUP.ini | Language | road "An older reader (4.0) than Version=5": box 1 has an empty text')" \
    "$(sed -n 's/^| problem | \(.* | road .*\) |$/\1/p' "$work/out/roads with Language=19/report.md")"
  shots_seen "roads with Language=19" \
    "roads with Language=19: the empty box's title bar has no caption|no-reader/box1|framed=yes title-bar=yes active=yes caption-text=no close-button=yes"
}
roads_market() {
  local lines r who seen
  run_roads "roads with Language=0 and AnyViewer=1" 0 "$work/roads-market"
  lines=()
  for r in "No reader installed|1 box(es) | exclamation OK+Cancel | installer (stand-in), reader | opened True" \
    "No reader installed, a program for PDF documents on the system|0 box(es) | - | PDF viewer (stand-in) | opened True" \
    "An older reader (4.0) than Version=5|1 box(es) | question OK+Cancel | installer (stand-in), reader | opened True" \
    "A new enough reader (5.0)|0 box(es) | - | reader | opened True"; do
    for who in "an English user" "a Japanese user" "a Russian user"; do
      seen=${r#*|}
      # Japanese users are told to restart: the installer is not followed.
      [ "$who" = "a Japanese user" ] && [[ $seen == *installer* ]] &&
        seen="2 box(es) | question OK+Cancel | installer (stand-in) | opened False"
      lines+=("${r%%|*}: $who | $seen")
    done
  done
  expect_eq "roads with Language=0 and AnyViewer=1: boxes, commands, document" \
    "$(printf '%s\n' "${lines[@]}")" "$(roads_seen "$work/out/roads with Language=0 and AnyViewer=1/report.json")"
  # Each user's box in the user's language: caption (message 2) of English,
  # Japanese and Russian.
  expect_eq "roads with Language=0: the captions of the three users" \
    "$(for id in 2 1102 1402; do WINE_CATALOGUE=$root/res/catalogue.rc wine_cat_text $id; echo; done)" \
    "$(python3 -c 'import json, sys
for r in json.load(open(sys.argv[1]))["roads"]:
    if r["title"].startswith("No reader installed: "):
        print(r["boxes"][0]["caption"] if r["boxes"] else "-")' "$work/out/roads with Language=0 and AnyViewer=1/report.json")"
}
if selected discs roads; then
  # The 32-bit launcher reads the 32-bit registry view, so the installer on
  # the disc is the 32-bit build of the stand-in, as a real one would be.
  cp -a "$good" "$work/roads-good"
  i686-w64-mingw32-gcc -O2 -static -s -mwindows -o "$work/roads-good/Reader/AcroRdr.exe" \
    "$root/wine/programs/installer.c" || kit_fail "roads: the 32-bit installer stand-in could not be built"
  # A language the launcher has no texts for: its boxes come up empty.
  cp -a "$work/roads-good" "$work/roads-lang19"
  (cd "$work/roads-lang19" && ini_set Language 19)
  # The user's language and any viewer: every road for three users, and one
  # more with a program for PDF documents on the system.
  cp -a "$work/roads-good" "$work/roads-market"
  (cd "$work/roads-market" && ini_set Language 0 && ini_set AnyViewer 1)
  kit_bg "$work/bg-roads-good" roads_good
  kit_bg "$work/bg-roads-lang19" roads_lang19
  kit_bg "$work/bg-roads-market" roads_market
fi

# --- the disc's own viewer: a real one, SumatraPDF -----------------------------------------
# The sample disc with Viewer naming SumatraPDF's portable build: on the
# road where the user declines, and on the one whose installer cannot be
# started, the document shows in it; the report names it, with the command
# line the launcher gave it, and shows its window at the road's end (a
# page: mostly white, titled after the document). The other roads open the
# document as before.
roads_viewer() {
  local sumatra
  cp -a "$good" "$work/roads-viewer"
  i686-w64-mingw32-gcc -O2 -static -s -mwindows -o "$work/roads-viewer/Reader/AcroRdr.exe" \
    "$root/wine/programs/installer.c" || kit_fail "roads with Viewer: the 32-bit installer stand-in could not be built"
  mkdir -p "$work/roads-viewer/Viewer"
  cp "$root/build/real-programs/sumatrapdf/SumatraPDF-3.4.6-32.exe" "$work/roads-viewer/Viewer/SumatraPDF.exe"
  (cd "$work/roads-viewer" && ini_set Viewer 'Viewer\SumatraPDF.exe')
  run_roads "roads with Viewer" 0 "$work/roads-viewer"
  sumatra="SumatraPDF.exe, the disc's viewer (Viewer)"
  expect_eq "roads with Viewer: declined, or the installer missing, the document shows in the disc's viewer" \
    "$(printf '%s\n' \
      "No reader installed | OK | reader | no window | -" \
      "No reader installed, the user declines (Cancel) | CANCEL | $sumatra | a page shown | window names the document" \
      "No reader installed, the installer cannot be started (its file missing) | OK | $sumatra | a page shown | window names the document" \
      "An older reader (4.0) than Version=5 | OK | reader | no window | -" \
      "A new enough reader (5.0) | - | reader | no window | -")" \
    "$(documents_seen "$work/out/roads with Viewer/report.json")"
  expect_eq "roads with Viewer: the viewer's command line, as the launcher gave it" 2 \
    "$(grep -c "^| $sumatra | \"D:\\\\Viewer\\\\SUMA[^ ]*\.EXE\" \"D:\\\\SETUP.pdf\" |$" "$work/out/roads with Viewer/report.md")"
  expect_eq "roads with Viewer: no finding" "" "$(findings_of "$work/out/roads with Viewer/report.md")"
}
if selected discs "roads with Viewer"; then
  if "$root/scripts/real-programs.sh" --quiet; then
    kit_bg "$work/bg-roads-viewer" roads_viewer
  else
    kit_fail "roads with Viewer: scripts/real-programs.sh could not fetch SumatraPDF"
  fi
fi

# --- what the screenshot check tells apart, on drawn pictures -----------------------------
# A dialog face with a frame edge of three rows and, below it, a band of 18
# rows: black (Wine without a window manager draws no frame), or grey (the
# caption of an inactive window) with letters and a close button.
if selected discs "screenshot check"; then
  shot=$work/shots
  mkdir -p "$shot"
  face=(-size 383x199 xc:'rgb(240,240,240)' -fill 'rgb(245,245,245)' -draw 'rectangle 0,0 382,2')
  convert "${face[@]}" -fill black -draw 'rectangle 0,3 382,20' "$shot/black.png" &&
    convert "${face[@]}" -fill 'rgb(128,128,128)' -draw 'rectangle 3,3 379,20' \
      -fill white -draw 'rectangle 8,7 30,15' -fill 'rgb(212,208,200)' -draw 'rectangle 360,5 376,18' \
      -fill black -draw 'line 363,8 373,15' "$shot/grey.png" || kit_fail "screenshot check: convert cannot draw"
  cp "$shot/grey.png" "$shot/small.png"
  echo 383x199+320+284 | tee "$shot/black.rect" >"$shot/grey.rect"
  echo 400x220+310+274 >"$shot/small.rect"
  # what | picture | expected answers
  for row in "screenshot check: a black title bar is none|black|framed=yes title-bar=no active=no caption-text=no close-button=no" \
             "screenshot check: a grey title bar is inactive|grey|framed=yes title-bar=yes active=no caption-text=yes close-button=yes" \
             "screenshot check: a picture smaller than the window is not framed|small|framed=no title-bar=yes active=no caption-text=yes close-button=yes"; do
    IFS='|' read -r what pic want <<<"$row"
    expect_eq "$what" "$want" "$(python3 "$here/shot_frame.py" "$shot/$pic.png" 2>&1)"
  done
fi

# --- the installer's windows: a warning, its proposals, and the road trip -------------------
# An installer whose two windows are of class MsiDialogCloseClass: the
# sample settings (Version 5, the default Class) do not see it. It is
# Reader\Setup.exe, of the launcher's name: only its own windows are listed,
# none of the launcher's (its boxes, its watch window).
# The installer windows' roads, the stand-in's, then its road trips, each
# beside the NSIS installer's roads below (no folder in common).
msi_roads() {
  local out=$work/out/"installer windows: not matched"
  run_roads "installer windows: not matched" 0 "$msi"
  expect_eq "installer windows: not matched: both windows listed, none matched, two proposals" "$(printf '%s\n' \
      "No reader installed | not seen | MsiDialogCloseClass/Preparing to install/-; MsiDialogCloseClass/Sample Reader Setup/- | Class=MsiDialogCloseClass; Wnd1=Preparing to install, Wnd2=Sample Reader Setup" \
      "An older reader (4.0) than Version=5 | not seen | MsiDialogCloseClass/Preparing to install/-; MsiDialogCloseClass/Sample Reader Setup/- | Class=MsiDialogCloseClass; Wnd1=Preparing to install, Wnd2=Sample Reader Setup")" \
    "$(installer_seen "$out/report.json")"
  expect_eq "installer windows: not matched: one warning, on Class" "warning | SETUP.ini | Class" "$(findings_of "$out/report.md")"
  expect_eq "installer windows: not matched: the warning names the proposal and its Version" 1 \
    "$(grep -c '^| warning | SETUP.ini | Class | .*does not follow the disc.s installer by its windows.*Proposal: Set Class=MsiDialogCloseClass in the settings file (with Version 4 or 5)\.' "$out/report.md")"
  # The launcher's looks never find the windows; it goes by the installer's
  # family, whose end brings the document (where it knows the family).
  expect_eq "installer windows: not matched: each installer road says the launcher's looks never found it" 2 \
    "$(grep -c "^- The launcher's looks (every 5 s from -\?[0-9.]* s) never found what it watches for: it took the installer for gone at the end of its family (.*), which it knows only where it starts the installer itself: .* nor on Windows NT 4\.0\.$" "$out/report.md")"

  # The road trip: each proposal written into the settings, the next run
  # follows the installer and warns no more. The titles need Version 6.
  # The two trips share no folder: side by side.
  kit_bg "$work/bg-msi-trip0" msi_trip 0 ""
  kit_bg "$work/bg-msi-trip1" msi_trip 1 "Version=6"
}
msi_trip() { # msi_trip N EXTRA: proposal N (from 0) written into a copy, with EXTRA
  local trip=$1 extra=$2 fixed=$work/roads-msi-fixed$1 sets kv name
  local out=$work/out/"installer windows: not matched"
  cp -a "$msi" "$fixed"
  mapfile -t sets < <(proposal "$out/report.json" "$trip")
  trip=$((trip + 1))
  [ ${#sets[@]} -gt 0 ] || { kit_fail "installer windows: no proposal $trip to apply"; return; }
  [ -z "$extra" ] || sets+=("$extra")
  for kv in "${sets[@]}"; do (cd "$fixed" && ini_set "${kv%%=*}" "${kv#*=}"); done
  name="installer windows: proposal $trip applied (${sets[*]})"
  run_roads "$name" 0 "$fixed"
  expect_eq "$name: every installer road follows, no finding" "follows follows|" \
    "$(installer_seen "$work/out/$name/report.json" | cut -d'|' -f2 | xargs)|$(findings_of "$work/out/$name/report.md")"
}

if selected installers "installer windows"; then
  msi=$work/roads-msi
  cp -a "$good" "$msi"
  rm -f "$msi/Reader/AcroRdr.exe" "$msi/Reader/AcroRdr.cfg"
  i686-w64-mingw32-gcc -O2 -static -s -mwindows -o "$msi/Reader/Setup.exe" "$root/wine/programs/installer.c" ||
    kit_fail "installer windows: the 32-bit installer stand-in could not be built"
  printf '%s\r\n' '[Installer]' 'Show=titles' 'Class=MsiDialogCloseClass' 'Title1=Sample Reader Setup' \
    'Title2=Preparing to install' "ShowMs=$SAMPLE_INSTALLER_SHOW_MS" "Register=$SAMPLE_READER_WIN" >"$msi/Reader/Setup.cfg"
  (cd "$msi" && ini_set AppPath 'Reader\Setup.exe' && ini_set AppPath95A 'Reader\Setup.exe')
  kit_bg "$work/bg-msi" msi_roads
fi

# --- a real installer: NSIS, built here ---------------------------------------------------
# A wizard of two pages whose title changes with each page ("Stand-in
# Reader Setup: Installation Folder", then ": Installing" and ":
# Completed"), that installs a real reader (SumatraPDF under Acrobat's
# name), registers its application path and starts it, as many installers
# start what they installed: it stays open after the installer has ended.
# The road ends with the installer, not at its bound, and its windows are
# none of the installer's; but the launcher counts it among the
# installer's processes (its family), which do not end while it runs. The
# roads press its default buttons (Install, Close) to its end, and every
# page is in the report. Its windows are dialogs of
# class #32770: the report proposes a title, never the class, and only the
# last page's, the one still up when the installer ends; written into the
# settings, with the Version that titles need, every installer road
# follows it. A copy whose first page asks the user to tick a box (which
# the kit does not) waits until the road's bound ends it, and says so.
# (Named apart from SETUP.EXE, as a publisher's installer usually is.)
# Its install page stays a second, as a real one's does for longer: copying
# one small file alone, it could come and go between two of the recorder's
# looks, a tenth of a second apart, on a loaded machine.
nsis_build() { # nsis_build OUT [PAGE-LINE...]: the wizard, with those pages before the folder page
  local out=$1
  shift
  # shellcheck disable=SC2016 # $PROGRAMFILES and $INSTDIR are NSIS's own
  {
    printf '%s\n' 'Name "Stand-in Reader"' "OutFile \"$out\"" 'InstallDir "$PROGRAMFILES\Stand-in Reader"' \
      'RequestExecutionLevel admin' "$@" 'Page directory' 'Page instfiles' 'Section' '  SetOutPath "$INSTDIR"' \
      "  File \"$work/nsis/AcroRd32.exe\"" "  Exec '\"\$INSTDIR\\AcroRd32.exe\"'" \
      '  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\App Paths\AcroRd32.exe" "" "$INSTDIR\AcroRd32.exe"' \
      '  Sleep 1000' 'SectionEnd'
  } >"$work/nsis/reader.nsi"
  makensis -V2 "$work/nsis/reader.nsi" >"$work/nsis/makensis.log" 2>&1 ||
    { kit_fail "NSIS installer: makensis could not build it"; tail -5 "$work/nsis/makensis.log" | sed 's/^/    /'; return 1; }
}
# pages_seen REPORT.json: each installer road's visible windows, in the
# order shown, with the buttons pressed on them.
pages_seen() {
  python3 - "$1" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["roads"]:
    i = r.get("installer")
    if i:
        print("%s | %s" % (r["title"], "; ".join("%s [%s]" % (w["title"], ",".join(w["presses"]))
                                                 for w in i["windows"] if w["visible"])))
PY
}
# The NSIS wizard's roads, then those with its last page applied; beside
# them, the copies with a box to tick (one waits out the road's bound) and
# a licence to accept.
nsis_roads() {
  local last="Stand-in Reader Setup: Completed" out fixed sets kv
  run_roads "NSIS installer" 0 "$nsis"
  out=$work/out/"NSIS installer"
  expect_eq "NSIS installer: every page shown, its default button pressed, to the end" "$(printf '%s\n' \
      "No reader installed | Stand-in Reader Setup: Installation Folder [Install]; Stand-in Reader Setup: Installing []; $last [Close]" \
      "An older reader (4.0) than Version=5 | Stand-in Reader Setup: Installation Folder [Install]; Stand-in Reader Setup: Installing []; $last [Close]")" \
    "$(pages_seen "$out/report.json")"
  expect_eq "NSIS installer: the report's table lists every page" 6 \
    "$(grep -c '^| #32770 | Stand-in Reader Setup: \(Installation Folder\|Installing\|Completed\) | ' "$out/report.md")"
  expect_eq "NSIS installer: only the last page's title proposed, not the class" "$(printf '%s\n' \
      "No reader installed | not seen | #32770/$last/-; #32770/Stand-in Reader Setup: Installation Folder/-; #32770/Stand-in Reader Setup: Installing/- | Wnd1=$last, Wnd2=$last" \
      "An older reader (4.0) than Version=5 | not seen | #32770/$last/-; #32770/Stand-in Reader Setup: Installation Folder/-; #32770/Stand-in Reader Setup: Installing/- | Wnd1=$last, Wnd2=$last")" \
    "$(installer_seen "$out/report.json")"
  expect_eq "NSIS installer: the warning says Class cannot serve, and proposes the last page's title" 1 \
    "$(grep -c "^| warning | SETUP.ini | Wnd1 | .*cannot follow this installer reliably.*Proposal: Set Wnd1=$last, Wnd2=$last in the settings file (with a Version other than 4 and 5)" "$out/report.md")"
  expect_eq "NSIS installer: no road ended the installer at a bound" 0 \
    "$(grep -c '^- Outcome: .*the installer was still running' "$out/report.md")"
  # The proposal written so, with the Version that titles need, is followed.
  fixed=$work/roads-nsis-fixed
  cp -a "$nsis" "$fixed"
  mapfile -t sets < <(proposal "$out/report.json" 0)
  [ ${#sets[@]} -gt 0 ] || kit_fail "NSIS installer: no proposal to apply"
  sets+=(Version=6)
  for kv in "${sets[@]}"; do (cd "$fixed" && ini_set "${kv%%=*}" "${kv#*=}"); done
  run_roads "NSIS installer: last page applied" 0 "$fixed"
  expect_eq "NSIS installer: last page applied (${sets[*]}): every installer road follows, the document opens, no finding" \
    "follows follows|True True True|" \
    "$(installer_seen "$work/out/NSIS installer: last page applied/report.json" | cut -d'|' -f2 | xargs)|$(
      roads_seen "$work/out/NSIS installer: last page applied/report.json" | sed 's/.*opened //' | xargs)|$(
      findings_of "$work/out/NSIS installer: last page applied/report.md")"
  expect_eq "NSIS installer: last page applied: the real reader it put in place got the document, its page shown" \
    "$(printf '%s\n' \
      "No reader installed | OK | AcroRd32.exe, put in place by the installer | a page shown | window names the document" \
      "An older reader (5.0) than Version=6 | OK | AcroRd32.exe, put in place by the installer | a page shown | window names the document" \
      "A new enough reader (6.0) | - | reader | no window | -")" \
    "$(documents_seen "$work/out/NSIS installer: last page applied/report.json")"
}
nsis_box_roads() {
  local d
  for d in "box to tick|$tick" "licence to accept|$accept"; do
    ( rc=0; "$try" --out "$work/out/NSIS installer: a ${d%%|*}" "${d#*|}" >"$work/out/NSIS installer: a ${d%%|*}.log" 2>&1 ||
        rc=$?; echo "$rc" >"$work/out/NSIS installer: a ${d%%|*}.rc" ) &
  done
  wait
  expect_eq "NSIS installer: a box to tick, a licence to accept: exit codes" "0 0" \
    "$(cat "$work/out/NSIS installer: a box to tick.rc") $(cat "$work/out/NSIS installer: a licence to accept.rc")"
  expect_eq "NSIS installer: a box to tick: each installer road ended the waiting installer at the bound, nothing concluded" "2|2|0" \
    "$(grep -c "^- Outcome: .*the road was ended at its bound: the installer was still running 60 s after its start (it never ends, or waits for an answer the kit does not give), and was ended with the launcher; nothing is known of the installer's end" \
      "$work/out/NSIS installer: a box to tick/report.md")|$(grep -c '^- The road was ended at its bound, .* the kit concludes nothing about the installer.s end' \
      "$work/out/NSIS installer: a box to tick/report.md")|$(findings_of "$work/out/NSIS installer: a box to tick/report.md" | grep -c .)"
  # Its settings do not see the wizard, and the reader it opened keeps its
  # family from ending: the launcher waits for its cyclic check.
  expect_eq "NSIS installer: a licence to accept: ticked on each installer road, pressed through, the document at the cyclic check, and why" "2|2" \
    "$(grep -c '^- Outcome: .*the licence was accepted (ticked "I accept the terms of the License Agreement"); its pages were pressed through (Next >, Install, Close)' \
      "$work/out/NSIS installer: a licence to accept/report.md")|$(grep -c "^- Document opened: unknown; it would open at a cyclic check, .* because the launcher never saw the installer: .*; and what the installer started, AcroRd32\.exe, keeps the installer's family from ending while it runs" \
      "$work/out/NSIS installer: a licence to accept/report.md")"
}
if selected installers "NSIS installer"; then
  if ! command -v makensis >/dev/null; then
    kit_fail "NSIS installer: no makensis (scripts/install-deps.sh)"
  else
    nsis=$work/roads-nsis
    cp -a "$good" "$nsis"
    rm -f "$nsis/Reader/AcroRdr.exe" "$nsis/Reader/AcroRdr.cfg"
    # The reader it installs is a real one, SumatraPDF under Acrobat's
    # name: no stand-in logs its start, the recorder alone sees it.
    mkdir -p "$work/nsis"
    "$root/scripts/real-programs.sh" --quiet &&
      cp "$root/build/real-programs/sumatrapdf/SumatraPDF-3.4.6-32.exe" "$work/nsis/AcroRd32.exe" ||
      kit_fail "NSIS installer: scripts/real-programs.sh could not fetch SumatraPDF"
    if nsis_build "$nsis/Reader/RdrSetup.exe"; then
      (cd "$nsis" && ini_set AppPath 'Reader\RdrSetup.exe' && ini_set AppPath95A 'Reader\RdrSetup.exe')
      kit_bg "$work/bg-nsis" nsis_roads
    fi
    # A box to tick before the user may go on that is no licence's
    # acceptance: nothing to press, the road's bound ends the installer and
    # nothing is concluded. The licence's own box ("I accept the terms of
    # the License Agreement") is ticked, and the wizard pressed through. The
    # two discs' roads run side by side, beside the wizard's above.
    tick=$work/roads-nsis-tick accept=$work/roads-nsis-accept
    cp -a "$nsis" "$tick" && cp -a "$nsis" "$accept"
    if nsis_build "$tick/Reader/RdrSetup.exe" "LicenseData \"$work/nsis/reader.nsi\"" \
        'LicenseForceSelection checkbox "I have read the notes above"' 'Page license' &&
      nsis_build "$accept/Reader/RdrSetup.exe" "LicenseData \"$work/nsis/reader.nsi\"" 'LicenseForceSelection checkbox' \
        'Page license'; then
      kit_bg "$work/bg-nsis-boxes" nsis_box_roads
    fi
  fi
fi

# The checks run beside the others end here, their lines in the order started.
kit_join

# --- what it cannot run on --------------------------------------------------------------
if [ "$part" != discs ]; then
  printf 'not a disc\n' >"$work/notes.iso"
  # what | exit code | arguments
  refusals=(
    "no such disc|2|$work/none"
    "a file that is no ISO image|2|$work/notes.iso"
    "no disc given|2|--no-run"
    "an unknown option|2|--fast $good"
    "--help|0|--help"
  )
  expect_exit_codes "$try" "${refusals[@]}"
  # A file that is no disc leaves no report folder behind.
  printf 'hello\n' >"$work/notapdf.pdf"
  rm -rf "$root/build/try-disc/notapdf.pdf"
  rc=0
  msg=$("$try" "$work/notapdf.pdf" 2>&1) || rc=$?
  expect_eq "a text file as the disc: exit 2, what to give, no folder made" \
    "2|try-disc.sh: $work/notapdf.pdf: not a folder, nor an ISO 9660 image; give the disc folder or its image|no" \
    "$rc|$msg|$([ -e "$root/build/try-disc/notapdf.pdf" ] && echo yes || echo no)"
fi

# The report pages of the sample disc are there, and the HTML names the verdict.
if [ -z "$pattern" ] && [ "$part" != installers ]; then
  expect_eq "the sample disc's HTML report" "no problems, no warnings (exit code 0)" \
    "$(grep -o 'no problems, no warnings (exit code 0)' "$work/out/case1/report.html" 2>/dev/null | head -1)"
fi

kit_summary try-disc-test
