#!/usr/bin/env bash
# Tries a disc before it is pressed: checks its layout the way the launcher
# and Windows will read it, and writes a report.
#
#   scripts/try-disc.sh [--out DIR] [--no-run] [--times] [--pace SECONDS] DISC
#
#   DISC         a folder laid out as the disc will be, or an ISO 9660 image
#                of it (read with xorriso, as Windows reads a disc: the Joliet
#                names when the image has them, else the ISO 9660 names)
#   --out DIR    where the report goes (default build/try-disc/NAME/, NAME
#                being the folder's or the image's name)
#   --no-run     check the layout only, without running the disc
#   --times      after the report, how long each road took, its steps, and
#                the roads' total (on stderr)
#   --pace SECONDS
#                how long each page of the installer stays on the screen
#                before it is pressed, as a user reads it: 0 to 60, default
#                6; 0 presses each page at once
#   -h, --help   this text
#
# The layout checks run nothing. They find every launcher on the disc (the
# corvane setup SETUP.EXE under any name) and check, each with the file and
# the key to mend:
#   - the launcher is the 32-bit build, and its settings file lies beside it
#     (its name with "ini");
#   - AppPath (and AppPath95A, when given) names a program or a Windows
#     Installer package (.msi) on the disc, the
#     document (PDF, or the launcher's name with "pdf") and the menu program
#     (Exe, or Start.exe) are on the disc; names match without regard to case,
#     as on a CD under Windows, and two names that differ only in case are a
#     problem;
#   - Viewer, when given, names a Windows program on the disc, and its
#     command with the document fits 259 characters; a disc with Viewer
#     needs no AppPath (it asks nothing and installs nothing);
#   - Language is 1 to 18, or 0 for the user's language (then names outside
#     ASCII are a warning); AnyViewer is 0 or 1; Version is a reader's major
#     version, and no newer than the version an installer installs when its
#     version record says it installs Acrobat Reader (of any other
#     installer, a free reader's, the kit cannot tell the version it
#     installs: the report says so, without a finding);
#   - a package is read with msiinfo (Debian's msitools): that it is a
#     Windows Installer database (a file that is none is a problem, with
#     the reason), its ProductName, ProductVersion and Manufacturer (in the
#     report), and Version against ProductVersion when the product is
#     Acrobat Reader (else the kit cannot tell, without a finding);
#   - Class is used only with Version 4 or 5, Wnd1 and Wnd2 only otherwise
#     (a warning: the setting cannot take effect); for a package the
#     launcher watches its dialogs by their class whatever Version says
#     (Class, default MsiDialogCloseClass), unless Wnd1 and Wnd2 are both set;
#   - every path the launcher joins and both command lines fit 259 characters
#     with the disc as D: (the document command with a typical reader's path);
#   - autorun.inf's open= starts the launcher (a warning when there is none);
#   - keys the launcher does not know, given twice, or in a file saved as
#     UTF-8 with a byte-order mark or as UTF-16.
#
# Then it runs the disc's own launcher under Wine, the disc (a scratch copy)
# as D:, on three roads: no reader installed, a reader one major version
# older than Version, a reader of Version's major (stand-in readers, see
# wine/programs/reader.c), each in the locale whose code page is the one
# of the disc's Language; with Language=0 each road runs three times, for
# an English, a Japanese and a Russian user. With AnyViewer=1 a fourth road
# has no reader but a program for PDF documents (a stand-in), and the
# others have none. With Viewer (and AppPath) two roads more: no reader
# and the user declines (Cancel), and no reader and the installer cannot
# be started (its file taken off the road's copy of the disc); on both the
# document must show in the disc's viewer. Every box is answered OK
# (Cancel on the declined road). The installer runs as a reading user runs
# it: each of its pages stays on the screen --pace seconds (default 6),
# then gets its default action (the button Enter presses: a dialog's
# default button, a default push button of whatever class the framework
# draws it with, as Inno Setup's TNewButton; on a Windows Installer
# dialog, whose default Wine does not mark, its Install, Next, Finish or
# OK; else the focused button), never a button that cancels or goes back,
# up to 20 presses. A page whose button waits for the licence to be
# accepted gets the box (or option) that accepts it ticked ("I accept the
# terms..."), never one that declines, and its button pressed a second
# later; the report says the licence was accepted. A page that waits for
# any other choice waits, as for its user; the launcher watches it on its
# own 5-second timer. A road ends
# when its outcome is known: the installer and the launcher have both
# ended. An installer still running 60 s after its start (10 times the
# pace when that is longer; one that never ends, or waits for an answer
# the kit does not give) is ended, with the launcher: the road says it was
# ended at its bound and concludes nothing about the installer's end. A
# launcher still waiting 10 s after the installer has ended (it did not
# see it go) is ended; the report says when it would open the document. The roads run side by
# side, six at a time (KIT_ROAD_JOBS=N for another number), each in its
# own Wine prefix and virtual display, copied from a prefix made once and
# kept in build/kit-prefixes/ (one per Wine build, locale and visual
# style). Each road records every top-level window the installer's
# processes show, with the button pressed on it, marks those the
# launcher's Class or Wnd1/Wnd2 match, says whether the launcher follows
# the installer to its end and, when it does not, proposes settings that
# would: only windows still on the screen when the installer ends (a
# wizard's last page), a warning. For each road the report says when the
# document opened in the launcher's own time: at the installer's end (N s
# after it), at a cyclic check (3 min 20 s after the launcher's watch
# began, or after its first look that found the installer), or at the
# time-out (15 min); a document later than 30 s after the installer's end
# is a warning with the reason (the installer went between two of the
# launcher's looks, or was never seen). The verdict on the installer rests
# on what the launcher saw: when its watch window came (the recorder sees
# it) and which of its looks, every 5 s from then, found the installer's
# windows. Each road
# records its boxes (caption, text, icon, buttons, a screenshot), every
# program the launcher started (and those started from it) with its
# command line, and whether the document opened: a program started on the
# document, whichever it is (a stand-in reader, a reader a real installer
# put in place, the system's program for PDF documents, the disc's
# viewer), named in the report, with a screenshot of the window that shows
# the document at the road's end. An empty box, a launcher that does not
# end, or a document that does not open with a new enough reader, after
# the installer ran to its end, or in the disc's viewer where it is due,
# is a problem. The
# 32-bit launcher runs in the root of scripts/wow64-root.sh (made on first
# use, several minutes), whose Wine runs 32-bit programs.
#
# The stand-in programs of the roads are built once into build/wine-programs
# and kept there (KIT_PROGRAMS=DIR for another folder); several try-disc.sh
# at once share it safely.
#
# The report: DIR/report.html, its Markdown twin DIR/report.md (also printed
# here) and the model they are made from, DIR/report.json. Problems come
# first, then what each launcher reads and the command lines it builds, then
# the roads the disc was run on, each with the installer's windows.
#
# Exit codes: 0 no problem (warnings allowed); 1 problems; 2 could not run
# (no such disc, an image xorriso cannot read, python3 or xorriso missing, the
# roads cannot run: no Wine that runs the launcher, no stand-ins built).
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
KIT=$ROOT/scripts/kit
PROGRAMS=${KIT_PROGRAMS:-$ROOT/build/wine-programs}

