#!/usr/bin/env bash
# End-to-end suite: the real SETUP.EXE under Wine, on a virtual display,
# with a real registry, real files, real message boxes and real program
# starts.
#
#   tests/e2e/run.sh [--platform win64|win32] [-k PATTERN] [--list] [--keep]
#
#   --platform P  win64 (default): dist/win64/SETUP.EXE under this machine's
#                 64-bit Wine; win32: the shipped dist/win32/SETUP.EXE in a
#                 64-bit (WoW64) prefix of the Wine in the root that
#                 scripts/wow64-root.sh makes (and caches), where the whole
#                 suite then runs, with the readers and the installer
#                 stand-in built for i686, and also the scenarios with
#                 the real programs (real_*: scripts/real-programs.sh,
#                 wine/build-inno-installer.sh, wine/build-msi-package.sh),
#                 which are 32-bit
#   -k PATTERN   run only scenarios whose name matches the bash glob *PATTERN*
#   --list       print the scenario names and descriptions, run nothing
#   --keep       keep the per-scenario Wine prefixes (build/e2e-work/run.XXXXXX)
#
# Folders are per platform: with win32, build/e2e-prefix-win32,
# build/e2e-results-win32 and so on.
#
# Environment:
#   E2E_SETUP        the launcher to test (default: the platform's)
#   E2E_WINE, E2E_WINESERVER   the Wine loader and server to run it with
#                    (default /usr/lib/wine/wine64, /usr/lib/wine/wineserver64)
#   E2E_FRESH=1      rebuild the cached template prefix (build/e2e-prefix)
#   E2E_PREFIX_TEMPLATE=DIR  the cached template prefix (default build/e2e-prefix)
#   E2E_JOBS=N       scenarios run at once, each on its own display (default 4:
#                    a scenario mostly waits, on two cores as well)
#   E2E_RESULTS=DIR  where results go (default build/e2e-results)
#   E2E_TIME_SCALE=N every deadline (limit, wait_event, ...) times N
#                    (default 1; 3 where 32-bit code runs under an emulator,
#                    see scripts/wow64-root.sh): a deadline never delays a
#                    scenario that passes
#
# Every scenario gets a fresh Wine prefix (a copy of one template prefix), a
# disc folder mapped as drive D:, its own SETUP.ini and registry entries, and
# the stand-in programs of wine/programs.  The launcher's message boxes are
# read and answered by boxdrv.exe; the stand-ins record the command lines they
# receive in one event log.  Every prefix has Wine's Light visual style
# turned on, as Windows XP and later have theirs: the driver reads how the
# buttons of each box are drawn, and the launcher's must be flat, themed
# ones (its manifest asks for version 6 of the common controls), not the
# bevelled buttons of Windows 2000.  Nothing waits a set time (but the one scenario
# about the launcher's own 5-second timer): every wait is for an event (a log
# line, a window, a process ending) with a deadline, so a slow or loaded
# machine only makes the suite slower.  Results, box screenshots
# included, are kept in build/e2e-results/<scenario>/.  Prints PASS/FAIL per
# scenario and a closing "N passed, N failed" line; exits 1 when a scenario
# failed, 2 when the suite could not run.
set -uo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
# shellcheck source=../../wine/wine.sh
. "$ROOT/wine/wine.sh"

ARGV=("$@")
PLATFORM=win64
FILTER=""
KEEP=0
LIST=0
while [ $# -gt 0 ]; do
  case $1 in
    --platform) PLATFORM=${2:?--platform needs win64 or win32}; shift 2 ;;
    -k) FILTER=${2:?-k needs a pattern}; shift 2 ;;
    --keep) KEEP=1; shift ;;
    --list) LIST=1; shift ;;
    -h|--help) sed -n '2,35p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

# --list needs no Wine: the scenarios are the same on both platforms.
[ "$LIST" = 1 ] && PLATFORM=win64
# The real programs come from the npm registry, and the WoW64 root has no
# client for it: on win32 they are fetched here, before the suite enters
# the root, when a scenario of this run needs them (a copy already fetched
# is only checked).  Inside, the suite finds them in place.
if [ "$PLATFORM" = win32 ] && [ -z "${WOW64_ROOT_INSIDE:-}" ]; then
  while read -r name _; do
    [[ $name == real_* && $name == *$FILTER* ]] || continue
    "$ROOT/scripts/real-programs.sh" --quiet ||
      wine_say "run.sh: the real programs could not be fetched: the real_* scenarios will fail"
    # The bootstrappers need makensis, which the root lacks: the packages
    # are built here, into the builder's cache, where the suite finds them.
    "$ROOT/wine/build-msi-package.sh" --quiet "$ROOT/build/e2e-tools-win32" ||
      wine_say "run.sh: the Windows Installer packages could not be built: the real_msi_* scenarios will fail"
    break
  done < <("$0" --list)
fi
wine_platform "$PLATFORM" "$0" "${ARGV[@]}"
WINE=${E2E_WINE:-$WINE}
# shellcheck disable=SC2034 # called by wine/wine.sh
WINESERVER=${E2E_WINESERVER:-$WINESERVER}
SETUP_EXE=${E2E_SETUP:-$WINE_SETUP}
CATALOGUE=$WINE_CATALOGUE
TOOLS=$ROOT/build/e2e-tools$WINE_SUFFIX
TEMPLATE=${E2E_PREFIX_TEMPLATE:-$ROOT/build/e2e-prefix$WINE_SUFFIX}
# A run's own folder (made below): in the WoW64 root every run is the first
# process of its namespace, so a PID would not tell two runs apart.
WORK=""
RESULTS=${E2E_RESULTS:-$ROOT/build/e2e-results$WINE_SUFFIX}
TIME_SCALE=${E2E_TIME_SCALE:-1}
[ "${WOW64_CPU32:-native}" = native ] || TIME_SCALE=${E2E_TIME_SCALE:-3}
# The programs the launcher starts are built for its platform; the suite's
# own tools stay x86_64 (wine/build-programs.sh).
export E2E_STANDIN_CC=${E2E_STANDIN_CC:-$WINE_MINGW-gcc} E2E_STANDIN_WINDRES=${E2E_STANDIN_WINDRES:-$WINE_MINGW-windres}

wine_env clear-locale

# ---------------------------------------------------------------- helpers --

