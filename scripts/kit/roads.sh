#!/usr/bin/env bash
# The roads of scripts/try-disc.sh: runs a disc's launcher under Wine, the
# disc as D:, once per road, and keeps what each road showed and started.
# scripts/kit/roads.py plans the roads (plan) and reads back what they left
# (collect); this script runs them, inside the root of scripts/wow64-root.sh
# when the launcher is the 32-bit build.
#
#   roads.sh PLAN
#
# PLAN is a file of shell assignments (written by roads.py plan):
#   DISC LAUNCHER LOCALE WORK TOOLS INSTALLER_STANDIN INSTALLER_EXE
#   INSTALLER_WAIT LAUNCHER_GRACE LIMIT REG_SOFTWARE DOC (the document's
#   file name) PAGE_HOLD_MS (the pace, in ms) ROADS=(NAME...) and for each
#   road READER_<NAME> (a stand-in reader registered before the launcher
#   starts, or empty),
#   ANSWERS_<NAME> (the answers to the launcher's boxes, in order; empty:
#   ok to each), UNSTARTABLE_<NAME> (the disc path of the installer,
#   taken off the road's copy of the disc so that it cannot be started,
#   or empty),
#   PUT_<NAME> (WINPATH=FILE: a stand-in put in the prefix, or empty),
#   LOCALE_<NAME> (the road's locale; empty: LOCALE) and VIEWER_<NAME>
#   (WINPATH=FILE: a stand-in made the program for PDF documents; -: no
#   program for them; empty: the prefix as Wine makes it).
#
# Each road gets WORK/NAME/: disc/ (a copy of the disc), pfx/ (a Wine
# prefix), boxes.txt (wine/programs/boxdrv.c's lines), shots/boxN.png (the
# box with its frame and title bar, as Windows draws it; every road in
# Wine's Light visual style, so that the pictures of all roads compare),
# events.log (the stand-ins' event log), windows.txt (the installer's
# windows and the buttons pressed on them, and every program the launcher
# started with its command line, wine/programs/winrec.c), shots/document.png
# (the window that shows the document at the road's end, when a program
# with a window got it) and result (exit=, ended=yes|no, installer=standin|other,
# stopped=installer-waits|launcher-waits|none, pace= (seconds each page
# stays up) and seconds=, the road's wall time).
#
# The class of the launcher's watch window, which the recorder notes, is
# WATCH_CLASS of scripts/launcher-facts.sh.
#
# The roads run side by side, JOBS at a time (the environment's
# KIT_ROAD_JOBS, default 6: a road mostly waits on the launcher's timer),
# in the order of ROADS (the plan puts the long ones, with an installer,
# first), each in its own prefix and its own virtual display. The prefix they are
# copied from is made once and kept in build/kit-prefixes/, one for each
# Wine build, locale and registry settings (the visual style among them).
#
# The installer's user reads each page and accepts every default: the
# recorder presses the default button of each of the installer's pages
# once the page has been up PAGE_HOLD_MS (0: at once), having ticked the
# box that accepts a licence where the button waits for it, up to 20
# presses.
# A road ends as soon as its outcome is known: the launcher and the
# installer have both ended. The installer runs for INSTALLER_WAIT seconds
# from its start at most: one still running then (it never ends, or waits
# for an answer the kit cannot give) is ended with the launcher
# (installer-waits). A launcher still running LAUNCHER_GRACE seconds after
# the installer has ended has not seen it go, and would wait minutes more:
# it is ended too (launcher-waits).
#
# Exit codes: 0 every road ran (whatever it showed); 2 could not run.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=../../wine/wine.sh
. "$repo/wine/wine.sh"
# shellcheck source=../launcher-facts.sh
. "$repo/scripts/launcher-facts.sh"

