# shellcheck shell=bash
# The language the end-to-end scenarios are written in (tests/e2e/run.sh
# sources it, then the scenarios of tests/e2e/scenarios/).  A scenario is a
# function sc_NAME in one of those files, made only of the declarations
# below; the file adds NAME to SCENARIOS (and a scenario with the real
# programs to REAL_SCENARIOS too).  A group of cases that differ only in
# data is one table with one row per case (FAMILY_ROWS, INSTALLER_ROWS,
# REAL_MSI_TABLE ...), each row made a scenario by one function.
#
# How a scenario runs (run.sh, run_scenario): a copy of the template
# prefix, a disc folder as D:, the launcher there as SETUP.EXE beside its
# SETUP.ini and SETUP.pdf; the stand-ins and real programs placed, the box
# driver watching, the registry entries imported; then the launcher starts
# and the steps run while it does.  Once it has ended, the installer
# stand-in is let go, the box driver stops and every Wine process of the
# prefix ends; only then are its exit code, the boxes seen and the event log
# compared with what was declared, exactly and in order.
#
# This file holds, in order: the helpers of texts and documents, the texts
# of the launcher's boxes and the places the scenarios share, the
# declarations, the steps.  Add a scenario to the file of its subject, run
# it with -k on both platforms, and check that it fails on a launcher
# without the behaviour it is about.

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
# The launcher's facts (the watch window's class and title, its tick, the
# package's class ...), from their one home outside src/.
# shellcheck source=../../scripts/launcher-facts.sh
. "$ROOT/scripts/launcher-facts.sh"
# The hidden watch window, as poke.exe reports it.
WATCH_SEEN="found title=$WATCH_TITLE visible=0"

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
#                                     planted|installer, or launcher: a copy
#                                     of the launcher (another disc's)
#   text_file WINPATH LINE...         a text file of these lines (CRLF), e.g.
#                                     another folder's settings
#   cfg WINPATH KEY=VALUE...          the installer stand-in's settings
#                                     (wine/programs/installer.c)
#   appkey NAME VALUE                 HKLM ...\App Paths\NAME default value
#   pdfviewer WINPATH|-               the program the system opens .pdf
#                                     documents with (its shell\open command);
#                                     - : none (Wine's own, winebrowser, removed)
#   answers LIST                      button answers, e.g. ok,cancel
#   box CAPTION TEXT ICON BUTTONS PRESSED [CLOSED]   an expected box, in
#                                     order; CLOSED no: still up after the
#                                     driver's answer (PRESSED none), default
#                                     yes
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
#   follow                            follow the launcher's processes
#                                     (realwin.exe follow): the family of the
#                                     installer it started (its first child
#                                     and theirs), the start of the program
#                                     it started last (the viewer, the
#                                     reader), the watch window's first
#                                     showing (its ticks are TICK_MS apart
#                                     from then); kept in follow.txt (step
#                                     second_start times another launcher's
#                                     start: second-times.txt)
#   ends_by family|second             with follow: why the watch ended, told
#                                     from the order of those events (the
#                                     shipped file traces nothing): family,
#                                     the last program started after the
#                                     family's end (the installer's own, where
#                                     a program it started runs on) and before
#                                     the first tick after it (not at a
#                                     tick); second, the
#                                     same after the start of another
#                                     launcher of the disc (its look at
#                                     once); kept in order.txt, and the
#                                     family's end -> that start in the
#                                     closing table beside the road's time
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
#   real_ticks N            let N ticks of the launcher's own timer (TICK_MS)
#                           pass: N ticks and 1 s more from the moment the
#                           step watch saw the watch window.  The one wait
#                           for a time, for scenarios about the real timer.
#   alive                   the launcher is still running
#   box_read N              wait until the box driver has read box N (its
#                           icon and look), before a window may cover it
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
#                           photographed; the document must be shown after
#                           its last window went, and the time between is
#                           kept (road.txt) and printed in the suite's
#                           closing table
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
#   second_start [WINPATH]  start the launcher again (or the launcher at
#                           WINPATH, from its folder) while the first runs,
#                           and wait for its end: it must end with exit
#                           code 0 within the deadline (started by
#                           realwin.exe start, which keeps its times)
#   outsider WINPATH        start the installer stand-in at WINPATH (put
#                           and cfg it) from outside the launcher, as a
#                           program no launcher started, with the one
#                           argument "outsider"; wait until its
#                           windows are up (a second installer-shown)
#   outsider_release        that stand-in ends; waits for its end
#   front CLASS TEXT        the window in front is one of CLASS whose title
#                           holds TEXT
#   press CLASS TEXT ID     press button ID of that window, as a click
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
  LAUNCHER_NAME=SETUP.EXE START_SHORT="" FOLLOW="" ENDS_BY=""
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
  BOXES+=("$BOX_EXE	none	$(esc "$c")	$(esc "$t")	$3	$4	$5	${6:-yes}	$BOX_LOOK")
}
look() { BOX_LOOK=$1; }
event() { EVENTS+=("$1|$2"); }
step() { local s; printf -v s '%q ' "$@"; STEPS+=("$s"); }
absent_at_exit() { ABSENT+=("$1"); }
searched() { SEARCHED=$1; }
ends() { ENDS=$1; }
limit() { LIMIT=$(($1 * TIME_SCALE)); }
within() { WITHIN=$(($1 * TIME_SCALE)); }
follow() { FOLLOW=1; }
ends_by() { ENDS_BY=$1; }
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