# Box fields are written escaped: backslash, tab, CR and LF as \\ \t \r \n.
esc() {
  local s=$1
  s=${s//\\/\\\\}
  s=${s//$'\t'/\\t}
  s=${s//$'\r'/\\r}
  s=${s//$'\n'/\\n}
  printf '%s' "$s"
}

# TEXT as the ANSI calls hand it over on a system of code page 1252 (a
# Western Windows): every character outside that code page becomes a
# question mark.  (Windows spells a few such letters with a look-alike
# instead, "best fit"; none of the texts this is used on holds one.)
in_cp1252() {
  # Beside ASCII and Latin-1's letters (U+00A0 to U+00FF), these.
  # shellcheck disable=SC1111 # the quotation marks are among them
  local LC_ALL=C.UTF-8 s=$1 out="" c n i more="€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"
  for ((i = 0; i < ${#s}; i++)); do
    c=${s:i:1}
    printf -v n '%d' "'$c"
    if ((n < 128 || (n >= 160 && n <= 255))) || [[ $more == *"$c"* ]]; then
      out+=$c
    else
      out+='?'
    fi
  done
  printf '%s' "$out"
}

# page_pdf FILE: a real one-page PDF document (A4, a heading and a line of
# text), its cross-reference table right, as a viewer reads it.
page_pdf() {
  local LC_ALL=C out obj=() off=() i stream xref
  stream='BT /F1 32 Tf 72 740 Td (corvane setup) Tj /F1 16 Tf 0 -40 Td (The document opens in the viewer.) Tj ET'
  obj[1]='<</Type/Catalog/Pages 2 0 R>>'
  obj[2]='<</Type/Pages/Kids[3 0 R]/Count 1>>'
  obj[3]='<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>'
  obj[4]="<</Length ${#stream}>>"$'\nstream\n'"$stream"$'\nendstream'
  obj[5]='<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>'
  out=$'%PDF-1.4\n'
  for i in 1 2 3 4 5; do
    off[i]=${#out}
    out+="$i 0 obj"$'\n'"${obj[i]}"$'\nendobj\n'
  done
  xref=${#out}
  out+=$'xref\n0 6\n0000000000 65535 f \n'
  for i in 1 2 3 4 5; do printf -v i '%010d 00000 n \n' "${off[i]}"; out+=$i; done
  out+=$'trailer\n<</Size 6/Root 1 0 R>>\nstartxref\n'"$xref"$'\n%%EOF\n'
  printf '%s' "$out" >"$1"
}

# wsprintf-style filling of every %s with one value.
fill() { local t=$1 v=$2; printf '%s' "${t//%s/$v}"; }

# English texts of the launcher's boxes.
EN_M1="Adobe Acrobat Reader is not installed. You can not open this file without Adobe Acrobat Reader. Do you want to install Adobe Acrobat Reader?"
EN_M3="If possible, install Acrobat%s. Do you want to install Adobe Acrobat Reader %s?"
EN_M11="After the Acrobat Reader software is installed you may need to restart your PC. Restart it and run the CD %s program to display the CD menu. With Acrobat installed, you can view any PDF documents on the CD."
JA_M11=$'Acrobat Readerのｾｯﾄｱｯﾌﾟが終了すると、PCの再起動を要求することがあります。\nPCを再起動した後、CDの中の%sを実行してCDﾒﾆｭｰを開いて下さい。'
INI_ERROR="Not found AppPath. Please check ini_file."
WATCH_CLASS=QorpdfCDWClass
WATCH_SEEN="found title=corvane setup visible=0"

# -------------------------------------------------- scenario declarations --
# A scenario is a function sc_NAME that only declares, through these calls:
#   desc TEXT                         one line for the report
#   locale LANG                       Unix locale of every Wine process
#   disc_dir DIR                      folder of D: that holds the launcher
#   launcher_dir WINPATH              a folder of C: that holds the launcher,
#                                     its settings and its document instead
#                                     (UTF-8: any letters)
#   launcher_name NAME                the launcher's file name (default
#                                     SETUP.EXE); its settings and document
#                                     bear the same name with .ini and .pdf
#                                     (UTF-8: any letters)
#   start_short                       start the launcher by its short (8.3)
#                                     name in the scenario's prefix
#   report_document                   the reader stand-ins also log what they
#                                     made of their command line, read in
#                                     Unicode: "reader-args|N" and
#                                     "reader-document|LONG PATH|exists"
#   ini LINE...                       SETUP.ini lines (no call: no file)
#   args ARG...                       command-line arguments of the launcher
#   put VARIANT WINPATH               a stand-in at a C: or D: path; VARIANT is
#                                     reader-45|reader-50|reader-60|reader-nover|
#                                     planted|installer
#   text_file WINPATH LINE...         a text file of these lines (CRLF), e.g.
#                                     another folder's settings
#   cfg WINPATH KEY=VALUE...          the installer stand-in's settings
#                                     (wine/programs/installer.c)
#   appkey NAME VALUE                 HKLM ...\App Paths\NAME default value
#   pdfviewer WINPATH|-               the program the system opens .pdf
#                                     documents with (its shell\open command);
#                                     - : none (Wine's own, winebrowser, removed)
#   answers LIST                      button answers, e.g. ok,cancel
#   box CAPTION TEXT ICON BUTTONS PRESSED   an expected box, in order
#   look flat|bevelled|-              the buttons of the boxes declared after
#                                     it (default flat: the visual style;
#                                     -: not compared)
#   event KIND TEXT                   an expected event-log line, in order;
#                                     @SHORT(path)@ in TEXT is that path's
#                                     short form in the scenario's prefix
#                                     (path in UTF-8, the short form too);
#                                     @INSTALLED(path)@ the same, of a file
#                                     that is there only after the run
#   real KIND WINPATH                 a real program or document at a C: or
#                                     D: path (win32 only, see "The real
#                                     programs" below): viewer (SumatraPDF,
#                                     its licence beside it), viewer-setup
#                                     (the Inno Setup installer of it,
#                                     wine/build-inno-installer.sh), page (a
#                                     one-page PDF it can show), and of
#                                     wine/build-msi-package.sh: msi-package
#                                     (LumenReader.msi), msi-setup (its
#                                     bootstrapper setup.exe), msi-setup-nowait
#                                     (setup-nowait.exe), acro-package
#                                     (AcroReader.msi)
#   within SECONDS                    the document must be shown (step viewer
#                                     or shown_event) within SECONDS of the
#                                     launcher's start; the time it took goes
#                                     into shown.txt of the results
#   step CMD ARG...                   an action while the launcher runs
#   absent_at_exit KIND               KIND must not be logged when it exits
#   searched WINDIR                   the platform must look into this folder
#                                     of C: or D: while the launcher runs (a
#                                     program start looks for the program's
#                                     file there, even a missing one)
#   ends exit|running                 the launcher exits with 0 (default), or
#                                     is still running after the steps
#   limit SECONDS                     deadline of the launcher (default 120)
#   program VARIANT ARG...            run this stand-in (e.g. mbox) instead of
#                                     the launcher; several run one after the
#                                     other; their boxes carry VARIANT.exe
#   windows VERSION                   Wine reports that Windows to every
#                                     program (HKCU\Software\Wine Version:
#                                     win95 ... win10); checked before the
#                                     launcher starts with osver.exe
#   boxes_cp1252                      the boxes declared after it as the ANSI
#                                     calls show them on a system of code
#                                     page 1252: a letter it lacks is a ?
# Steps (every wait ends as soon as its event is there, at the latest after
# SECS or 120 s):
#   wait_event KIND [SECS]  wait until KIND is logged
#   no_event KIND           KIND is not logged yet
#   watch EXPECTED          the watch window, as poke.exe reports it
#   poke N [logged]         hand N timer ticks to the watch window, each
#                           handled before the next; the watch must go on;
#                           with "logged" poke.exe logs them as
#                           "poke|found ..., ticks=N, after=present", so
#                           that events can place them among the others
#   poke_to_end N           post ticks until the watch window goes away, at
#                           most N, a quarter second apart (it may be gone
#                           already, when the launcher has ended by its own
#                           timer); then the launcher ends
#   register WINPATH        App Paths\AcroRd32.exe names WINPATH from now on,
#                           as a reader installed behind the watcher's back
#   release                 the installer stand-in ends its installation:
#                           until then its windows stay up; waits until it
#                           logged installer-exit
#   real_ticks N            let N ticks of the launcher's own 5-second timer
#                           pass: N x 5 s and one more from the moment the
#                           step watch saw the watch window.  The one wait
#                           for a time, for scenarios about the real timer.
#   alive                   the launcher is still running
#   wizard_shows CLASS      wait until a window of CLASS is on the screen (a
#                           real installer's wizard)
#   wizard CLASS [READ]     press that wizard through its pages as a user
#                           accepting every default (tests/e2e/realwin.c),
#                           until it is gone and its process has ended; each
#                           page stays READ seconds (default 0) on the
#                           screen before it is pressed, a user's reading
#                           pace; a licence's box that accepts is ticked
#                           first ("wizard|TITLE|[x] BOX TEXT"); each press
#                           is logged as "wizard|TITLE|BUTTON", each page
#                           photographed
#   giveup CLASS [READ]     the same user gives up: Cancel on the first
#                           page, Yes where asked whether he is sure, then
#                           the default buttons (Finish)
#   no_window CLASS         no window of CLASS is on the screen
#   viewer CLASS TEXT       wait until the viewer's window of CLASS shows a
#                           page and its title holds TEXT; it is logged as
#                           "viewer|PROGRAM FILE|TITLE", photographed
#                           (viewer.png in the results) and closed
#   shown_event KIND        wait until KIND is logged (a reader stand-in
#                           that got the document), by the time of within
# After the steps and the launcher's end the harness releases the installer
# (if it still runs), stops the box driver and waits until every process of
# the scenario's prefix has ended; only then are the boxes and the event log
# compared with what was declared.

# Deadline of every wait of a scenario that names none.  A wait ends as soon
# as its event is there, so only a failing scenario takes this long.
DEADLINE=$((120 * TIME_SCALE))
# The real viewer's window, from the start of its step: started by then.
VIEWER_DEADLINE=$((60 * TIME_SCALE))

reset_decl() {
  DESC="" LOCALE=en_US.UTF-8 DISC_DIR="" LAUNCHER_DIR="" REPORT_DOCUMENT="" INI_SET=0 LIMIT=$DEADLINE ENDS=exit ANSWERS="" SEARCHED=""
  INI_LINES=() ARGS=() PUTS=() CFGS=() APPKEYS=() BOXES=() EVENTS=() STEPS=() ABSENT=() TEXT_FILES=()
  PDF_VIEWER="" WIN_VERSION="" BOX_CP1252=0 WITHIN=""
  PROGRAMS=() BOX_EXE=SETUP.EXE BOX_LOOK=flat REALS=()
  LAUNCHER_NAME=SETUP.EXE START_SHORT=""
}
desc() { DESC=$*; }
locale() { LOCALE=$1; }
disc_dir() { DISC_DIR=$1; }
launcher_dir() { LAUNCHER_DIR=$1; }
text_file() { local p=$1; shift; TEXT_FILES+=("$p"$'\t'"$(printf '%s\r\n' "$@")"); }
report_document() { REPORT_DOCUMENT=1; }
launcher_name() { LAUNCHER_NAME=$1; BOX_EXE=$1; }
start_short() { START_SHORT=1; }
ini() { INI_SET=1; INI_LINES+=("$@"); }
args() { ARGS=("$@"); }
put() { PUTS+=("$1|$2"); }
real() { REALS+=("$1|$2"); }
cfg() { local p=$1; shift; local kv; for kv in "$@"; do CFGS+=("$p|$kv"); done; }
appkey() { APPKEYS+=("$1=$2"); }
pdfviewer() { PDF_VIEWER=$1; }
answers() { ANSWERS=$1; }
box() {
  local c=$1 t=$2
  if [ "$BOX_CP1252" = 1 ]; then c=$(in_cp1252 "$c") t=$(in_cp1252 "$t"); fi
  BOXES+=("$BOX_EXE	none	$(esc "$c")	$(esc "$t")	$3	$4	$5	yes	$BOX_LOOK")
}
look() { BOX_LOOK=$1; }
event() { EVENTS+=("$1|$2"); }
step() { local s; printf -v s '%q ' "$@"; STEPS+=("$s"); }
absent_at_exit() { ABSENT+=("$1"); }
searched() { SEARCHED=$1; }
ends() { ENDS=$1; }
limit() { LIMIT=$(($1 * TIME_SCALE)); }
within() { WITHIN=$(($1 * TIME_SCALE)); }
program() { local s; printf -v s '%q ' "$@"; PROGRAMS+=("$s"); BOX_EXE=$1.exe; }
windows() { WIN_VERSION=$1; }
boxes_cp1252() { BOX_CP1252=1; }

# Reader locations used below.
R_BLANK='C:\Program Files\Acro Reader 5\AcroRd32.exe'
R_NEW='C:\Program Files\Adobe\Acrobat 6.0\Reader\AcroRd32.exe'
R_OLD='C:\Reader45\AcroRd32.exe'
R_NOVER='C:\Program Files\Old Reader\AcroRd32.exe'
INST='Install\Setup.exe'

# The common start of the install road: nothing registered, the reader that
# the installer stand-in registers already on disk.
missing_reader_layout() {
  put reader-60 "$R_NEW"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST"
}

# The steps once the installer's window is up: one tick sees it, the
# installer ends, then ticks until the watch ends.
ticks_past_installer() {
  step poke 1
  step release
  step poke_to_end 30
}

# The box driver itself, on boxes whose style is known: it must tell the
# icons apart, list the buttons and press the one it is told.  mbox.exe has
# no manifest: its buttons are bevelled even where a visual style is on.
sc_box_driver() {
  desc "box driver reads caption, text, icon and buttons of known boxes and presses the answer"
  look bevelled
  program mbox 0x31 Note 'first line\n\nthird line'
  program mbox 0x21 Frage 'Weiter?'
  program mbox 0x30 '注意' 'ｾｯﾄｱｯﾌﾟ\n終了'
  program mbox 0x10 Stop 'hand'
  program mbox 0x40 Info 'asterisk'
  program mbox 0x4 - 'yes or no'
  answers ok,cancel,ok,ok,ok,no
  box Note $'first line\n\nthird line' exclamation 1,2 ok
  box Frage 'Weiter?' question 1,2 cancel
  box '注意' $'ｾｯﾄｱｯﾌﾟ\n終了' exclamation 1 ok
  box Stop hand hand 1 ok
  box Info asterisk asterisk 1 ok
  box Error 'yes or no' none 6,7 no
  event mbox 1
  event mbox 2
  event mbox 1
  event mbox 1
  event mbox 1
  event mbox 7
}

# The same box from a program whose manifest asks for version 6 of the
# common controls: the driver must see the visual style's flat buttons.
sc_box_driver_style() {
  desc "box driver tells a visual style's flat buttons (manifest with common controls 6) from bevelled ones"
  program mbox6 0x21 Frage 'Weiter?'
  answers cancel
  look flat
  box Frage 'Weiter?' question 1,2 cancel
  event mbox 2
}

sc_ini_missing() {
  desc "no settings file: fixed English error box, nothing started"
  put reader-60 "$R_NEW"; appkey AcroRd32.exe "$R_NEW"
  put installer "D:\\$INST"
  answers ok
  box Error "$INI_ERROR" none 1 ok
}

sc_ini_without_apppath() {
  desc "settings file without AppPath: the same error box, nothing started"
  put reader-60 "$R_NEW"; appkey AcroRd32.exe "$R_NEW"
  put installer "D:\\$INST"
  ini '[Install]' 'Version=5' 'PDF=Other.pdf' 'AppPath='
  answers ok
  box Error "$INI_ERROR" none 1 ok
}

sc_reader_new_enough() {
  desc "reader 5.0 against Version 5: document opened with the short path, no box"
  put reader-50 "$R_BLANK"; appkey AcroRd32.exe "$R_BLANK"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5'
  event reader "\"@SHORT($R_BLANK)@\" \"D:\\SETUP.pdf\""
}

sc_arguments_ignored() {
  desc "arguments given to the launcher change nothing"
  put reader-50 "$R_BLANK"; appkey AcroRd32.exe "$R_BLANK"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5'
  args /S -Version=9 'C:\Other Disc\Other.pdf' '/AppPath=Evil.exe'
  event reader "\"@SHORT($R_BLANK)@\" \"D:\\SETUP.pdf\""
}

sc_second_entry() {
  desc "AcroRd32.exe names a missing file, Acrobat.exe an existing one: that one opens the document named by PDF"
  put reader-60 'C:\Acrobat\Acrobat.exe'
  appkey AcroRd32.exe 'C:\Gone\AcroRd32.exe'
  appkey Acrobat.exe 'C:\Acrobat\Acrobat.exe'
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'PDF=Docs\Manual.pdf'
  event reader "\"@SHORT(C:\\Acrobat\\Acrobat.exe)@\" \"D:\\Docs\\Manual.pdf\""
}

sc_version_zero() {
  desc "Version 0: a reader without a version record is new enough"
  put reader-nover "$R_NOVER"; appkey AcroRd32.exe "$R_NOVER"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=0'
  event reader "\"@SHORT($R_NOVER)@\" \"D:\\SETUP.pdf\""
}

sc_typical_road_ok() {
  desc "missing reader, English, OK: installer watched by its class on the real 5 s timer, then the document"
  missing_reader_layout
  cfg "D:\\$INST" Show=class "Register=$R_NEW"
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-shown
  step watch "$WATCH_SEEN"
  # No tick but the launcher's own: two of them see the installer's window,
  # the launcher stays; once the installer has ended, the next one, at most
  # 5 s later, finds it gone and opens the document.
  step real_ticks 2
  step no_event reader
  step alive
  step release
  step wait_event reader
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
  limit 180
}

sc_missing_cancel() {
  desc "missing reader, Cancel: nothing started"
  missing_reader_layout
  cfg "D:\\$INST" Show=class "Register=$R_NEW"
  answers cancel
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 cancel
}

sc_outdated_cancel() {
  desc "reader 4.5 against Version 5, Cancel: the document opens with the older reader"
  put reader-45 "$R_OLD"; appkey AcroRd32.exe "$R_OLD"
  put reader-60 "$R_NEW"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5'
  answers cancel
  box Note "$(fill "$EN_M3" 5)" question 1,2 cancel
  event reader "\"@SHORT($R_OLD)@\" \"D:\\SETUP.pdf\""
}

sc_outdated_ok() {
  desc "reader 4.5 against Version 5, OK: installer watched by class, then the new reader"
  put reader-45 "$R_OLD"; appkey AcroRd32.exe "$R_OLD"
  put reader-60 "$R_NEW"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5'
  cfg "D:\\$INST" Show=class "Register=$R_NEW"
  answers ok
  box Note "$(fill "$EN_M3" 5)" question 1,2 ok
  step wait_event installer-shown
  ticks_past_installer
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}

sc_no_version_record() {
  desc "reader without a version record against the default Version 4: question, Cancel opens it"
  put reader-nover "$R_NOVER"; appkey AcroRd32.exe "$R_NOVER"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST"
  answers cancel
  box Note "$(fill "$EN_M3" 4)" question 1,2 cancel
  event reader "\"@SHORT($R_NOVER)@\" \"D:\\SETUP.pdf\""
}

# Languages whose OK brings the restart notice and no watch.
lang_restart() { # lang_restart LANGUAGE LOCALE MENU_EXE [SETTING]
  local l=$1 base=$(( ($1 - 1) * 100 )) cap q n
  locale "$2"
  missing_reader_layout
  ini "Language=${4:-$l}" "Exe=$3"
  cfg "D:\\$INST" Show=class
  cap=$(wine_cat_text $((base + 2))) && q=$(wine_cat_text $((base + 1))) && n=$(wine_cat_text $((base + 11))) ||
    CATALOGUE_ERROR=1
  [ "$l" = 12 ] && [ "$n" != "$JA_M11" ] && CATALOGUE_ERROR=1
  answers ok,ok
  box "$cap" "$q" question 1,2 ok
  box "$cap" "$(fill "$n" "$3")" exclamation 1 ok
  step wait_event installer
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  # released once the launcher has ended
  event installer-exit ""
  absent_at_exit installer-exit
}
sc_lang12_ok() { desc "Japanese (cp932), OK: question, restart notice, installer started, launcher ends unwatched"; lang_restart 12 ja_JP.UTF-8 Start.exe; }
sc_lang13_ok() { desc "Simplified Chinese (cp936), OK: question, restart notice naming MENU.EXE, no watch"; lang_restart 13 zh_CN.UTF-8 MENU.EXE; }

sc_lang12_cancel() {
  desc "Japanese, Cancel: the question only, nothing started"
  local cap q
  locale ja_JP.UTF-8
  missing_reader_layout
  ini 'Language=12'
  cap=$(wine_cat_text 1102) && q=$(wine_cat_text 1101) || CATALOGUE_ERROR=1
  answers cancel
  box "$cap" "$q" question 1,2 cancel
}

# The combined warning of languages whose restart text has a continuation.
combined_warning() { # combined_warning LANGUAGE LOCALE WITH_MESSAGE_12 [SETTING]
  local base=$(( ($1 - 1) * 100 )) cap q n c=""
  locale "$2"
  missing_reader_layout
  ini "Language=${4:-$1}"
  cap=$(wine_cat_text $((base + 2))) && q=$(wine_cat_text $((base + 1))) && n=$(wine_cat_text $((base + 11))) ||
    CATALOGUE_ERROR=1
  if [ "$3" = yes ]; then c=$(wine_cat_text $((base + 12))) || CATALOGUE_ERROR=1; fi
  answers cancel
  box "$cap" "$q"$'\n\n'"$(fill "$n$c" Start.exe)" exclamation 1,2 cancel
}
sc_lang15_warning() { desc "Russian (cp1251): combined warning with message 12 joined to 11"; combined_warning 15 ru_RU.UTF-8 yes; }
sc_lang2_warning() { desc "German: combined warning without message 12"; combined_warning 2 de_DE.UTF-8 no; }

# Discs of other scripts on a Western system (ANSI code page 1252), whose
# code page has none of their letters: the boxes still read in the disc's
# language.
sc_lang15_on_english() { desc "Russian disc on an English system (cp1252): the combined warning in Russian"; combined_warning 15 en_US.UTF-8 yes; }
sc_lang12_on_english() { desc "Japanese disc on an English system (cp1252): question and restart notice in Japanese"; lang_restart 12 en_US.UTF-8 Start.exe; }

# Language 0: the user's own language, here that of the Unix locale.
sc_lang0_german() { desc "Language 0 for a German user: the German combined warning"; combined_warning 2 de_DE.UTF-8 no 0; }
sc_lang0_japanese() {
  desc "Language 0 for a Japanese user: Japanese question, restart notice, installer started, no watch"
  lang_restart 12 ja_JP.UTF-8 Start.exe 0
}

# Every Windows family.  Wine reports the Windows a row names
# (GetVersionExA); on Windows 95, 98 and Me the launcher loads, composes and
# shows its texts through the ANSI calls, which carry only the letters of
# the system's code page, on NT 4 and later through the wide calls.  Each
# row, one scenario family_VERSION_langSETTING_LOCALE[_ROAD]:
#   VERSION   Windows as Wine reports it (HKCU\Software\Wine Version)
#   SETTING   the disc's Language (0: the user's language)
#   LOCALE    the Unix locale, and so the system's code page
#   SHOWN     the catalogue language the boxes must be in
#   ROAD      warning: no reader, the combined warning, Cancel;
#             outdated: reader 4.5 against Version 5, Cancel: the question
#             with the version in both places, the older reader opens it;
#             restart: no reader (Japanese), OK: the question, the restart
#             notice naming the menu program, the installer unwatched
#   VIEW      text: the language's text as the catalogue has it;
#             cp1252: as a Western Windows 95, 98 or Me shows it, every
#             letter outside code page 1252 a question mark: the platform's
#             own limit
# Wine keeps GetUserDefaultUILanguage under every version and gives it the
# language of the locale, so a SETTING of 0 gives the locale's language on
# every row, as the real system would.
FAMILY_ROWS=(
  # VERSION SETTING LOCALE    SHOWN ROAD     VIEW
  "win95    15      en_US.UTF-8 15  warning  cp1252"
  "win98    15      en_US.UTF-8 15  warning  cp1252"
  "winme    15      en_US.UTF-8 15  warning  cp1252"
  "nt40     15      en_US.UTF-8 15  warning  text"
  "win2k    15      en_US.UTF-8 15  warning  text"
  "winxp    15      en_US.UTF-8 15  warning  text"
  "win7     15      en_US.UTF-8 15  warning  text"
  "win10    15      en_US.UTF-8 15  warning  text"
  "win98    15      ru_RU.UTF-8 15  warning  text"
  "win98    15      en_US.UTF-8 15  outdated cp1252"
  "nt40     15      en_US.UTF-8 15  outdated text"
  "winme    12      en_US.UTF-8 12  restart  cp1252"
  "win98    0       ja_JP.UTF-8 12  restart  text"
  "win98    0       de_DE.UTF-8 2   warning  text"
  "nt40     0       ru_RU.UTF-8 15  warning  text"
)
FAMILY_WINDOWS=(win95 "Windows 95" win98 "Windows 98" winme "Windows Me" nt40 "Windows NT 4.0"
  win2k "Windows 2000" winxp "Windows XP" win7 "Windows 7" win10 "Windows 10")
FAMILY_LANGUAGES=(2 German 12 Japanese 15 Russian)

# What GetVersionExA gives a program without a manifest under each version:
# platform id (1 Windows 95/98/Me, 2 NT) and version; Windows 10 reports
# itself as 6.2 to such a program, as Windows 8.1 and later do.
declare -A FAMILY_OSVER=([win95]="1 4.0" [win98]="1 4.10" [winme]="1 4.90" [nt40]="2 4.0"
  [win2k]="2 5.0" [winxp]="2 5.1" [win7]="2 6.1" [win10]="2 6.2")

family_name() { # family_name KEY PAIR...: the value after KEY in the pairs
  local k=$1; shift
  while [ $# -gt 1 ]; do [ "$1" = "$k" ] && { printf '%s' "$2"; return; }; shift 2; done
  printf '%s' "$k"
}

family_row() { # family_row VERSION SETTING LOCALE SHOWN ROAD VIEW
  local v=$1 setting=$2 loc=$3 lang=$4 road=$5 view=$6 more=no what
  what="$(family_name "$lang" "${FAMILY_LANGUAGES[@]}") text"
  [ "$view" = cp1252 ] && what="$what as code page 1252 shows it (question marks)"
  desc "$(family_name "$v" "${FAMILY_WINDOWS[@]}"), Language $setting, $loc, $road: the $what"
  windows "$v"
  # Windows 95 to 2000 read no manifest and show bevelled buttons; Wine
  # reads it whatever Windows it reports, so their look is not compared.
  case $v in win95|win98|winme|nt40|win2k) look - ;; esac
  [ "$view" = cp1252 ] && boxes_cp1252
  [ "$lang" -ge 15 ] && more=yes
  case $road in
    warning) combined_warning "$lang" "$loc" "$more" "$setting" ;;
    outdated) outdated_question "$lang" "$loc" "$setting" ;;
    restart) lang_restart "$lang" "$loc" Start.exe "$setting" ;;
  esac
}

FAMILY_SCENARIOS=()
for row in "${FAMILY_ROWS[@]}"; do
  read -r f_v f_set f_loc f_lang f_road f_view <<<"$row"
  f_name=family_${f_v}_lang${f_set}_${f_loc%%_*}
  [ "$f_road" = warning ] || f_name+=_$f_road
  eval "sc_$f_name() { family_row $f_v $f_set $f_loc $f_lang $f_road $f_view; }"
  FAMILY_SCENARIOS+=("$f_name")
done
unset row f_v f_set f_loc f_lang f_road f_view f_name

R_VIEWER='C:\Viewer\Viewer.exe'

sc_anyviewer_opens() {
  desc "AnyViewer 1, no reader, a program for .pdf: the shell opens the document in it, no box, no installer"
  missing_reader_layout
  ini 'AnyViewer=1'
  put reader-60 "$R_VIEWER"
  pdfviewer "$R_VIEWER"
  event reader "\"$R_VIEWER\" \"D:\\SETUP.pdf\""
}

sc_anyviewer_older_reader() {
  desc "AnyViewer 1, reader 4.5 against Version 5, a program for .pdf: that program opens the document, no box"
  put reader-45 "$R_OLD"; appkey AcroRd32.exe "$R_OLD"
  put installer "D:\\$INST"
  put reader-60 "$R_VIEWER"
  pdfviewer "$R_VIEWER"
  ini '[Install]' "AppPath=$INST" 'Version=5' 'AnyViewer=1'
  event reader "\"$R_VIEWER\" \"D:\\SETUP.pdf\""
}

sc_anyviewer_none() {
  desc "AnyViewer 1, no reader and no program for .pdf: the install question as without the key"
  missing_reader_layout
  ini 'AnyViewer=1'
  pdfviewer -
  answers cancel
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 cancel
}

sc_anyviewer_off() {
  desc "AnyViewer 0 with a program for .pdf: the install question, the program is not used"
  missing_reader_layout
  ini 'AnyViewer=0'
  put reader-60 "$R_VIEWER"
  pdfviewer "$R_VIEWER"
  answers cancel
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 cancel
}

sc_lang19_empty() {
  desc "Language 19, which the catalogue lacks: empty caption, the warning holds only the blank line"
  missing_reader_layout
  ini 'Language=19'
  answers cancel
  box '' $'\n\n' exclamation 1,2 cancel
}

# The question for a reader older than the disc's Version 5, in a
# language; Cancel opens the document with the older reader.
outdated_question() { # outdated_question LANGUAGE LOCALE [SETTING]
  local base=$(( ($1 - 1) * 100 )) cap q
  locale "$2"
  put reader-45 "$R_OLD"; appkey AcroRd32.exe "$R_OLD"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5' "Language=${3:-$1}"
  cap=$(wine_cat_text $((base + 2))) && q=$(wine_cat_text $((base + 3))) || CATALOGUE_ERROR=1
  answers cancel
  box "$cap" "$(fill "$q" 5)" question 1,2 cancel
  event reader "\"@SHORT($R_OLD)@\" \"D:\\SETUP.pdf\""
}

sc_lang9_outdated() {
  desc "Danish (cp1252), outdated reader: message 3 with its one placeholder shows the version once"
  outdated_question 9 da_DK.UTF-8
  [ "$(wine_cat_text 803)" = "Vil du installere Adobe Acrobat Reader %s?" ] || CATALOGUE_ERROR=1
}

sc_both_entries() {
  desc "both application-path entries name readers: AcroRd32.exe wins"
  put reader-50 "$R_BLANK"; appkey AcroRd32.exe "$R_BLANK"
  put reader-60 'C:\Acrobat\Acrobat.exe'; appkey Acrobat.exe 'C:\Acrobat\Acrobat.exe'
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5'
  event reader "\"@SHORT($R_BLANK)@\" \"D:\\SETUP.pdf\""
}

sc_installer_missing() {
  desc "missing reader, OK, but no installer file: its start is tried, the launcher ends quietly"
  put reader-60 "$R_NEW"
  ini '[Install]' 'AppPath=Install\NotThere.exe'
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  # The platform reports a missing program only to the caller (code 2), but
  # to find that out it has looked for the file in its folder.
  searched 'D:\Install'
}

sc_titles_version6() {
  desc "Version 6: installer detected by the two default titles"
  missing_reader_layout
  ini 'Version=6'
  cfg "D:\\$INST" Show=titles "Register=$R_NEW"
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-shown
  step watch "$WATCH_SEEN"
  ticks_past_installer
  event installer "\"D:\\$INST\""
  event installer-shown "titles=InstallShield Wizard/Netopsystems FEAD Optimizer"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}

sc_titles_custom() {
  desc "Version 7 with Wnd1/Wnd2 set: detected by those titles"
  missing_reader_layout
  ini 'Version=7' 'Wnd1=Reader Installer' 'Wnd2=Reader Unpacker'
  cfg "D:\\$INST" Show=titles 'Title1=Reader Installer' 'Title2=Reader Unpacker' "Register=$R_NEW"
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-shown
  ticks_past_installer
  event installer "\"D:\\$INST\""
  event installer-shown "titles=Reader Installer/Reader Unpacker"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}

sc_titles_one_only() {
  desc "Version 6, only the first title shown: never counted as the installer; its end, two looks later, ends the watch"
  missing_reader_layout
  ini 'Version=6'
  cfg "D:\\$INST" Show=titles Title2=- "Register=$R_NEW"
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-shown
  # ticks while only the first title is up (the log shows them between
  # installer-shown and installer-exit) ...
  step poke 5 logged
  step release
  step wait_event installer-exit
  # ... and after it has gone: a watcher that had taken it for the
  # installer would open the document at the first look; one that never
  # saw it waits for a second look without it.
  step poke 1
  step alive
  step no_event reader
  step poke_to_end 3
  event installer "\"D:\\$INST\""
  event installer-shown "titles=InstallShield Wizard/-"
  event poke "$WATCH_SEEN, ticks=5, after=present"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}

sc_class_custom() {
  desc "Class set in the settings: the watcher looks for that class, not the default"
  missing_reader_layout
  ini 'Class=ReaderSetupFrame'
  cfg "D:\\$INST" Show=class Class=ReaderSetupFrame "Register=$R_NEW"
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-shown
  ticks_past_installer
  event installer "\"D:\\$INST\""
  event installer-shown "class=ReaderSetupFrame title=Reader Setup"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}

sc_disc_with_blanks() {
  desc "disc folder with blanks, program planted at the unquoted prefix: it must not run"
  disc_dir 'My Disc'
  put reader-60 "$R_NEW"
  put installer "D:\\My Disc\\$INST"
  put planted 'D:\My.exe'
  ini '[Install]' "AppPath=$INST" 'Exe=CDMENU.EXE'
  cfg "D:\\My Disc\\$INST" Show=class "Register=$R_NEW"
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" CDMENU.EXE)" exclamation 1,2 ok
  step wait_event installer-shown
  ticks_past_installer
  event installer "\"D:\\My Disc\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\My Disc\\SETUP.pdf\""
}

sc_installer_stays() {
  desc "installer stays: no document before 40 ticks in state 1, the cyclic check opens it"
  missing_reader_layout
  cfg "D:\\$INST" Show=class RegisterAt=start "Register=$R_NEW"
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-shown
  step poke 35
  step no_event reader
  step alive
  step poke_to_end 30
  # The launcher no longer waits for the reader it starts: the staying
  # installer is let go only once the reader has logged.
  step wait_event reader
  event installer "\"D:\\$INST\""
  event installer-registered "$R_NEW"
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
  # released once the launcher has ended
  event installer-exit ""
  absent_at_exit installer-exit
}

sc_installer_stays_no_reader() {
  desc "installer stays and registers nothing: the watch gives up at tick 180 without a document"
  missing_reader_layout
  cfg "D:\\$INST" Show=class
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-shown
  step poke 170
  step alive
  step poke_to_end 30
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  # released once the launcher has ended
  event installer-exit ""
  absent_at_exit installer-exit
}

sc_installer_unseen() {
  desc "installer never shows a watched window, registers the reader and ends: two looks after its end the document opens"
  missing_reader_layout
  cfg "D:\\$INST" Show=none "Register=$R_NEW"
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-exit 15
  step poke 1
  step no_event reader
  step alive
  step poke_to_end 3
  event installer "\"D:\\$INST\""
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}

sc_installer_unseen_no_reader() {
  desc "installer never shows a watched window, registers nothing and ends: the launcher ends two looks later without a document"
  missing_reader_layout
  cfg "D:\\$INST" Show=none
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-exit 15
  step poke 1
  step alive
  step poke_to_end 3
  event installer "\"D:\\$INST\""
  event installer-exit ""
}

sc_installer_unseen_running() {
  desc "installer shows only a window of another class and keeps running, reader registered: the first try at tick 40 opens the document"
  missing_reader_layout
  cfg "D:\\$INST" Show=class Class=E2EOtherSetup RegisterAt=start "Register=$R_NEW"
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-shown
  step poke 30
  step no_event reader
  step alive
  step poke_to_end 30
  # The launcher no longer waits for the reader it starts: the staying
  # installer is let go only once the reader has logged.
  step wait_event reader
  event installer "\"D:\\$INST\""
  event installer-registered "$R_NEW"
  event installer-shown "class=E2EOtherSetup title=Reader Setup"
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
  # released once the launcher has ended
  event installer-exit ""
}

sc_installer_unseen_running_no_reader() {
  desc "installer shows only a window of another class, keeps running and registers nothing: the launcher ends at tick 180 without a document"
  missing_reader_layout
  cfg "D:\\$INST" Show=class Class=E2EOtherSetup
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-shown
  step poke 160
  step alive
  step poke_to_end 30
  event installer "\"D:\\$INST\""
  event installer-shown "class=E2EOtherSetup title=Reader Setup"
  event installer-exit ""
}

# The launcher where today's copies live: a folder of the user's profile
# whose name the system's ANSI code page cannot spell (the ANSI calls spell
# it by look-alikes: the Polish L with stroke as L, the full-width quotation
# mark as a real one, umlauts as plain vowels on a Russian system, Cyrillic
# as '?'). The launcher must read its own settings, start its own installer
# and open its own document, each with exactly one argument; with a
# look-alike folder beside it, that folder's planted installer never runs.
F_POLISH='C:\users\Łukasz\Atlas'
F_LOOKALIKE='C:\users\Lukasz\Atlas'
F_CYRILLIC='C:\users\Атлас\Диск'
F_GERMAN='C:\users\Müller'
F_QUOTE='C:\users\Disc＂ -x＂'

# own_folder_reader FOLDER: a new enough reader opens the document.
own_folder_reader() {
  launcher_dir "$1"
  report_document
  put reader-60 "$R_NEW"; appkey AcroRd32.exe "$R_NEW"
  put installer "$1\\$INST"
  ini '[Install]' "AppPath=$INST"
  event reader "\"@SHORT($R_NEW)@\" \"@SHORT($1)@\\SETUP.pdf\""
  event reader-args 1
  event reader-document "$1\\SETUP.pdf|exists"
}

# own_folder_install FOLDER: no reader; the installer starts, is watched,
# and the document opens.
own_folder_install() {
  launcher_dir "$1"
  report_document
  put reader-60 "$R_NEW"
  put installer "$1\\$INST"
  ini '[Install]' "AppPath=$INST"
  cfg "$1\\$INST" Show=class "Register=$R_NEW"
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wait_event installer-shown
  ticks_past_installer
  event installer "\"@SHORT($1)@\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"@SHORT($1)@\\SETUP.pdf\""
  event reader-args 1
  event reader-document "$1\\SETUP.pdf|exists"
}

# The look-alike folder of F_POLISH, with settings of its own and a planted
# program where they point.
lookalike_folder() {
  put planted "$F_LOOKALIKE\\Evil\\Setup.exe"
  put planted "$F_LOOKALIKE\\Evil\\Reader.exe"
  text_file "$F_LOOKALIKE\\SETUP.ini" '[Install]' 'AppPath=Evil\Setup.exe' 'PDF=Evil\Reader.exe'
}

sc_folder_polish_reader() {
  desc "in C:\\users\\Łukasz\\Atlas, English system: the reader opens the launcher's own document"
  own_folder_reader "$F_POLISH"
}
sc_folder_polish_install() {
  desc "in C:\\users\\Łukasz\\Atlas, English system: its own installer, watched, then its own document"
  own_folder_install "$F_POLISH"
}
sc_folder_lookalike_reader() {
  desc "Łukasz with a Lukasz folder beside it: that folder's settings and programs are never used"
  lookalike_folder
  own_folder_reader "$F_POLISH"
}
sc_folder_lookalike_install() {
  desc "Łukasz with a Lukasz folder beside it: its planted installer never runs"
  lookalike_folder
  own_folder_install "$F_POLISH"
}
sc_folder_cyrillic_reader() {
  desc "in a Cyrillic folder, English system: the reader opens the launcher's own document"
  own_folder_reader "$F_CYRILLIC"
}
sc_folder_cyrillic_install() {
  desc "in a Cyrillic folder, English system: its own installer, watched, then its own document"
  own_folder_install "$F_CYRILLIC"
}
sc_folder_german_reader() {
  desc "in C:\\users\\Müller, Russian system: the reader opens the launcher's own document"
  locale ru_RU.UTF-8
  own_folder_reader "$F_GERMAN"
}
sc_folder_german_install() {
  desc "in C:\\users\\Müller, Russian system: its own installer, watched, then its own document"
  locale ru_RU.UTF-8
  own_folder_install "$F_GERMAN"
}
sc_folder_quote_reader() {
  desc "folder name with full-width quotation marks: the reader gets one argument, the document"
  own_folder_reader "$F_QUOTE"
}
sc_folder_quote_install() {
  desc "folder name with full-width quotation marks: the installer command stays one path"
  own_folder_install "$F_QUOTE"
}

# A launcher whose name holds a letter whose second byte in the system's
# double-byte code page is 0x5C, the backslash's byte (表 is 95 5C in code
# page 932, 乗 81 5C in 936): its own path must be cut at the real
# backslash, not inside the letter. Each row, one scenario dbcs_LANG_ROAD:
#   LANG      ja, zh: the scenario's name
#   LOCALE    the Unix locale, which gives Wine's ANSI code page
#   CODEPAGE  that code page, for the description
#   NAME      the launcher's file name, beside NAME.ini
#   ROAD    install: no reader, OK: the installer of AppPath starts and the
#           document of PDF= opens after it; reader: a new enough reader
#           opens the document of PDF=
DBCS_ROWS=(
  # LANG LOCALE      CODEPAGE NAME
  "ja    ja_JP.UTF-8 932      表示.EXE"
  "zh    zh_CN.UTF-8 936      乗车.EXE"
)
dbcs_row() { # dbcs_row LOCALE CODEPAGE NAME ROAD
  local cp=$2 name=$3 road=$4
  locale "$1"
  launcher_name "$name"
  report_document
  put reader-60 "$R_NEW"
  put installer 'D:\Reader\Setup.exe'
  ini '[Install]' 'AppPath=Reader\Setup.exe' 'PDF=Manual.pdf'
  text_file 'D:\Manual.pdf' '%PDF-1.1' '%%EOF'
  case $road in
    install)
      desc "launcher named $name on a system of code page $cp: the install road starts D:\\Reader\\Setup.exe, then opens D:\\Manual.pdf"
      cfg 'D:\Reader\Setup.exe' Show=class "Register=$R_NEW"
      answers ok
      box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
      step wait_event installer-shown
      ticks_past_installer
      event installer '"D:\Reader\Setup.exe"'
      event installer-shown "class=InstallShield_Win title=Reader Setup"
      event installer-registered "$R_NEW"
      event installer-exit "" ;;
    reader)
      desc "launcher named $name on a system of code page $cp: the reader opens D:\\Manual.pdf, as PDF= names it"
      appkey AcroRd32.exe "$R_NEW" ;;
  esac
  event reader "\"@SHORT($R_NEW)@\" \"D:\\Manual.pdf\""
  event reader-args 1
  event reader-document 'D:\Manual.pdf|exists'
}
DBCS_SCENARIOS=()
for row in "${DBCS_ROWS[@]}"; do
  read -r d_lang d_loc d_cp d_name <<<"$row"
  for d_road in install reader; do
    eval "sc_dbcs_${d_lang}_$d_road() { dbcs_row $d_loc $d_cp $d_name $d_road; }"
    DBCS_SCENARIOS+=("dbcs_${d_lang}_$d_road")
  done
done
unset row d_lang d_loc d_cp d_name d_road

# An older reader, and the user agreed to install a new one.
outdated_ok_layout() {
  put reader-45 "$R_OLD"; appkey AcroRd32.exe "$R_OLD"
  ini '[Install]' 'Version=5'
  answers ok
  box Note "$(fill "$EN_M3" 5)" question 1,2 ok
}

sc_outdated_ok_installer_missing() {
  desc "reader 4.5 against Version 5, OK, but no installer file: the document opens with the older reader"
  outdated_ok_layout
  ini 'AppPath=Install\NotThere.exe'
  searched 'D:\Install'
  event reader "\"@SHORT($R_OLD)@\" \"D:\\SETUP.pdf\""
}

sc_outdated_ok_installer_stays() {
  desc "reader 4.5, OK, the installer stays and installs nothing: no cyclic check starts the older reader; at tick 180 it gets the document"
  outdated_ok_layout
  put installer "D:\\$INST"
  ini "AppPath=$INST"
  cfg "D:\\$INST" Show=class
  step wait_event installer-shown
  # The checks at 40, 44, ... 56 find only the older reader: it must not
  # be started while its installer may still be replacing it.
  step poke 60
  step no_event reader
  step alive
  step poke 100
  step no_event reader
  step alive
  # The time limit: whatever reader is there gets the document.
  step poke_to_end 40
  # The launcher no longer waits for the reader it starts: the staying
  # installer is let go only once the reader has logged.
  step wait_event reader
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event reader "\"@SHORT($R_OLD)@\" \"D:\\SETUP.pdf\""
  # released once the launcher has ended
  event installer-exit ""
  absent_at_exit installer-exit
}

sc_outdated_ok_new_reader_later() {
  desc "reader 4.5, OK, the installer stays: the checks at 40 and 44 start nothing; once 6.0 is registered the next check opens it"
  outdated_ok_layout
  put reader-60 "$R_NEW"
  put installer "D:\\$INST"
  ini "AppPath=$INST"
  cfg "D:\\$INST" Show=class
  step wait_event installer-shown
  step poke 45
  step no_event reader
  step alive
  step register "$R_NEW"
  step poke_to_end 12
  # The launcher no longer waits for the reader it starts: the staying
  # installer is let go only once the reader has logged.
  step wait_event reader
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
  event installer-exit ""
  absent_at_exit installer-exit
}

# Started through its short (8.3) name, a launcher with a long name reads
# the settings and opens the document that bear its long name.
sc_short_name_start() {
  desc "'Atlas Reader Setup.exe' started by its short name: its settings and document are found under the long name"
  launcher_name 'Atlas Reader Setup.exe'
  start_short
  report_document
  put reader-60 "$R_NEW"; appkey AcroRd32.exe "$R_NEW"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST"
  event reader "\"@SHORT($R_NEW)@\" \"D:\\Atlas Reader Setup.pdf\""
  event reader-args 1
  event reader-document 'D:\Atlas Reader Setup.pdf|exists'
}

# With the real programs (win32 only: both are 32-bit; win64 keeps its
# stand-ins): SumatraPDF 3.4.6 as the disc's viewer, and a real Inno Setup
# installer of it (wine/inno/viewer-setup.iss), from scripts/real-programs.sh
# and wine/build-inno-installer.sh.  The document is a real one-page PDF;
# each scenario ends with the viewer's own window showing its page, the
# title naming the document, photographed into the results (viewer.png).
V_DISC='D:\Viewer\SumatraPDF.exe'
V_INSTALLED='C:\Program Files (x86)\SumatraPDF\SumatraPDF.exe'
V_CLASS=SUMATRA_PDF_FRAME
V_TITLE='SETUP.pdf - SumatraPDF'
INNO_CLASS=TWizardForm
INNO_TITLE='Setup - SumatraPDF version 3.4.6'

# The disc's viewer on each road that would otherwise end without the
# document.  Each row, one scenario real_viewer_ROAD:
#   cancel             no reader, the warning answered Cancel
#   only               Viewer and no AppPath: no box, nothing installed
#   no_installer       no reader, OK, the installer's file is not there
#   installer_gone     no reader, OK, the installer shows, installs
#                      nothing and goes: the watch's end
#   timeout_stays      no reader, OK, the installer stays on the screen
#                      and installs nothing: the watch's time limit
#   timeout_unseen     no reader, OK, the installer never shows a window
#                      the watch knows, stays and installs nothing: the same
#   unseen_ended       no reader, OK, the installer shows no window, installs
#                      nothing and ends: two looks after its end
REAL_VIEWER_ROADS=(cancel only no_installer installer_gone timeout_stays timeout_unseen unseen_ended)
real_viewer_row() { # real_viewer_row ROAD
  real page 'D:\SETUP.pdf'
  real viewer "$V_DISC"
  ini '[Install]' 'Viewer=Viewer\SumatraPDF.exe'
  case $1 in
    cancel)
      desc "real viewer on the disc, no reader, Cancel: SumatraPDF from the disc shows the document"
      put installer "D:\\$INST"
      ini "AppPath=$INST"
      answers cancel
      box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 cancel ;;
    only)
      desc "real viewer on the disc and no AppPath: no box, SumatraPDF from the disc shows the document" ;;
    no_installer)
      desc "real viewer on the disc, no reader, OK, no installer file: SumatraPDF from the disc shows the document"
      ini 'AppPath=Install\NotThere.exe'
      answers ok
      box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok ;;
    installer_gone)
      desc "real viewer on the disc, the installer installs nothing and goes: SumatraPDF from the disc shows the document"
      put installer "D:\\$INST"
      ini "AppPath=$INST"
      cfg "D:\\$INST" Show=class
      answers ok
      box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
      step wait_event installer-shown
      ticks_past_installer
      event installer "\"D:\\$INST\""
      event installer-shown "class=InstallShield_Win title=Reader Setup"
      event installer-exit "" ;;
    timeout_stays|timeout_unseen|unseen_ended)
      put installer "D:\\$INST"
      ini "AppPath=$INST"
      answers ok
      box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
      event installer "\"D:\\$INST\""
      case $1 in
        timeout_stays)
          desc "real viewer on the disc, the installer stays and installs nothing: at tick 180 SumatraPDF from the disc shows the document"
          cfg "D:\\$INST" Show=class
          step wait_event installer-shown
          event installer-shown "class=InstallShield_Win title=Reader Setup"
          step poke 170 ;;
        timeout_unseen)
          desc "real viewer on the disc, the installer never shows a watched window and stays: at tick 180 SumatraPDF from the disc shows the document"
          cfg "D:\\$INST" Show=class Class=E2EOtherSetup
          step wait_event installer-shown
          event installer-shown "class=E2EOtherSetup title=Reader Setup"
          step poke 160 ;;
        unseen_ended)
          desc "real viewer on the disc, the installer shows no window, installs nothing and ends: two looks later SumatraPDF from the disc shows the document"
          cfg "D:\\$INST" Show=none
          step wait_event installer-exit 15
          event installer-exit ""
          step poke 1 ;;
      esac
      # Not while the installer may still be at work; the one that ended
      # unseen is over at the very next look.
      step no_window "$V_CLASS"
      step alive
      step poke_to_end "$([ "$1" = unseen_ended ] && echo 3 || echo 30)" ;;
  esac
  step viewer "$V_CLASS" SETUP.pdf
  # One viewer only.
  step no_window "$V_CLASS"
  event viewer "$V_DISC|$V_TITLE"
  # the staying installer is released once the launcher has ended
  case $1 in timeout_stays|timeout_unseen) event installer-exit ""; absent_at_exit installer-exit ;; esac
}
REAL_SCENARIOS=()
for r_road in "${REAL_VIEWER_ROADS[@]}"; do
  eval "sc_real_viewer_$r_road() { real_viewer_row $r_road; }"
  REAL_SCENARIOS+=("real_viewer_$r_road")