{ [ $# = 1 ] && [ -f "$1" ]; } || wine_die "usage: roads.sh PLAN"
# shellcheck disable=SC1090
. "$1"

WINE=/usr/lib/wine/wine64
# shellcheck disable=SC2034 # used by wine/wine.sh
WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINE" ] || wine_die "no $WINE (scripts/install-deps.sh)"
wine_env clear-locale
export LANG=$LOCALE

PAGE_HOLD_MS=${PAGE_HOLD_MS:-6000}
JOBS=${KIT_ROAD_JOBS:-6}
[[ $JOBS =~ ^[1-9][0-9]*$ ]] || wine_die "KIT_ROAD_JOBS=$JOBS: not a number of roads"

# The prefix every road is copied from. Its programs run in Wine's own
# virtual desktop, the size of the display, which draws window frames,
# captions and close buttons as Windows does (Wine alone on a bare X
# display leaves them to a window manager: black). The desktop fills the
# display, so a box's window rectangle is where the shot is cut. The close
# button's glyph is Wine's Marlett font; the root of scripts/wow64-root.sh
# has none, so try-disc.sh hands the machine's in TOOLS.
screen=1024x768
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\n"ShowCrashDialog"=dword:00000000\n' >"$WORK/wine.reg"
printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\n"Desktop"="Default"\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n"Default"="%s"\n\n' \
  "$screen" >>"$WORK/wine.reg"
# One visual style for every road, whatever the Wine version makes by
# default: Light, in which the launcher shows the themed buttons of Windows
# XP and later.
wine_style_reg light | tr -d '\r' >>"$WORK/wine.reg"
# Without the USB and HID buses, whose drivers each road's start would
# start for nothing a launcher or an installer's window uses.
wine_no_buses_reg | tr -d '\r' >>"$WORK/wine.reg"
font=""
for f in "$TOOLS/marlett.ttf" /usr/share/wine/fonts/marlett.ttf; do [ -f "$f" ] && font=$f && break; done

# Made once for a Wine build (its version and the files of its loader and
# server), a locale and these registry settings, and kept: a prefix takes
# Wine tens of seconds to make, a copy of it a moment.
wine_build_id() {
  local f
  "$WINE" --version 2>/dev/null
  for f in "$WINE" "$WINESERVER" /usr/lib/wine/x86_64-unix/ntdll.so /usr/lib/x86_64-linux-gnu/wine/x86_64-unix/ntdll.so; do
    [ -e "$f" ] && stat -L -c '%n %s %Y' "$f"
  done
}
cache=$repo/build/kit-prefixes
key=$({ wine_build_id; echo "$LOCALE"; cat "$WORK/wine.reg"; [ -z "$font" ] || cksum <"$font"; } | sha256sum | cut -c1-16)
template=$cache/$key
mkdir -p "$cache" || wine_die "cannot make $cache"
exec 8>"$cache/.lock"
flock 8
if [ ! -f "$template/.made" ]; then
  rm -rf "$template" "$template.new"
  mkdir -p "$template.new"
  # shellcheck disable=SC2064 # the folder is known now
  trap "rm -rf '$template.new'" EXIT
  wine_boot_prefix "$template.new" 300 "$LOCALE" "$WORK/wine.reg" || wine_die "wineboot did not make a prefix in $template.new"
  grep -q '"ThemeActive"="1"' "$template.new/user.reg" || wine_die "the prefix in $template.new did not take the Light visual style"
  [ -z "$font" ] || cp "$font" "$template.new/drive_c/windows/Fonts/"
  { wine_build_id; echo "$LOCALE"; } >"$template.new/.made"
  mv "$template.new" "$template"
  trap - EXIT
  echo "roads.sh: made the roads' prefix $template"
fi
flock -u 8
exec 8>&-

# Unix path of a C: path in prefix $1.
c_path() { local w=${2:3}; printf '%s/drive_c/%s' "$1" "${w//\\//}"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# mark WHAT: the time from the road's start to the end of one of its steps,
# in WORK/NAME/steps (what try-disc.sh --times shows).
mark() { printf '%s\t%s\n' "$1" "$(seconds_since "$t0")" >>"$dir/steps"; }
# Seconds, to a tenth, since the time $1 (ms), with a point whatever the road's locale.
seconds_since() { LC_ALL=C awk -v ms=$(($(now_ms) - $1)) 'BEGIN { printf "%.1f", ms / 1000 }'; }

# The recorder's file read with the shell alone (it is read every quarter
# second, on each road at once): REC_PROCS and REC_EXITS, its "proc" and
# "exit" lines.
read_rec() {
  local line
  REC_PROCS=0 REC_EXITS=0
  [ -f "$1" ] || return 0
  while IFS= read -r line; do
    case $line in
      proc*) REC_PROCS=$((REC_PROCS + 1)) ;;
      exit*) REC_EXITS=$((REC_EXITS + 1)) ;;
    esac
  done <"$1"
}

# run_road NAME: one road, in its own display; its result in WORK/NAME/.
run_road() {
  local name=$1 dir=$WORK/$1 reader put pfx log rc ended=yes drv shots rec lpid t0 reg
  local started="" gone="" stopped=none xvfb runs last_look=""
  local rvar=READER_${name//-/_} pvar=PUT_${name//-/_} lvar=LOCALE_${name//-/_} vvar=VIEWER_${name//-/_} viewer
  local avar=ANSWERS_${name//-/_} uvar=UNSTARTABLE_${name//-/_} answers unstartable
  reader=${!rvar:-} put=${!pvar:-} viewer=${!vvar:-} answers=${!avar:-ok,ok,ok,ok} unstartable=${!uvar:-}
  export LANG=${!lvar:-$LOCALE}
  t0=$(now_ms)
  pfx=$dir/pfx log=$dir/events.log reg=$dir/road.reg
  rm -rf "$dir"
  mkdir -p "$dir/shots"
  : >"$dir/steps"
  cp -a "$DISC" "$dir/disc" && chmod -R u+w "$dir/disc" || wine_die "cannot copy the disc to $dir/disc"
  # The installer that cannot be started: its file is not there.
  [ -z "$unstartable" ] || rm -f "$dir/disc/$unstartable"
  wine_clone_prefix "$template" "$pfx" || wine_die "cannot copy the prefix to $pfx"
  ln -sfn "$dir/disc" "$pfx/dosdevices/d:"
  mark copied
  export WINEPREFIX=$pfx E2E_LOG
  E2E_LOG=$(wine_winpath "$log")
  # Displays are numbered from the first free one: roads start them one at a time.
  exec 9>"$WORK/.xvfb.lock"
  flock 9
  wine_start_xvfb 40 99 "$screen" || wine_die "no virtual display (Xvfb) for road $name"
  flock -u 9
  exec 9>&-
  xvfb=$WINE_XVFB_PID
  export DISPLAY=$WINE_XVFB_DISPLAY
  mark display
  # A road that cannot go on leaves nothing running (each road is a
  # subshell of its own: these are its own).
  ROAD_PFX=$pfx ROAD_XVFB=$xvfb ROAD_SHOTS=""
  trap 'wine_kill_server "$ROAD_PFX" 10; [ -z "$ROAD_SHOTS" ] || kill "$ROAD_SHOTS" 2>/dev/null; wine_stop_xvfb "$ROAD_XVFB"' EXIT

  # The road's registry in one import: the reader of the road, registered
  # where the launcher looks; the program for PDF documents, or none.
  printf 'REGEDIT4\r\n\r\n' >"$reg"
  if [ -n "$reader" ]; then
    mkdir -p "$(dirname "$(c_path "$pfx" "${reader%%=*}")")"
    cp "${reader#*=}" "$(c_path "$pfx" "${reader%%=*}")"
    WINE_REG_SOFTWARE=$REG_SOFTWARE wine_app_paths "AcroRd32.exe=${reader%%=*}" | sed 1d >>"$reg"
  fi
  if [ -n "$viewer" ]; then
    if [ "$viewer" != - ]; then
      mkdir -p "$(dirname "$(c_path "$pfx" "${viewer%%=*}")")"
      cp "${viewer#*=}" "$(c_path "$pfx" "${viewer%%=*}")"
    fi
    WINE_REG_SOFTWARE=$REG_SOFTWARE wine_pdf_program "${viewer%%=*}" | sed 1d >>"$reg"
  fi
  # Imported while the watchers below start: the first Wine programs of a
  # prefix bring up its server and services, and they do so once for all.
  local regpid=""
  if [ -n "$reader$viewer" ]; then
    wine_regedit "$reg" &
    regpid=$!
  fi
  # The reader a stand-in installer registers when it ends.
  if [ -n "$put" ]; then
    mkdir -p "$(dirname "$(c_path "$pfx" "${put%%=*}")")"
    cp "${put#*=}" "$(c_path "$pfx" "${put%%=*}")"
  fi

  wine_shot_server "$dir/shots" 0.1 &
  shots=$! ROAD_SHOTS=$!
  timeout $((LIMIT + 60)) "$WINE" "$(wine_winpath "$TOOLS/boxdrv.exe")" \
    --out "$(wine_winpath "$dir/boxes.txt")" --stop "$(wine_winpath "$dir/stop")" --exe "${LAUNCHER##*\\}" \
    --answers "$answers" --timeout $(((LIMIT + 50) * 1000)) \
    --shots "$(wine_winpath "$dir/shots")" --activate >"$dir/boxdrv.out" 2>&1 &
  drv=$!
  # The installer's windows, from before the launcher starts it; the
  # recorder presses their default buttons, records every program the
  # launcher starts, and at the stop has the window that shows the
  # document shot.
  "$WINE" "$(wine_winpath "$TOOLS/winrec.exe")" --out "$(wine_winpath "$dir/windows.txt")" \
    --stop "$(wine_winpath "$dir/stop")" --exe "$INSTALLER_EXE" --parent "${LAUNCHER##*\\}" \
    --press "$PAGE_HOLD_MS" --doc "$DOC" --shots "$(wine_winpath "$dir/shots")" --watch "$WATCH_CLASS" \
    >"$dir/winrec.out" 2>&1 &
  rec=$!
  if [ -n "$regpid" ]; then
    wait "$regpid" || wine_die "regedit could not set the reader and viewer of road $name"
    mark registry
  fi
  # The recorder's first look done: what the launcher starts from now on is seen.
  for _ in $(seq 300); do
    [ -e "$dir/boxes.txt" ] && grep -q '^ready' "$dir/windows.txt" 2>/dev/null && break
    wine_nap 0.1
  done
  mark watchers

  ( cd "$dir/disc" && exec timeout -k 5 "$LIMIT" "$WINE" "D:\\$LAUNCHER" ) >"$dir/launcher.out" 2>&1 &
  lpid=$!
  # The launcher follows a stand-in installer on its own 5-second timer:
  # ticks handed to it from outside would run its count ahead of the
  # installer's windows (a cyclic check could open an older reader before
  # the installer is done). Any installer runs as it will, its pages
  # pressed through. The road is over when the launcher and the installer
  # have both ended, or at the bounds above.
  while :; do
    read_rec "$dir/windows.txt"
    [ -n "$started" ] || [ "$REC_PROCS" = 0 ] || { started=$SECONDS; mark installer-started; }
    runs=""
    [ "$REC_PROCS" -le "$REC_EXITS" ] || runs=1
    if kill -0 "$lpid" 2>/dev/null; then
      if [ -n "$started" ] && [ -z "$runs" ]; then
        gone=${gone:-$SECONDS}
        [ $((SECONDS - gone)) -lt "$LAUNCHER_GRACE" ] || stopped=launcher-waits
      fi
    elif [ -z "$runs" ]; then
      # The launcher has ended, and no installer of its runs (one it
      # started a moment before it ended is in the recorder's next look).
      [ -n "$started" ] || [ -n "$last_look" ] || { last_look=1; wine_nap 0.5; continue; }
      break
    fi
    if [ -n "$runs" ] && [ $((SECONDS - started)) -ge "$INSTALLER_WAIT" ]; then
      stopped=installer-waits
    fi
    if [ "$stopped" != none ]; then
      : >"$dir/stop"
      wine_wait_until 10 eval '! kill -0 '"$rec"' 2>/dev/null'
      wine_kill_server "$pfx" 30
      break
    fi
    wine_nap 0.25
  done
  wait "$lpid"
  rc=$?
  mark launcher-and-installer-ended
  [ "$rc" -ge 124 ] || [ "$stopped" != none ] && ended=no
  # A program the launcher started last (the reader) may still be on its
  # way to its log line: stop the box driver and the recorder, then wait
  # until every process of the prefix has ended; only then is the log
  # complete.
  : >"$dir/stop"
  wine_wait_until 10 eval '! kill -0 '"$drv"' 2>/dev/null'
  # The recorder waits for the document's window and its shot first.
  wine_wait_until 70 eval '! kill -0 '"$rec"' 2>/dev/null'
  wine_wait_server "$pfx" 60 || wine_kill_server "$pfx" 30
  mark wine-ended
  kill "$drv" "$shots" "$rec" 2>/dev/null
  wait "$drv" "$shots" "$rec" 2>/dev/null
  wine_kill_server "$pfx" 30 wait
  wine_stop_xvfb "$xvfb"
  trap - EXIT
  printf 'exit=%s\nended=%s\ninstaller=%s\nstopped=%s\npace=%s\nwait=%s\nseconds=%s\n' "$rc" "$ended" \
    "$([ "$INSTALLER_STANDIN" = yes ] && echo standin || echo other)" "$stopped" \
    "$(LC_ALL=C awk -v ms="$PAGE_HOLD_MS" 'BEGIN { printf "%g", ms / 1000 }')" "$INSTALLER_WAIT" \
    "$(seconds_since "$t0")" >"$dir/result"
  rm -rf "$pfx"
  wine_say "road $name: launcher exit code $rc, $(sed -n 's/^seconds=//p' "$dir/result") s"
}

# JOBS roads at a time, each in a subshell of its own (its display, prefix
# and environment).
pids=()
trap 'kill "${pids[@]}" 2>/dev/null' EXIT
for road in "${ROADS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
  ( run_road "$road" ) &
  pids+=($!)
done
rc=0
for p in "${pids[@]}"; do wait "$p" || rc=2; done
trap - EXIT
exit "$rc"