die() { printf 'try-disc.sh: %s\n' "$*" >&2; exit 2; }
usage() { sed -n '2,/^set -uo/p' "$0" | sed -e '/^set -uo/d' -e 's/^# \{0,1\}//'; }

OUT="" RUN_ROADS=1 DISC="" TIMES=0 PACE=6
while [ $# -gt 0 ]; do
  case $1 in
    --out) [ $# -ge 2 ] || die "--out needs a folder"; OUT=$2; shift 2 ;;
    --no-run) RUN_ROADS=0; shift ;;
    --times) TIMES=1; shift ;;
    --pace)
      [ $# -ge 2 ] || die "--pace needs a number of seconds"
      [[ $2 =~ ^([0-9]|[1-5][0-9]|60)(\.[0-9])?$ ]] || die "--pace $2: give the seconds each page stays up, 0 to 60"
      PACE=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) die "unknown option $1 (see --help)" ;;
    *) [ -z "$DISC" ] || die "more than one disc given: $DISC, $1"; DISC=$1; shift ;;
  esac
done
[ -n "$DISC" ] || die "no disc given (see --help)"
[ -e "$DISC" ] || die "$DISC: no such folder or image"
[ -x /usr/bin/python3 ] || die "no /usr/bin/python3 (scripts/install-deps.sh)"
DISC=$(cd "$(dirname "$DISC")" && pwd)/$(basename "$DISC")
NAME=$(basename "$DISC")
NAME=${NAME%.[iI][sS][oO]}
OUT=${OUT:-$ROOT/build/try-disc/$NAME}
# Neither a folder nor an image: said before the report's folder is made.
DISC_TREE=""    # the image's tree that Windows reads (Joliet or ISO 9660)
if [ ! -d "$DISC" ]; then
  DISC_TREE=$("$KIT/isotree.py" "$DISC") ||
    die "$DISC: not a folder, nor an ISO 9660 image; give the disc folder or its image"