done
unset r_road

# The real Inno Setup installer of the viewer, pressed through its pages as
# a user accepting every default would; AnyViewer=1: once its wizard is
# gone, the system's program for PDF documents, the viewer it has just
# installed and registered, shows the document.  Class=TWizardForm with
# the default Version 4: the watch follows the wizard by its class.  Each
# row, one scenario real_inno_DISC:
#   anyviewer          the disc holds only the installer
#   with_disc_viewer   the disc's viewer too (Viewer=): the system's
#                      program comes first, the disc's viewer stays shut
REAL_INNO_DISCS=(anyviewer with_disc_viewer)
real_inno_row() { # real_inno_row DISC
  real page 'D:\SETUP.pdf'
  real viewer-setup 'D:\Viewer\ViewerSetup.exe'
  ini '[Install]' 'AppPath=Viewer\ViewerSetup.exe' 'AnyViewer=1' "Class=$INNO_CLASS"
  if [ "$1" = with_disc_viewer ]; then
    desc "real Inno Setup installer of SumatraPDF and the disc's viewer, AnyViewer 1: the viewer it installed shows the document, not the disc's"
    real viewer "$V_DISC"
    ini 'Viewer=Viewer\SumatraPDF.exe'
  else
    desc "real Inno Setup installer of SumatraPDF, pressed through, AnyViewer 1: the viewer it installed shows the document"
  fi
  # Nothing opens .pdf documents before the installer has run.
  pdfviewer -
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wizard_shows "$INNO_CLASS"
  # The watch sees the wizard ...
  step poke 1
  step wizard "$INNO_CLASS"
  # ... and sees it go.
  step poke_to_end 30
  step viewer "$V_CLASS" SETUP.pdf
  # One viewer only.
  step no_window "$V_CLASS"
  event wizard "$INNO_TITLE|&Next"
  event wizard "$INNO_TITLE|&Install"
  event wizard "$INNO_TITLE|&Finish"
  event viewer "$V_INSTALLED|$V_TITLE"
}
for r_disc in "${REAL_INNO_DISCS[@]}"; do
  eval "sc_real_inno_$r_disc() { real_inno_row $r_disc; }"
  REAL_SCENARIOS+=("real_inno_$r_disc")
