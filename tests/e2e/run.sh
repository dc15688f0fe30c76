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
#
# This file is the runner: its options, the Wine environment, one scenario's
# run and the parallel runner.  The scenarios are in tests/e2e/scenarios/,
# one file a subject, written in the language of tests/e2e/lang.sh, which
# documents it.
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

# shellcheck source=lang.sh
. "$HERE/lang.sh"
SCENARIOS=() REAL_SCENARIOS=()
for f in boxdriver decision watch twice languages families folders dbcs real; do
  # shellcheck source=/dev/null
  . "$HERE/scenarios/$f.sh"
done
unset f
# Every scenario written is run, once.
declare -A LISTED=()
for s in "${SCENARIOS[@]}"; do
  declare -F "sc_$s" >/dev/null || wine_die "SCENARIOS names $s, which no file defines"
  [ -z "${LISTED[$s]:-}" ] || wine_die "SCENARIOS names $s twice"
  LISTED[$s]=1
done
while read -r _ _ s; do
  [[ $s != sc_* ]] || [ -n "${LISTED[${s#sc_}]:-}" ] || wine_die "scenario ${s#sc_} is not in SCENARIOS of its file"
done < <(declare -F)
unset LISTED s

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
  rm -rf "$aside"
fi
# The suite's user of the real programs, who also follows the launcher's
# processes and presses and reads its boxes: every scenario may need it.
if wine_stale "$TOOLS/realwin.exe" "$HERE/realwin.c" "$ROOT/wine/programs/"{runlog,capture,presser}.h; then
  aside=$(mktemp -d "$TOOLS/.real.XXXXXX") || wine_die "cannot make a folder in $TOOLS"
  "${E2E_CC:-x86_64-w64-mingw32-gcc}" -O2 -Wall -Wextra -Wno-unused-parameter -static -s \
    -I"$ROOT/wine/programs" -o "$aside/realwin.exe" "$HERE/realwin.c" -lgdi32 &&
    mv -f "$aside/realwin.exe" "$TOOLS/realwin.exe" || { rm -rf "$aside"; wine_die "building realwin.exe failed"; }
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
# run_scenario NAME, in a subshell of its own: the variables below are the
# scenario's, shared by its parts.

# The disc and the prefix: the launcher beside its settings and document,
# the stand-ins, the real programs, the text files and the installer's
# settings.  Sets LDIR and LBASE.
lay_out() {
  local p variant wp dst val
  LDIR=$DISC
  [ -n "$DISC_DIR" ] && LDIR=$DISC/$DISC_DIR
  [ -n "$LAUNCHER_DIR" ] && LDIR=$(unixpath "$LAUNCHER_DIR")
  mkdir -p "$LDIR"
  LBASE=${LAUNCHER_NAME%.*}
  cp "$SETUP_EXE" "$LDIR/$LAUNCHER_NAME"
  printf '%%PDF-1.1\n%% e2e sample\ntrailer<<>>\n%%%%EOF\n' >"$LDIR/$LBASE.pdf"
  if [ "$INI_SET" = 1 ]; then
    printf '%s\r\n' "${INI_LINES[@]}" >"$LDIR/$LBASE.ini"
  fi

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
    if [ "$variant" = launcher ]; then cp "$SETUP_EXE" "$dst"; else cp "$TOOLS/$variant.exe" "$dst"; fi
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
}

# The box driver first: it watches before the launcher starts, and while it
# runs the prefix's Wine stays up for regedit and shortpath.  Sets BOXES_TXT,
# STOP, DRV_PID and SHOT_PID.
start_box_driver() {
  BOXES_TXT=$S/boxes.txt STOP=$S/stop
  rm -f "$BOXES_TXT" "$STOP" "$EVLOG" "$RELEASE"
  wine_shot_server "$S/shots" 0.1 &
  SHOT_PID=$!
  timeout $((LIMIT + 300)) "$WINE" "$(wine_winpath "$TOOLS/boxdrv.exe")" \
    --out "$(wine_winpath "$BOXES_TXT")" --stop "$(wine_winpath "$STOP")" --exe "$BOX_EXE" \
    --answers "$ANSWERS" --timeout $(((LIMIT + 240) * 1000)) \
    --shots "$(wine_winpath "$S/shots")" >"$S/boxdrv.out" 2>&1 &
  DRV_PID=$!
  wine_wait_until 120 test -e "$BOXES_TXT" || fail "the box driver did not start within 120 s"
}