fi
mkdir -p "$OUT" || die "$OUT: cannot be made"
OUT=$(cd "$OUT" && pwd)
MODEL=$OUT/report.json

# Each stage reads and writes the variables below; a stage that cannot do its
# work says why and ends the script with exit code 2.
DISC_ROOT=""    # the disc's files, as a folder
DISC_KIND=""    # how they were read, for the report
ROADS_NOTE=""
VERDICT=""
ROADS_MS=""     # the roads' wall time, for --times

# --- stage: open the disc ---------------------------------------------------------
stage_open() {
  if [ -d "$DISC" ]; then
    DISC_ROOT=$DISC DISC_KIND="a folder"
    return
  fi
  # An image: its volume descriptors say whether Windows will see Joliet
  # names; xorriso then extracts that tree (never the Rock Ridge one, which
  # Windows does not read).
  command -v xorriso >/dev/null || die "no xorriso to read $DISC (apt-get install xorriso)"
  DISC_ROOT=$OUT/disc
  DISC_KIND="an ISO 9660 image read with $(xorriso -version 2>/dev/null | head -1 | cut -d: -f1 | sed 's/ *$//')"
  rm -rf "$DISC_ROOT"
  xorriso -osirrox on -read_fs norock -indev "$DISC" -extract / "$DISC_ROOT" >"$OUT/xorriso.log" 2>&1 ||
    die "$DISC: xorriso cannot read it (see $OUT/xorriso.log)"
  # xorriso keeps the files of a CD read-only.
  chmod -R u+w "$DISC_ROOT"
}

# --- stage: layout checks -----------------------------------------------------------
stage_layout() {
  local rc=0
  # make-disc.sh names the image where it will lie, and gives its account
  # of the disc (KIT_MADE_BY): the report then speaks its options.
  "$KIT/disccheck.py" --disc "$DISC_ROOT" --model "$MODEL" --name "$NAME" --source "${KIT_SHOWN_SOURCE:-$DISC}" \
    --kind "$DISC_KIND" ${DISC_TREE:+--tree "$DISC_TREE"} --roads-note "$ROADS_NOTE" \
    ${KIT_MADE_BY:+--made-by "$KIT_MADE_BY"} >/dev/null || rc=$?
  [ "$rc" -le 1 ] || die "the layout checks could not run"
}