done
unset r_disc

# Windows Installer packages (wine/build-msi-package.sh) on the launcher's
# own 5-second timer, nothing poked: what matters is how long the user
# waits.  Each row, one scenario real_msi_ROAD, the document shown within a
# minute of the launcher's start:
#   ROAD  WHAT ON THE DISC (D:\Reader\)  SETTINGS  USER  PACE
# USER presses the wizard through (wizard) or gives up (giveup), each page
# PACE seconds on the screen (0: at once).  The roads:
#   bootstrap      the silent bootstrapper, which waits for msiexec, with the
#                  class: the watch follows msiexec's wizard, though the
#                  bootstrapper never waits for input
#   package        AppPath names the package, no class: the system's
#                  msiexec installs it, the watch knows its dialogs
#   planted        the same, with an msiexec.exe beside the launcher and one
#                  beside the package: neither may run
#   nowait         a bootstrapper that starts msiexec and ends at once: the
#                  package's first dialog comes after its end, and the
#                  watch still follows the wizard to its end
#   package_quick  the package's wizard pressed at once
#   giveup         the user cancels the package's wizard: the disc's viewer
#   acrobat        reader 5.0 against Version 6, OK: a package installs a
#                  7.0 Acrobat Reader stand-in, which gets the document
#   inno_quick     the real Inno Setup wizard (real_inno_*) pressed at once
REAL_MSI_TABLE=(
  "bootstrap     msi-setup:setup.exe              AnyViewer=1,Class=MsiDialogCloseClass wizard 7"
  "package       msi-package:LumenReader.msi      AnyViewer=1                           wizard 5"
  "planted       msi-package:LumenReader.msi      AnyViewer=1                           wizard 3"
  "nowait        msi-setup-nowait:setup.exe       AnyViewer=1,Class=MsiDialogCloseClass wizard 7"
  "package_quick msi-package:LumenReader.msi      AnyViewer=1                           wizard 0"
  "giveup        msi-package:LumenReader.msi      Viewer=Viewer\\SumatraPDF.exe          giveup 4"
  "acrobat       acro-package:AcroReader.msi      Version=6                             wizard 3"
)
MSI_CLASS=MsiDialogCloseClass
MSI_TITLE='Lumen Reader 4 Setup'
ACRO_TITLE='Acro Reader 7 Setup'
V_LUMEN='C:\Program Files (x86)\Lumen Reader 4\SumatraPDF.exe'
R_ACRO7='C:\Program Files (x86)\Acro Reader 7\Reader\AcroRd32.exe'
real_msi_row() { # real_msi_row ROAD WHAT SETTINGS USER PACE
  local road=$1 kind=${2%%:*} file=${2#*:} user=$4 pace=$5 title=$MSI_TITLE set
  real page 'D:\SETUP.pdf'
  real "$kind" "D:\\Reader\\$file"
  ini '[Install]' "AppPath=Reader\\$file"
  IFS=, read -ra set <<<"$3"
  ini "${set[@]}"
  within 60
  # Nothing opens .pdf documents before the package has run.
  pdfviewer -
  answers ok
  case $road in
    bootstrap) desc "real bootstrapper (NSIS, waits for msiexec), Class MsiDialogCloseClass, AnyViewer 1, wizard read: the document within a minute" ;;
    package) desc "AppPath names the package, no Class, AnyViewer 1, wizard read: the system's msiexec, the document within a minute" ;;
    planted)
      desc "AppPath names the package, msiexec.exe planted beside the launcher and the package: neither runs, the document within a minute"
      put planted 'D:\msiexec.exe'
      put planted 'D:\Reader\msiexec.exe' ;;
    nowait) desc "bootstrapper that ends at once, the package's dialog a moment later: followed to the end, the document within a minute" ;;
    package_quick) desc "AppPath names the package, its wizard pressed at once: the document within a minute" ;;
    giveup)
      desc "AppPath names the package, the user cancels its wizard (Cancel, Yes, Finish): the disc's viewer, within a minute"
      real viewer "$V_DISC" ;;
    acrobat)
      desc "reader 5.0 against Version 6, OK, AppPath names a package of reader 7.0: the new reader gets the document within a minute"
      title=$ACRO_TITLE
      put reader-50 "$R_OLD"; appkey AcroRd32.exe "$R_OLD" ;;
  esac
  if [ "$road" = acrobat ]; then
    box Note "$(fill "$EN_M3" 6)" question 1,2 ok
  else
    box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  fi
  step "$user" "$MSI_CLASS" "$pace"
  if [ "$user" = giveup ]; then
    event wizard "$title|Cancel"
    event wizard "$title|Yes"
  else
    event wizard "$title|[x] I accept the terms in the License Agreement"
    event wizard "$title|Install"
  fi
  event wizard "$title|Finish"
  if [ "$road" = acrobat ]; then
    step shown_event reader
    event reader "\"@INSTALLED($R_ACRO7)@\" \"D:\\SETUP.pdf\""
  else
    step viewer "$V_CLASS" SETUP.pdf
    # One viewer only.
    step no_window "$V_CLASS"
    if [ "$road" = giveup ]; then event viewer "$V_DISC|$V_TITLE"; else event viewer "$V_LUMEN|$V_TITLE"; fi
  fi
}
# The row of ROAD, its words as they stand (no second reading of backslashes).
# shellcheck disable=SC2086 # the row's words are the arguments
real_msi_road() { local row r; for row in "${REAL_MSI_TABLE[@]}"; do read -r r _ <<<"$row"; [ "$r" = "$1" ] && real_msi_row $row; done; }
for row in "${REAL_MSI_TABLE[@]}"; do
  read -r m_road _ <<<"$row"
  eval "sc_real_msi_$m_road() { real_msi_road $m_road; }"
  REAL_SCENARIOS+=("real_msi_$m_road")