# The warning of a missing reader in English, answered ANSWER (ok or
# cancel); MENU is the menu program it names (default Start.exe).
warning_box() {
  answers "$1"
  box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" "${2:-Start.exe}")" exclamation 1,2 "$1"
}

# table_scenarios PREFIX FUNCTION ROW...: each ROW of a table, its first
# word NAME, becomes the scenario PREFIX_NAME, which declares itself by
# FUNCTION with the row's words as they stand (no second reading of
# backslashes); the names in TABLE_NAMES, in the order of the rows.
declare -A TABLE_ROWS=()
table_scenarios() {
  local prefix=$1 fn=$2 row name
  shift 2
  TABLE_NAMES=()
  for row; do
    read -r name _ <<<"$row"
    TABLE_ROWS[${prefix}_$name]="$fn $row"
    eval "sc_${prefix}_$name() { table_row ${prefix}_$name; }"
    TABLE_NAMES+=("${prefix}_$name")
  done
}
table_row() { local w; read -ra w <<<"${TABLE_ROWS[$1]}"; "${w[@]}"; }

# ------------------------------------------------------------------ steps --
# What the steps do, while the launcher runs (the step names and their use
# are listed with the declarations above).  A failed check is kept by fail;
# the scenario goes on.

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
  out=$(timeout 300 "$WINE" "$(wine_winpath "$TOOLS/poke.exe")" "$@" 2>"$S/poke.err" | tr -d '\r')
  printf '%s\n' "$out" >>"$OUT/poke.txt"
  # What Wine or poke.exe said, for a failing step's message.
  [ -s "$S/poke.err" ] || return 0
  tr -d '\r' <"$S/poke.err" >>"$OUT/poke.err"
  [ -n "$out" ] || out="(nothing; it said: $(tr '\r\n' '  ' <"$S/poke.err" | cut -c1-300))"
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
  LC_ALL=C awk -v a="$STARTED" -v w="$WITHIN" -v now="$(date +%s.%N)" \
    'BEGIN { r = a + w - now; printf "%d", (r > 1 ? r : 1) }'
}
# The document shown now: how long after the launcher's start, in
# shown.txt, and past within a failure.  After a wizard step, how long
# after the wizard's last window went, in road.txt (the suite's closing
# table), from the moment the document counted as shown (the system
# clock's SECONDS, default now); shown before it went is a failure.
note_shown() {
  local at=${2:-$(date +%s.%N)} secs
  secs=$(LC_ALL=C awk -v a="$STARTED" -v now="$(date +%s.%N)" 'BEGIN { printf "%.1f", now - a }')
  printf 'document shown %s s after the launcher started\n' "$secs" >>"$OUT/shown.txt"
  [ -z "$WITHIN" ] || LC_ALL=C awk -v s="$secs" -v w="$WITHIN" 'BEGIN { exit !(s <= w) }' ||
    fail "$1: the document was shown $secs s after the launcher started, not within $WITHIN s"
  [ -n "$WIZARD_GONE" ] || return 0
  secs=$(LC_ALL=C awk -v a="$WIZARD_GONE" -v now="$at" 'BEGIN { printf "%.2f", now - a }')
  printf '%s\n' "$secs" >"$OUT/road.txt"
  LC_ALL=C awk -v s="$secs" 'BEGIN { exit !(s > 0) }' ||
    fail "$1: the document was shown $secs s after the wizard's last window went: before its end"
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
        sleep "$(LC_ALL=C awk -v t="$WATCH_SEEN_AT" -v n="$1" -v ms="$TICK_MS" -v now="$(date +%s.%N)" \
          'BEGIN { r = t + n * ms / 1000 + 1 - now; printf "%.3f", (r > 0 ? r : 0) }')"
      fi ;;
    alive)
      launcher_alive || fail "step alive: the launcher has ended" ;;
    box_read)
      # The driver asks for a box's screenshot once it has read the box.
      wine_wait_until "$DEADLINE" test -e "$S/shots/box$1.rect" ||
        fail "step box_read $1: box $1 not read within $DEADLINE s" ;;
    wizard_shows)
      run_realwin wait "$1" $((DEADLINE * 1000)) || fail "step wizard_shows $1: no such window within $DEADLINE s" ;;
    wizard|giveup)
      # A user's pace is no deadline: it does not scale.
      run_realwin "$cmd" "$1" $((DEADLINE * 1000)) "$(wine_winpath "$S/shots")" $((${2:-0} * 1000)) ||
        fail "step $cmd $1: not pressed through to its end: $(tr '\n' ' ' <"$S/realwin.err")"
      WIZARD_GONE=$(sed -n 's/^gone=//p' <<<"$out" | tail -n1) ;;
    no_window)
      run_realwin absent "$1" || fail "step no_window $1: $out" ;;
    viewer)
      if run_realwin viewer "$1" "$2" $(($(shown_left "$VIEWER_DEADLINE") * 1000)) "$(wine_winpath "$S/shots")"; then
        note_shown "step viewer $1 $2" "$(sed -n 's/^shown=//p' <<<"$out")"
      else
        fail "step viewer $1 $2: $(tr '\n' ' ' <"$S/realwin.err")"
      fi ;;
    second_start)
      local lwin=${1:-} rc
      [ -n "$lwin" ] || lwin=$LWIN
      # Started and timed by realwin.exe: it lives too short a while for
      # the follower to catch.
      ( cd "$(dirname "$(unixpath "$lwin" 2>/dev/null || echo "$LDIR/x")")" &&
        exec timeout -k 5 $((DEADLINE + 30)) "$WINE" "$(wine_winpath "$TOOLS/realwin.exe")" start "$lwin" \
          $((DEADLINE * 1000)) ) 2>>"$S/second.out" | tr -d '\r' >>"$OUT/second-times.txt"
      rc=${PIPESTATUS[0]}
      printf 'second start of %s: exit code %s\n' "$lwin" "$rc" >>"$OUT/second.txt"
      [ "$rc" = 0 ] || fail "step second_start $lwin: exit code $rc, expected 0" ;;
    outsider)
      local n0
      n0=$(events_now | grep -c '^installer-shown|')
      ( cd "$(dirname "$(unixpath "$1")")" && E2E_RELEASE=$(wine_winpath "$S/release-outsider") exec timeout -k 5 "$((LIMIT + 120))" "$WINE" "$1" outsider ) >"$S/outsider.out" 2>&1 &
      OUTSIDER_PID=$!
      wine_wait_until "$DEADLINE" eval '[ "$(events_now | grep -c "^installer-shown|")" -gt '"$n0"' ]' ||
        fail "step outsider $1: its windows did not show within $DEADLINE s" ;;
    outsider_release)
      : >"$S/release-outsider"
      wine_wait_until "$DEADLINE" pid_ended "${OUTSIDER_PID:-0}" || fail "step outsider_release: it still runs $DEADLINE s later" ;;
    front)
      run_realwin front "$1" "$2" || fail "step front $1 $2: $out" ;;
    press)
      run_realwin press "$1" "$2" "$3" || fail "step press $1 $2 $3: $(tr '\n' ' ' <"$S/realwin.err")" ;;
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