# --- stage: roads ---------------------------------------------------------------------
# Runs the launcher on its roads (scripts/kit/roads.sh) and adds what
# they showed to the model. The 32-bit launcher runs in the root of
# scripts/wow64-root.sh, whose Wine runs 32-bit programs.
stage_roads() {
  # The root sees this repository only: the roads run in a folder of its build/.
  local work=$ROOT/build/try-disc-roads/$NAME.$$ tools v rc=0 machine road
  tools=$work/tools
  # shellcheck disable=SC2064 # the folder is known now
  trap "rm -rf '$work'" EXIT
  rm -rf "$OUT/roads"
  mkdir -p "$tools" "$OUT/roads"
  # shellcheck source=../wine/wine.sh
  . "$ROOT/wine/wine.sh"
  wine_build_programs "$PROGRAMS" || die "the stand-in programs could not be built into $PROGRAMS (scripts/install-deps.sh)"
  cp "$PROGRAMS/"{boxdrv,winrec}.exe "$tools/" &&
    cp -a "$DISC_ROOT" "$work/disc" || die "cannot copy the disc to $work"
  # Wine's font of the boxes' close buttons (Debian's fonts-wine), which the
  # root has not: without it the button shows a letter instead of the cross.
  cp /usr/share/wine/fonts/marlett.ttf "$tools/" 2>/dev/null || true
  # Why no road can run, in this script's name.
  if ! KIT_PACE=$PACE "$KIT/roads.py" plan "$MODEL" "$work/disc" "$work" "$tools" >"$work/plan" 2>"$work/plan.err"; then
    sed 's/^[A-Za-z_]*\.py: /try-disc.sh: /' "$work/plan.err" >&2
    "$KIT/roads.py" collect "$MODEL" "$work" "$OUT" || die "the model could not be written"
    rm -rf "$work"
    return
  fi
  # The stand-in readers of the versions the roads need, built once for
  # each version and kept beside the other stand-ins.
  for v in $(sed -n 's/^VERSIONS=(\(.*\))$/\1/p' "$work/plan"); do
    road=$PROGRAMS/reader-kit-$v.exe
    if wine_stale "$road" "${WINE_READER_SOURCES[@]}"; then
      # Built aside, then put in place whole: another try-disc.sh may be
      # copying the same reader at this moment.
      wine_build_reader x86_64-w64-mingw32-gcc x86_64-w64-mingw32-windres "$road.$$" "$v.0" &&
        mv -f "$road.$$" "$road" ||
        { rm -f "$road.$$"; die "the stand-in reader $v.0 could not be built"; }
    fi
    cp "$road" "$tools/reader-$v.exe" || die "cannot copy the stand-in reader to $tools"
  done
  machine=$(sed -n 's/^MACHINE=//p' "$work/plan")
  echo "try-disc.sh: running the launcher on its roads under Wine ..." >&2
  ROADS_START=$(date +%s%N)
  if [ "$machine" = i386 ] && [ -z "${WOW64_ROOT_INSIDE:-}" ]; then
    "$ROOT/scripts/wow64-root.sh" run "$KIT/roads.sh" "$work/plan" >"$OUT/roads/roads.log" 2>&1 || rc=$?
  else
    "$KIT/roads.sh" "$work/plan" >"$OUT/roads/roads.log" 2>&1 || rc=$?
  fi
  for road in "$work"/*/result; do
    road=${road%/result}
    mkdir -p "$OUT/roads/${road##*/}"
    cp -a "$road"/{boxes.txt,events.log,windows.txt,result,steps,launcher.out,shots} "$OUT/roads/${road##*/}/" 2>/dev/null
  done
  ROADS_MS=$((($(date +%s%N) - ROADS_START) / 1000000))
  rm -rf "$work"
  [ "$rc" = 0 ] || { tail -n 5 "$OUT/roads/roads.log" >&2; die "the roads could not run (see $OUT/roads/roads.log)"; }
  "$KIT/roads.py" collect "$MODEL" "$OUT/roads" "$OUT" || die "the roads' results could not be read"
}

# --- stage: report --------------------------------------------------------------------
# Sets VERDICT: 0 no problem, 1 problems.
stage_report() {
  VERDICT=0
  "$KIT/report.py" "$MODEL" "$OUT/report.html" "$OUT/report.md" || VERDICT=$?
  [ "$VERDICT" -le 1 ] || die "the report could not be written"
}

[ "$RUN_ROADS" = 1 ] || ROADS_NOTE="Not run (--no-run)."
stage_open
stage_layout
[ "$RUN_ROADS" = 0 ] || stage_roads
stage_report

# --times: each road's wall time and the steps it took to get there (seconds
# from the road's start), then the roads' total.
print_times() {
  local d
  {
    echo "road times (seconds from each road's start):"
    for d in "$OUT"/roads/*/; do
      [ -f "$d/result" ] || continue
      printf '  %-16s %6s s   %s\n' "$(basename "$d")" "$(sed -n 's/^seconds=//p' "$d/result")" \
        "$(awk -F'\t' '{ printf "%s%s %s", sep, $1, $2; sep = ", " }' "$d/steps" 2>/dev/null)"
    done
    LC_ALL=C printf '  %-16s %6.1f s   (the roads side by side, %s at a time)\n' total \
      "$(LC_ALL=C awk -v ms="$ROADS_MS" 'BEGIN { print ms / 1000 }')" "${KIT_ROAD_JOBS:-6}"
  } >&2
}

cat "$OUT/report.md"
echo
# make-disc.sh names the report where it puts it.
[ -n "${KIT_MADE_BY:-}" ] || echo "report: $OUT/report.html"
[ "$TIMES" = 0 ] || [ -z "$ROADS_MS" ] || print_times
exit "$VERDICT"