done
unset row m_road

# The real Inno Setup wizard pressed at once, on the launcher's own timer:
# gone before the watch's first look, the document still within a minute.
sc_real_inno_quick() {
  desc "real Inno Setup installer of SumatraPDF pressed through at once, AnyViewer 1, real timer: the document within a minute"
  real page 'D:\SETUP.pdf'
  real viewer-setup 'D:\Viewer\ViewerSetup.exe'
  ini '[Install]' 'AppPath=Viewer\ViewerSetup.exe' 'AnyViewer=1' "Class=$INNO_CLASS"
  within 60
  pdfviewer -
  answers ok
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 ok
  step wizard "$INNO_CLASS" 0
  step viewer "$V_CLASS" SETUP.pdf
  step no_window "$V_CLASS"
  event wizard "$INNO_TITLE|&Next"
  event wizard "$INNO_TITLE|&Install"
  event wizard "$INNO_TITLE|&Finish"
  event viewer "$V_INSTALLED|$V_TITLE"
}
REAL_SCENARIOS+=(real_inno_quick)

SCENARIOS=(
  box_driver box_driver_style ini_missing ini_without_apppath reader_new_enough arguments_ignored second_entry
  version_zero typical_road_ok missing_cancel outdated_cancel outdated_ok
  no_version_record both_entries installer_missing lang12_ok lang12_cancel lang13_ok
  lang15_warning lang2_warning lang9_outdated lang19_empty lang15_on_english lang12_on_english
  titles_version6 titles_custom titles_one_only class_custom disc_with_blanks
  installer_stays installer_stays_no_reader
  installer_unseen installer_unseen_no_reader installer_unseen_running installer_unseen_running_no_reader
  lang0_german lang0_japanese
  anyviewer_opens anyviewer_older_reader anyviewer_none anyviewer_off
  folder_polish_reader folder_polish_install folder_lookalike_reader folder_lookalike_install
  folder_cyrillic_reader folder_cyrillic_install folder_german_reader folder_german_install
  folder_quote_reader folder_quote_install
  outdated_ok_installer_missing outdated_ok_installer_stays outdated_ok_new_reader_later
  short_name_start
  "${DBCS_SCENARIOS[@]}"
  "${FAMILY_SCENARIOS[@]}"
  "${REAL_SCENARIOS[@]}"
)