# The registry entries, and the Windows Wine reports with a check that a
# program of the launcher's platform is told so.
import_registry() {
  if [ ${#APPKEYS[@]} -gt 0 ]; then
    wine_app_paths "${APPKEYS[@]}" >"$S/appkeys.reg"
    wine_regedit "$S/appkeys.reg" || fail "regedit could not import the registry entries"
  fi
  if [ -n "$PDF_VIEWER" ]; then
    wine_pdf_program "$PDF_VIEWER" >"$S/pdfviewer.reg"
    wine_regedit "$S/pdfviewer.reg" || fail "regedit could not import the .pdf association"
  fi
  if [ -n "$WIN_VERSION" ]; then
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine]\r\n"Version"="%s"\r\n\r\n' \
      "$WIN_VERSION" >"$S/windows.reg"
    wine_regedit "$S/windows.reg" || fail "regedit could not set the Windows version"
    timeout 300 "$WINE" "$(wine_winpath "$TOOLS/osver.exe")" 2>/dev/null | tr -d '\r' >"$OUT/osver.txt"
    [ "$(head -n1 "$OUT/osver.txt")" = "${FAMILY_OSVER[$WIN_VERSION]:-}" ] ||
      fail "Version $WIN_VERSION: expected GetVersionExA to give '${FAMILY_OSVER[$WIN_VERSION]:-?}', osver.exe says '$(head -n1 "$OUT/osver.txt")'"
  fi
}

# A watch on the folder the platform must search, set up before the
# launcher starts.  Sets INO_PID.
watch_search() {
  local sdir
  INO_PID=""
  [ -n "$SEARCHED" ] || return 0
  if ! sdir=$(unixpath "$SEARCHED"); then
    fail "bad path $SEARCHED"
  elif ! command -v inotifywait >/dev/null; then
    fail "no inotifywait to see the search of $SEARCHED (run scripts/install-deps.sh)"
  else
    mkdir -p "$sdir"
    inotifywait -e open -t $((LIMIT + 120)) "$sdir" >"$S/searched.out" 2>"$S/searched.err" &
    INO_PID=$!
    wine_wait_until 60 grep -q 'Watches established' "$S/searched.err" ||
      fail "the watch on $SEARCHED was not set up: $(tr '\n' ' ' <"$S/searched.err")"
  fi
}

# The launcher (or the programs the scenario runs instead) in the
# background, from its folder, by its short name if asked.  Sets STARTED
# and LPID.
start_launcher() {
  local lwin="D:\\$LAUNCHER_NAME" lcwd=$DISC short p v
  if [ -n "$DISC_DIR" ]; then lwin="D:\\$DISC_DIR\\$LAUNCHER_NAME"; lcwd=$LDIR; fi
  if [ -n "$LAUNCHER_DIR" ]; then lwin="$LAUNCHER_DIR\\$LAUNCHER_NAME"; lcwd=$LDIR; fi
  if [ -n "$START_SHORT" ]; then
    short=$(timeout 300 "$WINE" "$(wine_winpath "$TOOLS/shortpath.exe")" "$lwin" 2>/dev/null | tr -d '\r\n')
    if [ -z "$short" ] || [ "$short" = "$lwin" ]; then
      fail "no short form of $lwin"
    else
      lwin=$short
      printf '%s\n' "$lwin" >"$OUT/started-as.txt"
    fi
  fi
  LWIN=$lwin
  FOLLOW_PID=""
  if [ -n "$FOLLOW" ]; then
    timeout $((LIMIT + 300)) "$WINE" "$(wine_winpath "$TOOLS/realwin.exe")" follow "$LAUNCHER_NAME" "$WATCH_CLASS" \
      "$(wine_winpath "$S/follow.stop")" $(((LIMIT + 240) * 1000)) >"$S/follow.out" 2>&1 &
    FOLLOW_PID=$!
    wine_wait_until 60 grep -qs '^following' "$S/follow.out" || fail "the launcher's follower did not start within 60 s"
  fi
  STARTED=$(date +%s.%N)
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
}

# After the steps: the launcher still runs if it should, else its end, its
# exit code and what it must not have seen logged by then.
await_launcher() {
  local rc ended e
  if [ "$ENDS" = running ]; then
    launcher_alive || fail "the launcher ended, though it should still be watching"
    kill "$LPID" 2>/dev/null
    wait "$LPID" 2>/dev/null
    return 0
  fi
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
  LC_ALL=C awk -v a="$STARTED" -v b="$ended" 'BEGIN { printf "launcher ran %.1f s\n", b - a }' >"$OUT/timing.txt"
}

# The installation ends if it has not, the driver stops, and every process
# of the prefix ends (the programs the launcher started last included):
# then the log is complete.
settle_prefix() {
  : >"$RELEASE"
  : >"$S/release-outsider"
  : >"$STOP"
  : >"$S/follow.stop"
  wine_wait_until 60 pid_ended "$DRV_PID" || fail "the box driver did not stop within 60 s"
  if ! wine_wait_server "$PFX" 120; then
    fail "Wine processes of the scenario still ran 120 s after its end"
    wine_kill_server "$PFX" 30
  fi
  kill "$DRV_PID" "$SHOT_PID" 2>/dev/null
  wait "$DRV_PID" "$SHOT_PID" 2>/dev/null
  if [ -n "$FOLLOW_PID" ]; then
    wait "$FOLLOW_PID" 2>/dev/null
    tr -d '\r' <"$S/follow.out" >"$OUT/follow.txt"
  fi

  if [ -n "$INO_PID" ]; then
    # The search happened before the processes ended; inotifywait reports
    # it and ends as soon as it has read it.
    wine_wait_until 10 pid_ended "$INO_PID"
    kill "$INO_PID" 2>/dev/null
    wait "$INO_PID" 2>/dev/null
    grep -q OPEN "$S/searched.out" || fail "the platform never looked into $SEARCHED: no program start was tried there"
    cp -f "$S/searched.out" "$OUT/searched.txt"
  fi
}

# The boxes seen against those declared, in order.
check_boxes() {
  local got=() want line i
  if [ -e "$BOXES_TXT" ]; then mapfile -t got <"$BOXES_TXT"; fi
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
}

# The event log against EXPECTED (its @SHORT@ marks resolved before the
# launcher started); @INSTALLED(path)@ is the short form of a file the
# scenario made.
check_events() {
  local i e ev=()
  for i in "${!EXPECTED[@]}"; do
    e=${EXPECTED[$i]}
    resolve_short INSTALLED
    EXPECTED[i]=$e
  done
  mapfile -t ev < <(events_now)
  if [ "${ev[*]:-}" != "${EXPECTED[*]:-}" ] || [ "${#ev[@]}" != "${#EXPECTED[@]}" ]; then
    fail "events differ:"$'\n'"      expected: $(printf '[%s] ' "${EXPECTED[@]}")"$'\n'"      got:      $(printf '[%s] ' "${ev[@]}")"
  fi
}

# Why the watch ended, from the order of what the follower saw (ends_by):
# the program the launcher started last against the installer's family's
# end (the installer's own, where something it started runs on), or
# another launcher's start, and the watch's ticks.  On a loaded machine
# the launcher may take half a second to start a program: a start within
# a second before a tick cannot be told from one at that tick, and then
# only the tick after is bound.  A second launcher that started less than
# a second before a tick came too late for the scenario to tell anything:
# it says LATE (see run_scenario).  Writes order.txt; the family's end ->
# that start goes beside the road's time (road.txt).
check_order() {
  local res line
  [ -n "$ENDS_BY" ] || return 0
  [ -s "$OUT/follow.txt" ] || { fail "ends_by $ENDS_BY: the follower saw nothing"; return; }
  : >>"$OUT/second-times.txt"
  res=$(LC_ALL=C awk -v by="$ENDS_BY" -v tick="$TICK_MS" '
    function next_tick(t,  k) { k = int((t - watch) * 1000 / tick) + 1; return watch + k * tick / 1000 }
    $1 ~ /^proc=/ { sub(/^proc=/, "", $1); n++; id[n] = $1; par[n] = $2; cr[n] = $3; en[n] = $4; exe[n] = $5; idx[$1] = n }
    $1 ~ /^second=/ { sub(/^second=/, "", $1); if (second == "") second = $1 }
    $1 ~ /^watch=/ { sub(/^watch=/, "", $1); watch = $1 }
    END {
      if (n == 0) { print "FAIL the launcher was not seen"; exit }
      if (watch == "-" || watch == "") { print "FAIL no watch window was seen"; exit }
      L = id[1]
      # A launcher that runs as its own child (seen on win32) is that child.
      for (i = 2; i <= n; i++) if (par[i] == L && exe[i] == exe[1]) L = id[i]
      # The launcher'"'"'s children: the first is the installer, the last the viewer.
      for (i = 2; i <= n; i++) if (par[i] == L) { if (root == "" || cr[i] < cr[root]) root = i; if (last == "" || cr[i] >= cr[last]) last = i }
      if (root == "" || last == root) { print "FAIL the launcher started no program after its installer"; exit }
      # The family: the installer and every process started from it.
      fam[root] = 1; famend = en[root]; open = (en[root] == "-")
      for (i = 2; i <= n; i++) if (i != root && par[i] in idx && fam[idx[par[i]]]) {
        fam[i] = 1; if (en[i] == "-") open = 1; else if (en[i] > famend) famend = en[i] }
      # Once its windows were seen, the installer'"'"'s own end is the watch'"'"'s:
      # what its family still runs then is what it left behind.
      if (open && en[root] == "-") { print "FAIL the installer'"'"'s family still ran at the end"; exit }
      if (open) famend = en[root]
      v = cr[last]
      from = famend
      if (by == "second") { if (second == "") { print "FAIL no second launcher was seen"; exit } if (second > from) from = second }
      nt = next_tick(from)
      near = (nt - from < 1.0)
      if (by == "second" && near) { print "LATE"; exit }
      printf "the %s ended at watch + %.3f s; %s started %.3f s after it", open ? "installer" : "family", famend - watch, exe[last], v - famend
      if (by == "second") printf ", %.3f s after the second start (watch + %.3f s)", v - second, second - watch
      printf "; next tick at watch + %.3f s%s\n", nt - watch, near ? " (too near a tick to tell)" : ""
      printf "SHARE %.2f\n", v - famend
      if (v <= from) printf "FAIL %s started before %s\n", exe[last], by == "second" ? "the second start" : "the family ended"
      else if (v >= nt && !near) printf "FAIL %s started at a tick (watch + %.3f s), not at once\n", exe[last], v - watch
      else if (v >= nt + tick / 1000) printf "FAIL %s started at a later tick (watch + %.3f s)\n", exe[last], v - watch
    }' "$OUT/follow.txt" "$OUT/second-times.txt")
  if [ "$res" = LATE ]; then
    : >"$S/late"
    return
  fi
  grep -q '^SHARE \|^FAIL ' <<<"$res" || res="FAIL the follower's record could not be read"
  grep -v '^SHARE \|^FAIL ' <<<"$res" >"$OUT/order.txt"
  [ ! -s "$OUT/road.txt" ] || printf '%s %s\n' "$(head -n1 "$OUT/road.txt" | cut -d' ' -f1)" "$(sed -n 's/^SHARE //p' <<<"$res")" >"$OUT/road.txt"
  while IFS= read -r line; do fail "ends_by $ENDS_BY: ${line#FAIL }: $(head -n1 "$OUT/order.txt")"; done < <(grep '^FAIL ' <<<"$res")
}

# What was seen, into the results.
keep_results() {
  local p
  cp -f "$BOXES_TXT" "$OUT/boxes.txt" 2>/dev/null
  events_now >"$OUT/events.log"
  cp -f "$S/launcher.out" "$S/boxdrv.out" "$OUT/" 2>/dev/null
  [ "$INI_SET" = 1 ] && cp -f "$LDIR/$LBASE.ini" "$OUT/SETUP.ini"
  for p in "$S"/shots/*.png; do [ -s "$p" ] && cp -f "$p" "$OUT/"; done
}

# A scenario that cannot run: the real programs or packages it needs are
# missing.  Reports it failed, saying why.
lacks_real_programs() {
  local why=$REAL_ERROR
  [ ${#REALS[@]} -gt 0 ] || return 1
  if [ -z "$why" ]; then
    [[ " ${REALS[*]} " == *" msi-"* || " ${REALS[*]} " == *" acro-"* ]] && why=$MSI_ERROR
  fi
  [ -n "$why" ] || return 1
  mkdir -p "$RESULTS/$1"
  fail "$why"
  report "$1" "$(date +%s.%N)"
}

# A scenario whose timing the machine's load spoilt (check_order's LATE)
# runs once more from the start; a second such run is a failure.
run_scenario() {
  run_scenario_once "$1"
  [ -e "$WORK/$1/late" ] || return 0
  rm -rf "$WORK/$1" "$RESULTS/$1"
  LATE_AGAIN=1 run_scenario_once "$1"
}

run_scenario_once() {
  local name=$1 t0 e st
  reset_decl
  CATALOGUE_ERROR=0
  FAILS=()
  "sc_$name"
  [ "$CATALOGUE_ERROR" = 1 ] && fail "catalogue texts missing (res/catalogue.rc)"
  lacks_real_programs "$name" && return

  S=$WORK/$name
  OUT=$RESULTS/$name
  PFX=$S/pfx
  DISC=$S/disc
  EVLOG=$S/events.log
  RELEASE=$S/release
  WATCH_SEEN_AT="" WIZARD_GONE=""
  mkdir -p "$S" "$OUT" "$DISC" "$S/shots"
  t0=$(date +%s.%N)

  wine_clone_prefix "$TEMPLATE" "$PFX" || { fail "cannot copy the template prefix"; report "$name" "$t0"; return; }
  ln -sfn "$DISC" "$PFX/dosdevices/d:"
  export WINEPREFIX=$PFX LANG=$LOCALE E2E_LOG E2E_RELEASE
  if [ -n "$REPORT_DOCUMENT" ]; then export E2E_DOCUMENT=1; else unset E2E_DOCUMENT; fi
  # A followed launcher's reader stand-in, and an installer stand-in that
  # shows no window, stay long enough to be seen.
  if [ -n "$FOLLOW" ]; then export E2E_LINGER=1; else unset E2E_LINGER; fi
  E2E_LOG=$(wine_winpath "$EVLOG")
  E2E_RELEASE=$(wine_winpath "$RELEASE")

  lay_out
  start_box_driver
  import_registry
  # Expected events: @SHORT(path)@ resolved in this prefix.
  EXPECTED=()
  for e in "${EVENTS[@]}"; do
    resolve_short SHORT
    EXPECTED+=("$e")
  done
  watch_search
  start_launcher
  for st in "${STEPS[@]}"; do
    eval "run_step $st"
  done
  await_launcher
  settle_prefix
  check_boxes
  check_order
  if [ -e "$S/late" ]; then
    if [ -z "${LATE_AGAIN:-}" ]; then return; fi
    fail "the second start came less than a second before a tick, twice: the load left no time to tell"
  fi
  check_events
  keep_results
  [ -z "${LATE_AGAIN:-}" ] || DESC+=" (run twice: the second start came too late the first time)"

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
# The real programs' roads: from the wizard's last window to the document.
ROADS=""
for n in "${SELECTED[@]}"; do
  [ -s "$RESULTS/$n/road.txt" ] || continue
  read -r r_doc r_share <"$RESULTS/$n/road.txt"
  ROADS+=$(printf '  %-28s %6s s %9s' "$n" "$r_doc" "${r_share:+$r_share s}")$'\n'
done
[ -z "$ROADS" ] || printf "the wizard's last window -> the document; the family's end -> the launcher's start of the viewer:\n%s" "$ROADS"
wine_say "suite took $(( $(date +%s) - T0 )) s; results in $RESULTS"
[ "$FAILED" -gt 0 ] && wine_say "failed: ${FAILED_NAMES[*]}"
wine_say "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ] && [ "$PASSED" -gt 0 ]