is_real() { [[ " ${REAL_SCENARIOS[*]} " == *" $1 "* ]]; }

if [ "$LIST" = 1 ]; then
  for s in "${SCENARIOS[@]}"; do
    reset_decl; CATALOGUE_ERROR=0; "sc_$s" 2>/dev/null
    is_real "$s" && DESC="[win32 only] $DESC"
    printf '%-28s %s\n' "$s" "$DESC"
  done
  exit 0
fi

# The scenarios to run; those with the real programs only on win32.
SELECTED=()
NEED_REAL=0
for s in "${SCENARIOS[@]}"; do
  [ -n "$FILTER" ] && [[ $s != *$FILTER* ]] && continue
  if is_real "$s"; then
    [ "$PLATFORM" = win32 ] || continue
    NEED_REAL=1
  fi
  SELECTED+=("$s")
done
[ ${#SELECTED[@]} -gt 0 ] || wine_die "no scenario matches '$FILTER' on $PLATFORM (the real programs' run on win32 only)"

# ------------------------------------------------------------ environment --

[ -x "$WINE" ] || wine_die "no $WINE (run scripts/install-deps.sh)"
[ -f "$SETUP_EXE" ] || wine_die "no launcher at $SETUP_EXE (build it first: scripts/build.sh)"
[ -f "$CATALOGUE" ] || wine_die "no $CATALOGUE"
command -v Xvfb >/dev/null || wine_die "no Xvfb (run scripts/install-deps.sh)"

wine_build_programs "$TOOLS" || wine_die "building the stand-ins failed"
# The box driver's own check shows boxes of its own (mbox.c).
if wine_stale "$TOOLS/mbox.exe" "$HERE/mbox.c" "$ROOT/wine/programs/runlog.h"; then
  "${E2E_CC:-x86_64-w64-mingw32-gcc}" -O2 -Wall -Wextra -Wno-unused-parameter -static -s -mwindows -municode \
    -I"$ROOT/wine/programs" -o "$TOOLS/mbox.exe" "$HERE/mbox.c" -lshell32 || wine_die "building mbox.exe failed"
fi
if wine_stale "$TOOLS/mbox6.exe" "$TOOLS/mbox.exe" "$HERE/mbox6.manifest"; then
  printf '1 24 "%s"\n' "$HERE/mbox6.manifest" >"$TOOLS/mbox6.rc"
  "${E2E_WINDRES:-x86_64-w64-mingw32-windres}" -O coff -o "$TOOLS/mbox6.o" "$TOOLS/mbox6.rc" &&
    "${E2E_CC:-x86_64-w64-mingw32-gcc}" -O2 -Wall -Wextra -Wno-unused-parameter -static -s -mwindows -municode \
      -I"$ROOT/wine/programs" -o "$TOOLS/mbox6.exe" "$HERE/mbox.c" "$TOOLS/mbox6.o" -lshell32 ||
    wine_die "building mbox6.exe failed"
fi
# The real programs, the installer made of them, the document they show and
# the suite's user of them.  A real program that cannot be had fails the
# scenarios that need it, saying why.
REAL_DIR=$ROOT/build/real-programs
REAL_ERROR="" MSI_ERROR=""
if [ "$NEED_REAL" = 1 ]; then
  if ! "$ROOT/scripts/real-programs.sh" --quiet; then
    REAL_ERROR="the real programs could not be had (scripts/real-programs.sh)"
  elif ! "$ROOT/wine/build-inno-installer.sh" --quiet "$TOOLS"; then
    REAL_ERROR="the Inno Setup installer of the viewer could not be built (wine/build-inno-installer.sh)"
  fi
  # Only the scenarios that need them fail without the packages.
  [ -n "$REAL_ERROR" ] || "$ROOT/wine/build-msi-package.sh" --quiet "$TOOLS" ||
    MSI_ERROR="the Windows Installer packages could not be built (wine/build-msi-package.sh)"

  # Made aside and renamed into place: another run may be reading them.
  aside=$(mktemp -d "$TOOLS/.real.XXXXXX") || wine_die "cannot make a folder in $TOOLS"
  page_pdf "$aside/page.pdf" && mv -f "$aside/page.pdf" "$TOOLS/page.pdf" || wine_die "cannot write $TOOLS/page.pdf"
  if wine_stale "$TOOLS/realwin.exe" "$HERE/realwin.c" "$ROOT/wine/programs/runlog.h"; then
    "${E2E_CC:-x86_64-w64-mingw32-gcc}" -O2 -Wall -Wextra -Wno-unused-parameter -static -s \
      -I"$ROOT/wine/programs" -o "$aside/realwin.exe" "$HERE/realwin.c" -lgdi32 &&
      mv -f "$aside/realwin.exe" "$TOOLS/realwin.exe" || { rm -rf "$aside"; wine_die "building realwin.exe failed"; }
  fi
  rm -rf "$aside"
fi

mkdir -p "$ROOT/build/e2e-work$WINE_SUFFIX" "$RESULTS" &&
  WORK=$(mktemp -d "$ROOT/build/e2e-work$WINE_SUFFIX/run.XXXXXX") || wine_die "cannot make a folder in build/e2e-work$WINE_SUFFIX"
rm -rf "${RESULTS:?}"/*

XVFB_PIDS=()
cleanup() {
  local p
  # Stand-ins that stay (an installer that never ends) die with their
  # prefix's wineserver; only an interrupted run leaves any.
  for p in "$WORK"/*/pfx; do
    [ -d "$p" ] && wine_kill_server "$p" 20
  done
  wine_stop_xvfb "${XVFB_PIDS[@]}"
  [ "$KEEP" = 1 ] || rm -rf "${WORK:?}"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# One display per job slot: the box driver reads icons from the screen, so
# two scenarios must never share one.
DISPLAYS=()
JOBS=${E2E_JOBS:-4}
for ((k = 0; k < JOBS; k++)); do
  wine_start_xvfb 91 199 1280x1024 || wine_die "no virtual display could be started"
  XVFB_PIDS+=("$WINE_XVFB_PID")
  DISPLAYS+=("$WINE_XVFB_DISPLAY")
done
export DISPLAY=${DISPLAYS[0]}


# One template prefix, kept between runs while the Wine version and its
# registry settings are the same.  A crash ends the process with its
# exception code instead of a dialog; Wine's Light visual style is on; the
# USB and HID buses are out.
WINE_VERSION=$("$WINE" --version 2>/dev/null)
TEMPLATE_REG=$(printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n'
  wine_style_reg light
  wine_no_buses_reg)
TEMPLATE_STAMP="$WINE_VERSION $(md5sum <<<"$TEMPLATE_REG" | cut -c1-8)"
if [ "${E2E_FRESH:-0}" = 1 ] || [ "$(cat "$TEMPLATE/.e2e-stamp" 2>/dev/null)" != "$TEMPLATE_STAMP" ]; then
  wine_say "preparing the template Wine prefix ..."
  rm -rf "$TEMPLATE"
  mkdir -p "$TEMPLATE"
  printf '%s\r\n' "$TEMPLATE_REG" >"$TEMPLATE/e2e.reg"
  wine_boot_prefix "$TEMPLATE" 120 en_US.UTF-8 "$TEMPLATE/e2e.reg" || wine_die "wineboot did not create a prefix"
  grep -q '"ThemeActive"="1"' "$TEMPLATE/user.reg" || wine_die "the template prefix did not take the Light visual style"
  ! grep -qiE '^\[System\\\\(CurrentControlSet|ControlSet001)\\\\Enum\\\\ROOT\\\\WINE\\\\WINE(BUS|USB)\]' "$TEMPLATE/system.reg" ||
    wine_say "note: the USB and HID buses are still in the template prefix: each scenario starts their drivers"
  printf '%s' "$TEMPLATE_STAMP" >"$TEMPLATE/.e2e-stamp"
fi

# Unix path of a C: or D: path in the current scenario.
unixpath() {
  local w=$1 rest
  rest=${w:3}
  rest=${rest//\\//}
  case ${w:0:2} in
    C:|c:) printf '%s/drive_c/%s' "$PFX" "$rest" ;;
    D:|d:) printf '%s/%s' "$DISC" "$rest" ;;
    *) return 1 ;;
  esac
}

# ------------------------------------------------------------ one scenario --

FAILS=()
fail() { FAILS+=("$*"); }

events_now() { [ -e "$EVLOG" ] && tr -d '\r' <"$EVLOG"; return 0; }
# Read by the shell itself: wait_event asks ten times a second.
has_event() {
  local line
  [ -e "$EVLOG" ] || return 1
  while IFS= read -r line || [ -n "$line" ]; do
    [[ ${line%$'\r'} == "$1|"* ]] && return 0
  done <"$EVLOG"
  return 1
}
launcher_alive() { kill -0 "$LPID" 2>/dev/null; }
launcher_ended() { ! launcher_alive; }
pid_ended() { ! kill -0 "$1" 2>/dev/null; }

# poke.exe on the watch window; its output, CR removed, in $out and poke.txt.
run_poke() {
  out=$(timeout 300 "$WINE" "$(wine_winpath "$TOOLS/poke.exe")" "$@" 2>/dev/null | tr -d '\r')
  printf '%s\n' "$out" >>"$OUT/poke.txt"
}

# realwin.exe (the user of the real programs); its output, CR removed, in
# $out and realwin.txt, its messages in realwin.err.
run_realwin() {
  local rc
  out=$(timeout $((DEADLINE + 300)) "$WINE" "$(wine_winpath "$TOOLS/realwin.exe")" "$@" 2>"$S/realwin.err" | tr -d '\r')
  rc=${PIPESTATUS[0]}
  printf '%s\n' "$out" >>"$OUT/realwin.txt"
  tr -d '\r' <"$S/realwin.err" >>"$OUT/realwin.err"
  return "$rc"
}

# Seconds left (at least 1) for the document to be shown: to the end of
# within counted from the launcher's start, else DEFAULT.
shown_left() {
  [ -n "$WITHIN" ] || { printf '%s' "$1"; return; }
  LC_ALL=C awk -v a="$started" -v w="$WITHIN" -v now="$(date +%s.%N)" \
    'BEGIN { r = a + w - now; printf "%d", (r > 1 ? r : 1) }'
}
# The document shown now: how long after the launcher's start, in
# shown.txt, and past within a failure.
note_shown() {
  local secs
  secs=$(LC_ALL=C awk -v a="$started" -v now="$(date +%s.%N)" 'BEGIN { printf "%.1f", now - a }')
  printf 'document shown %s s after the launcher started\n' "$secs" >>"$OUT/shown.txt"
  [ -z "$WITHIN" ] || LC_ALL=C awk -v s="$secs" -v w="$WITHIN" 'BEGIN { exit !(s <= w) }' ||
    fail "$1: the document was shown $secs s after the launcher started, not within $WITHIN s"
}

# resolve_short MARK: each @MARK(path)@ in $e becomes that path's short
# form in the scenario's prefix (the path holds no @).
resolve_short() {
  local sp sh
  while [[ $e =~ @$1\(([^@]*)\)@ ]]; do
    sp=${BASH_REMATCH[1]}
    sh=$(timeout 300 "$WINE" "$(wine_winpath "$TOOLS/shortpath.exe")" "$sp" 2>/dev/null | tr -d '\r\n')
    [ -n "$sh" ] || { fail "no short form of $sp"; sh="?"; }
    e=${e/"@$1($sp)@"/$sh}
  done
}

run_step() {
  local cmd=$1; shift
  local out
  case $cmd in
    wait_event)
      # A deadline given here scales like every other (E2E_TIME_SCALE).
      local secs=$DEADLINE
      [ -n "${2:-}" ] && secs=$(($2 * TIME_SCALE))
      wine_wait_until "$secs" has_event "$1" || fail "step wait_event $1: not logged within $secs s" ;;
    no_event)
      has_event "$1" && fail "step no_event $1: logged too early" ;;
    watch)
      run_poke "$WATCH_CLASS" 0 $((DEADLINE * 1000))
      WATCH_SEEN_AT=$(date +%s.%N)
      [ "$(head -n1 <<<"$out")" = "$1" ] || fail "step watch: expected '$1', got '$(head -n1 <<<"$out")'" ;;
    poke)
      run_poke ${2:+--log} "$WATCH_CLASS" "$1" $((DEADLINE * 1000))
      grep -qx "ticks=$1" <<<"$out" && grep -qx after=present <<<"$out" ||
        fail "step poke $1: $(tr '\n' ' ' <<<"$out")" ;;
    poke_to_end)
      # Once the watch has been seen, a missing window means it has ended
      # (by the launcher's own timer, perhaps); it never comes back.
      run_poke --to-end "$WATCH_CLASS" "$1" 0
      grep -qx after=gone <<<"$out" || { [ "$out" = absent ] && launcher_ended; } ||
        fail "step poke_to_end $1: the watch did not end: $(tr '\n' ' ' <<<"$out")"
      wine_wait_until "$DEADLINE" launcher_ended || fail "step poke_to_end $1: the launcher still runs $DEADLINE s after its watch ended" ;;
    register)
      wine_app_paths "AcroRd32.exe=$1" >"$S/register.reg"
      wine_regedit "$S/register.reg" || fail "step register $1: regedit failed" ;;
    release)
      : >"$RELEASE"
      wine_wait_until "$DEADLINE" has_event installer-exit || fail "step release: no installer-exit within $DEADLINE s" ;;
    real_ticks)
      # The launcher's timer is what such a scenario is about: nothing else
      # tells that its ticks have come.
      if [ -z "$WATCH_SEEN_AT" ]; then
        fail "step real_ticks needs an earlier step watch"
      else
        sleep "$(LC_ALL=C awk -v t="$WATCH_SEEN_AT" -v n="$1" -v now="$(date +%s.%N)" \
          'BEGIN { r = t + 5 * n + 1 - now; printf "%.3f", (r > 0 ? r : 0) }')"
      fi ;;
    alive)
      launcher_alive || fail "step alive: the launcher has ended" ;;
    wizard_shows)
      run_realwin wait "$1" $((DEADLINE * 1000)) || fail "step wizard_shows $1: no such window within $DEADLINE s" ;;
    wizard|giveup)
      # A user's pace is no deadline: it does not scale.
      run_realwin "$cmd" "$1" $((DEADLINE * 1000)) "$(wine_winpath "$S/shots")" $((${2:-0} * 1000)) ||
        fail "step $cmd $1: not pressed through to its end: $(tr '\n' ' ' <"$S/realwin.err")" ;;
    no_window)
      run_realwin absent "$1" || fail "step no_window $1: $out" ;;
    viewer)
      if run_realwin viewer "$1" "$2" $(($(shown_left "$VIEWER_DEADLINE") * 1000)) "$(wine_winpath "$S/shots")"; then
        note_shown "step viewer $1 $2"
      else
        fail "step viewer $1 $2: $(tr '\n' ' ' <"$S/realwin.err")"
      fi ;;
    shown_event)
      local secs
      secs=$(shown_left "$DEADLINE")
      if wine_wait_until "$secs" has_event "$1"; then
        note_shown "step shown_event $1"
      else
        fail "step shown_event $1: not logged within $secs s"
      fi ;;
    *)
      fail "unknown step $cmd" ;;
  esac
}

run_scenario() {
  local name=$1 t0 i rc line
  reset_decl
  CATALOGUE_ERROR=0
  FAILS=()
  "sc_$name"
  [ "$CATALOGUE_ERROR" = 1 ] && fail "catalogue texts missing (res/catalogue.rc)"
  if [ ${#REALS[@]} -gt 0 ] && [ -n "$REAL_ERROR" ]; then
    mkdir -p "$RESULTS/$name"
    fail "$REAL_ERROR"
    report "$name" "$(date +%s.%N)"
    return
  fi
  if [[ " ${REALS[*]} " == *" msi-"* || " ${REALS[*]} " == *" acro-"* ]] && [ -n "$MSI_ERROR" ]; then
    mkdir -p "$RESULTS/$name"
    fail "$MSI_ERROR"
    report "$name" "$(date +%s.%N)"
    return
  fi

  S=$WORK/$name
  OUT=$RESULTS/$name
  PFX=$S/pfx
  DISC=$S/disc
  EVLOG=$S/events.log
  mkdir -p "$S" "$OUT" "$DISC" "$S/shots"
  t0=$(date +%s.%N)

  wine_clone_prefix "$TEMPLATE" "$PFX" || { fail "cannot copy the template prefix"; report "$name" "$t0"; return; }
  ln -sfn "$DISC" "$PFX/dosdevices/d:"

  RELEASE=$S/release
  WATCH_SEEN_AT=""
  export WINEPREFIX=$PFX LANG=$LOCALE E2E_LOG E2E_RELEASE
  if [ -n "$REPORT_DOCUMENT" ]; then export E2E_DOCUMENT=1; else unset E2E_DOCUMENT; fi
  E2E_LOG=$(wine_winpath "$EVLOG")
  E2E_RELEASE=$(wine_winpath "$RELEASE")

  # Disc: launcher, settings, document.
  local ldir=$DISC
  [ -n "$DISC_DIR" ] && ldir=$DISC/$DISC_DIR
  [ -n "$LAUNCHER_DIR" ] && ldir=$(unixpath "$LAUNCHER_DIR")
  mkdir -p "$ldir"
  local lbase=${LAUNCHER_NAME%.*}
  cp "$SETUP_EXE" "$ldir/$LAUNCHER_NAME"
  printf '%%PDF-1.1\n%% e2e sample\ntrailer<<>>\n%%%%EOF\n' >"$ldir/$lbase.pdf"
  if [ "$INI_SET" = 1 ]; then
    printf '%s\r\n' "${INI_LINES[@]}" >"$ldir/$lbase.ini"
  fi

  # Stand-ins and their settings.
  local p variant wp dst val
  for p in "${TEXT_FILES[@]}"; do
    wp=${p%%$'\t'*} val=${p#*$'\t'}
    dst=$(unixpath "$wp") || { fail "bad path $wp"; continue; }
    mkdir -p "$(dirname "$dst")"
    printf '%s\r\n' "$val" >"$dst"
  done
  for p in "${PUTS[@]}"; do
    variant=${p%%|*} wp=${p#*|}
    dst=$(unixpath "$wp") || { fail "bad path $wp"; continue; }
    mkdir -p "$(dirname "$dst")"
    cp "$TOOLS/$variant.exe" "$dst"
  done
  for p in "${REALS[@]}"; do
    variant=${p%%|*} wp=${p#*|}
    dst=$(unixpath "$wp") || { fail "bad path $wp"; continue; }
    mkdir -p "$(dirname "$dst")"
    case $variant in
      viewer) cp "$REAL_DIR/sumatrapdf/SumatraPDF-3.4.6-32.exe" "$dst" &&
        cp "$REAL_DIR/sumatrapdf/COPYING" "$REAL_DIR/sumatrapdf/LICENSE.txt" "$(dirname "$dst")/" ;;
      viewer-setup) cp "$TOOLS/viewer-setup.exe" "$dst" ;;
      msi-package) cp "$TOOLS/LumenReader.msi" "$dst" ;;
      msi-setup) cp "$TOOLS/setup.exe" "$dst" ;;
      msi-setup-nowait) cp "$TOOLS/setup-nowait.exe" "$dst" ;;
      acro-package) cp "$TOOLS/AcroReader.msi" "$dst" ;;
      page) cp "$TOOLS/page.pdf" "$dst" ;;
      *) false ;;
    esac || fail "cannot put the real $variant at $wp"
  done
  for p in "${CFGS[@]}"; do
    wp=${p%%|*} val=${p#*|}
    dst=$(unixpath "$wp") || continue
    dst=${dst%.*}.cfg
    [ -e "$dst" ] || printf '[Installer]\r\n' >"$dst"
    printf '%s\r\n' "$val" >>"$dst"
  done

  # The box driver first: it watches before the launcher starts, and while
  # it runs the prefix's Wine stays up for regedit and shortpath.
  local boxes=$S/boxes.txt stop=$S/stop drv_pid shot_pid
  rm -f "$boxes" "$stop" "$EVLOG" "$RELEASE"
  wine_shot_server "$S/shots" 0.1 &
  shot_pid=$!
  timeout $((LIMIT + 300)) "$WINE" "$(wine_winpath "$TOOLS/boxdrv.exe")" \
    --out "$(wine_winpath "$boxes")" --stop "$(wine_winpath "$stop")" --exe "$BOX_EXE" \
    --answers "$ANSWERS" --timeout $(((LIMIT + 240) * 1000)) \
    --shots "$(wine_winpath "$S/shots")" >"$S/boxdrv.out" 2>&1 &
  drv_pid=$!
  wine_wait_until 120 test -e "$boxes" || fail "the box driver did not start within 120 s"

  # Registry.
  if [ ${#APPKEYS[@]} -gt 0 ]; then
    wine_app_paths "${APPKEYS[@]}" >"$S/appkeys.reg"
    wine_regedit "$S/appkeys.reg" || fail "regedit could not import the registry entries"
  fi
  if [ -n "$PDF_VIEWER" ]; then
    wine_pdf_program "$PDF_VIEWER" >"$S/pdfviewer.reg"
    wine_regedit "$S/pdfviewer.reg" || fail "regedit could not import the .pdf association"
  fi
  # The Windows Wine reports, and a check that a program of the launcher's
  # platform is told so.
  if [ -n "$WIN_VERSION" ]; then
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine]\r\n"Version"="%s"\r\n\r\n' \
      "$WIN_VERSION" >"$S/windows.reg"
    wine_regedit "$S/windows.reg" || fail "regedit could not set the Windows version"
    timeout 300 "$WINE" "$(wine_winpath "$TOOLS/osver.exe")" 2>/dev/null | tr -d '\r' >"$OUT/osver.txt"
    [ "$(head -n1 "$OUT/osver.txt")" = "${FAMILY_OSVER[$WIN_VERSION]:-}" ] ||
      fail "Version $WIN_VERSION: expected GetVersionExA to give '${FAMILY_OSVER[$WIN_VERSION]:-?}', osver.exe says '$(head -n1 "$OUT/osver.txt")'"
  fi

  # Expected events: resolve @SHORT(path)@ in this prefix.
  local exp=() e short
  for e in "${EVENTS[@]}"; do
    resolve_short SHORT
    exp+=("$e")
  done

  # A watch on the folder the platform must search, set up before the
  # launcher starts.
  local ino_pid="" sdir
  if [ -n "$SEARCHED" ]; then
    if ! sdir=$(unixpath "$SEARCHED"); then
      fail "bad path $SEARCHED"
    elif ! command -v inotifywait >/dev/null; then
      fail "no inotifywait to see the search of $SEARCHED (run scripts/install-deps.sh)"
    else
      mkdir -p "$sdir"
      inotifywait -e open -t $((LIMIT + 120)) "$sdir" >"$S/searched.out" 2>"$S/searched.err" &
      ino_pid=$!
      wine_wait_until 60 grep -q 'Watches established' "$S/searched.err" ||
        fail "the watch on $SEARCHED was not set up: $(tr '\n' ' ' <"$S/searched.err")"
    fi
  fi

  local lwin="D:\\$LAUNCHER_NAME" lcwd=$DISC
  if [ -n "$DISC_DIR" ]; then lwin="D:\\$DISC_DIR\\$LAUNCHER_NAME"; lcwd=$ldir; fi
  if [ -n "$LAUNCHER_DIR" ]; then lwin="$LAUNCHER_DIR\\$LAUNCHER_NAME"; lcwd=$ldir; fi
  if [ -n "$START_SHORT" ]; then
    short=$(timeout 300 "$WINE" "$(wine_winpath "$TOOLS/shortpath.exe")" "$lwin" 2>/dev/null | tr -d '\r\n')
    if [ -z "$short" ] || [ "$short" = "$lwin" ]; then
      fail "no short form of $lwin"
    else
      lwin=$short
      printf '%s\n' "$lwin" >"$OUT/started-as.txt"
    fi
  fi
  local started ended
  started=$(date +%s.%N)
  if [ ${#PROGRAMS[@]} -gt 0 ]; then
    (
      cd "$lcwd" || exit 1
      for p in "${PROGRAMS[@]}"; do
        eval "set -- $p"
        v=$1; shift
        timeout -k 5 "$LIMIT" "$WINE" "$(wine_winpath "$TOOLS/$v.exe")" "$@"
        [ $? -ge 124 ] && exit 124
      done
      exit 0
    ) >"$S/launcher.out" 2>&1 &
  else
    ( cd "$lcwd" && exec timeout -k 5 "$LIMIT" "$WINE" "$lwin" "${ARGS[@]}" ) >"$S/launcher.out" 2>&1 &
  fi
  LPID=$!

  local st
  for st in "${STEPS[@]}"; do
    eval "run_step $st"
  done

  if [ "$ENDS" = running ]; then
    launcher_alive || fail "the launcher ended, though it should still be watching"
    kill "$LPID" 2>/dev/null
    wait "$LPID" 2>/dev/null
  else
    wait "$LPID"
    rc=$?
    ended=$(date +%s.%N)
    events_now >"$OUT/events-at-exit.log"
    if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
      fail "the launcher did not end within $LIMIT s"
    elif [ "$rc" != 0 ]; then
      fail "exit code $rc, expected 0"
    fi
    for e in "${ABSENT[@]}"; do
      grep -q "^$e|" "$OUT/events-at-exit.log" && fail "'$e' was logged before the launcher ended"
    done
    LC_ALL=C awk -v a="$started" -v b="$ended" 'BEGIN { printf "launcher ran %.1f s\n", b - a }' >"$OUT/timing.txt"
  fi

  # The installation ends if it has not, the driver stops, and every process
  # of the prefix ends (the programs the launcher started last included):
  # then the log is complete.
  : >"$RELEASE"
  : >"$stop"
  wine_wait_until 60 pid_ended "$drv_pid" || fail "the box driver did not stop within 60 s"
  if ! wine_wait_server "$PFX" 120; then
    fail "Wine processes of the scenario still ran 120 s after its end"
    wine_kill_server "$PFX" 30
  fi
  kill "$drv_pid" "$shot_pid" 2>/dev/null
  wait "$drv_pid" "$shot_pid" 2>/dev/null

  if [ -n "$ino_pid" ]; then
    # The search happened before the processes ended; inotifywait reports
    # it and ends as soon as it has read it.
    wine_wait_until 10 pid_ended "$ino_pid"
    kill "$ino_pid" 2>/dev/null
    wait "$ino_pid" 2>/dev/null
    grep -q OPEN "$S/searched.out" || fail "the platform never looked into $SEARCHED: no program start was tried there"
    cp -f "$S/searched.out" "$OUT/searched.txt"
  fi

  # Boxes.
  local got=() want
  if [ -e "$boxes" ]; then mapfile -t got <"$boxes"; fi
  if [ "${#got[@]}" != "${#BOXES[@]}" ]; then
    fail "expected ${#BOXES[@]} box(es), saw ${#got[@]}"
  fi
  for i in "${!BOXES[@]}"; do
    want=${BOXES[$i]}
    line=${got[$i]:-<none>}
    [ "${want##*	}" = - ] && line="${line%	*}	-"
    [ "$line" = "$want" ] || fail "box $((i + 1)): expected [$want] got [$line]"
  done
  for ((i = ${#BOXES[@]}; i < ${#got[@]}; i++)); do
    fail "unexpected box $((i + 1)): [${got[$i]}]"
  done

  # Events; @INSTALLED(path)@ is the short form of a file the scenario made.
  for i in "${!exp[@]}"; do
    e=${exp[$i]}
    resolve_short INSTALLED
    exp[i]=$e
  done
  local ev=()
  mapfile -t ev < <(events_now)
  if [ "${ev[*]:-}" != "${exp[*]:-}" ] || [ "${#ev[@]}" != "${#exp[@]}" ]; then
    fail "events differ:"$'\n'"      expected: $(printf '[%s] ' "${exp[@]}")"$'\n'"      got:      $(printf '[%s] ' "${ev[@]}")"
  fi

  # Keep what was seen.
  cp -f "$boxes" "$OUT/boxes.txt" 2>/dev/null
  events_now >"$OUT/events.log"
  cp -f "$S/launcher.out" "$S/boxdrv.out" "$OUT/" 2>/dev/null
  [ "$INI_SET" = 1 ] && cp -f "$ldir/$lbase.ini" "$OUT/SETUP.ini"
  for p in "$S"/shots/*.png; do [ -s "$p" ] && cp -f "$p" "$OUT/"; done

  [ "$KEEP" = 1 ] || rm -rf "$S"
  report "$name" "$t0"
}

report() {
  local name=$1 t0=$2 f secs
  secs=$(LC_ALL=C awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')
  if [ ${#FAILS[@]} -eq 0 ]; then
    printf 'PASS %-28s (%ss) %s\n' "$name" "$secs" "$DESC" >"$RESULTS/$name/REPORT"
  else
    printf 'FAIL %-28s (%ss) %s\n' "$name" "$secs" "$DESC" >"$RESULTS/$name/REPORT"
    for f in "${FAILS[@]}"; do printf '     - %s\n' "$f"; done >>"$RESULTS/$name/REPORT"
    printf '%s\n' "${FAILS[@]}" >"$RESULTS/$name/FAILED"
  fi
}


wine_say "launcher: $SETUP_EXE"
wine_say "displays ${DISPLAYS[*]}, $WINE_VERSION${WOW64_CPU32:+ (32-bit code: $WOW64_CPU32)}, $JOBS at a time, deadlines x$TIME_SCALE"
T0=$(date +%s)

# Each scenario runs in a subshell on the display of its slot; reports are
# printed in the order of the table as they become available.
SLOT_PID=()
SCEN_DONE=()
next_print=0
print_ready() {
  while [ "$next_print" -lt ${#SELECTED[@]} ]; do
    local n=${SELECTED[$next_print]}
    [ -n "${SCEN_DONE[$next_print]:-}" ] || break
    if [ -s "$RESULTS/$n/REPORT" ]; then
      cat "$RESULTS/$n/REPORT"
    else
      mkdir -p "$RESULTS/$n"
      printf 'FAIL %-28s the scenario did not report\n' "$n" | tee "$RESULTS/$n/REPORT"
      : >"$RESULTS/$n/FAILED"
    fi
    next_print=$((next_print + 1))
  done
}
# The scenarios with the real programs take longest (a wizard read page by
# page, the launcher's real 5-s looks): they start first, so that the run
# does not end on them alone while the other slots idle.
START=()
for i in "${!SELECTED[@]}"; do is_real "${SELECTED[$i]}" && START+=("$i"); done
for i in "${!SELECTED[@]}"; do is_real "${SELECTED[$i]}" || START+=("$i"); done
declare -A SLOT_OF_JOB=()
idx=0
while [ "$idx" -lt ${#SELECTED[@]} ] || [ ${#SLOT_OF_JOB[@]} -gt 0 ]; do
  # reap finished jobs
  for pid in "${!SLOT_OF_JOB[@]}"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null
      slot_idx=${SLOT_OF_JOB[$pid]}
      SLOT_PID[${slot_idx%%:*}]=""
      SCEN_DONE[${slot_idx#*:}]=1
      unset "SLOT_OF_JOB[$pid]"
    fi
  done
  print_ready
  # start jobs on free slots
  for ((k = 0; k < JOBS && idx < ${#SELECTED[@]}; k++)); do
    [ -z "${SLOT_PID[$k]:-}" ] || continue
    name=${SELECTED[${START[$idx]}]}
    ( trap - EXIT INT TERM; export DISPLAY=${DISPLAYS[$k]}; run_scenario "$name" ) &
    SLOT_PID[$k]=$!
    SLOT_OF_JOB[$!]="$k:${START[$idx]}"
    idx=$((idx + 1))
  done
  wine_nap 0.2
done
print_ready

PASSED=0
FAILED=0
FAILED_NAMES=()
for n in "${SELECTED[@]}"; do
  if [ -e "$RESULTS/$n/FAILED" ]; then
    FAILED=$((FAILED + 1))
    FAILED_NAMES+=("$n")
  else
    PASSED=$((PASSED + 1))
  fi
done
wine_say "suite took $(( $(date +%s) - T0 )) s; results in $RESULTS"
[ "$FAILED" -gt 0 ] && wine_say "failed: ${FAILED_NAMES[*]}"
wine_say "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ] && [ "$PASSED" -gt 0 ]
