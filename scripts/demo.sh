#!/usr/bin/env bash
# The launcher's main job on a sample disc, under Wine.
#
#   scripts/demo.sh [--xvfb] [--answer ok|cancel] [--no-build] [--timeout SECS]
#
#   --xvfb           use a virtual display even when $DISPLAY works
#   --answer A       the button pressed on the virtual display (default ok)
#   --no-build       use the dist/win64/SETUP.EXE that is there
#   --timeout SECS   time allowed for the launcher (default 120 on the virtual
#                    display, 600 when a person answers)
#
# Builds everything (scripts/build.sh, which installs what is missing), lays
# out a sample disc in build/sample-disc/ (tests/lib/sample-disc.sh):
#
#   SETUP.EXE              the launcher (dist/win64, the build that runs under
#                          the 64-bit Wine of these machines)
#   SETUP.ini              its settings
#   SETUP.pdf              a one-page PDF
#   Start.exe              the disc's menu program (a stand-in)
#   autorun.inf            open=SETUP.EXE
#   Reader\AcroRdr.exe     a stand-in reader installer (wine/programs/installer.c)
#   Reader\AcroRdr.cfg     its behaviour: an "InstallShield_Win" window for
#                          8 s, then it registers the stand-in reader and ends
#
# and starts D:\SETUP.EXE with the disc as drive D: of a fresh Wine prefix in
# which no reader is registered; the stand-in reader (it records its command
# line) lies in C:\Program Files\Sample Reader, where the installer
# registers it.
#
# With a usable $DISPLAY the box appears there and you answer it yourself.
# Without one the launcher runs on Xvfb: the script waits for the box, saves
# its screenshot as build/sample-disc/first-box.png, prints its caption and
# text, presses OK, and follows the rest of the road: the installer, the
# launcher's watch over its window (a tick every 5 s), and the reader started
# with the document.  Prints the reader's command line and the launcher's
# exit code.
#
# Exit code: 0 when the road ran as it should, 1 when something went wrong,
# 2 when the demo could not run.
set -uo pipefail

. "$(dirname "$0")/../tests/gallery/lib.sh"
. "$(dirname "$0")/../tests/lib/sample-disc.sh"

FORCE_XVFB=0
ANSWER=ok
BUILD=1
LIMIT=""
while [ $# -gt 0 ]; do
  case $1 in
    --xvfb) FORCE_XVFB=1; shift ;;
    --answer) ANSWER=${2:?--answer needs ok or cancel}; shift 2 ;;
    --no-build) BUILD=0; shift ;;
    --timeout) LIMIT=${2:?--timeout needs seconds}; shift 2 ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) wine_die "unknown argument $1" ;;
  esac
done
case $ANSWER in ok|cancel) ;; *) wine_die "--answer takes ok or cancel" ;; esac

cd "$WG_ROOT" || exit 2
T0=$(date +%s.%N)

if [ "$BUILD" = 1 ]; then
  wine_say "== building (scripts/build.sh)"
  scripts/build.sh || wine_die "scripts/build.sh failed"
fi
SETUP_EXE=$WG_ROOT/dist/win64/SETUP.EXE
[ -f "$SETUP_EXE" ] || wine_die "no $SETUP_EXE (run scripts/build.sh)"
[ -x "$WINE" ] || wine_die "no $WINE (run scripts/install-deps.sh)"

BASE=$WG_ROOT/build/demo
TOOLS=$BASE/tools
DISC=$WG_ROOT/build/sample-disc
PFX=$BASE/prefix
RUN=$BASE/run
mkdir -p "$BASE"
wg_build_tools "$TOOLS"

# ------------------------------------------------------------ the disc --

READER_WIN=$SAMPLE_READER_WIN
wine_say "== sample disc: ${DISC#"$WG_ROOT"/}"
sample_disc_write "$DISC" "$SETUP_EXE" "$TOOLS" || wine_die "the sample disc could not be written"
(cd "$DISC" && find . -type f | sed 's|^\./||' | sort) | while read -r f; do
  printf '   %-20s %6d bytes\n' "$f" "$(stat -c %s "$DISC/$f")"
done

# ------------------------------------------------------------- display --

SHOT_PID="" DRV_PID="" LPID=""
cleanup() {
  local p
  for p in "$LPID" "$DRV_PID" "$SHOT_PID"; do
    [ -n "$p" ] && kill "$p" 2>/dev/null && wait "$p" 2>/dev/null
  done
  [ -d "$PFX" ] && wg_kill_wine "$PFX"
  wg_stop_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ "$FORCE_XVFB" = 0 ] && wg_display_usable; then
  MODE=person
  wine_say "== display $DISPLAY: the box appears there; answer it yourself"
else
  MODE=xvfb
  [ -n "${DISPLAY:-}" ] && [ "$FORCE_XVFB" = 0 ] && wine_say "   (\$DISPLAY=$DISPLAY does not answer)"
  unset DISPLAY
  wg_start_xvfb 1024x768 || wine_die "no virtual display could be started"
  wine_say "== no display of yours in use: running on Xvfb $DISPLAY; the script presses ${ANSWER^^}"
fi
[ -n "$LIMIT" ] || { [ "$MODE" = person ] && LIMIT=600 || LIMIT=120; }

# -------------------------------------------------------------- prefix --

# A template prefix is made once per Wine version and display mode (on Xvfb
# Wine draws the window frames itself); every run starts from a fresh copy
# of it, so no reader is registered.
PMODE=""
[ "$MODE" = xvfb ] && PMODE=screenshots
TEMPLATE=$BASE/template-${MODE}
STAMP="$("$WINE" --version 2>/dev/null) $PMODE $(declare -f wg_make_prefix wine_boot_prefix wine_regedit | md5sum | cut -c1-8)"
if [ "$(cat "$TEMPLATE/.demo-stamp" 2>/dev/null)" != "$STAMP" ]; then
  t=$(date +%s.%N)
  wine_say "== making a Wine prefix (once) ..."
  wg_make_prefix "$TEMPLATE" $PMODE || wine_die "could not make the Wine prefix $TEMPLATE"
  printf '%s' "$STAMP" >"$TEMPLATE/.demo-stamp"
  wine_say "   made in $(wg_since "$t") s"
fi
wg_kill_wine "$PFX"
rm -rf "$PFX" "$RUN"
cp -a "$TEMPLATE" "$PFX" || wine_die "could not copy the template prefix"
mkdir -p "$RUN/shots"
ln -sfn "$DISC" "$PFX/dosdevices/d:"
READER_UNIX=$PFX/drive_c/${READER_WIN:3}
READER_UNIX=${READER_UNIX//\\//}
mkdir -p "$(dirname "$READER_UNIX")"
cp "$TOOLS/reader-60.exe" "$READER_UNIX"
export WINEPREFIX=$PFX LANG=en_US.UTF-8
export E2E_LOG
E2E_LOG=$(wine_winpath "$RUN/events.log")
wine_say "   Wine prefix ${PFX#"$WG_ROOT"/}; stand-in reader (version 6.0, not registered) at $READER_WIN"
SHORT_READER=$(timeout 30 "$WINE" "$(wine_winpath "$TOOLS/shortpath.exe")" "$READER_WIN" 2>/dev/null | tr -d '\r\n')

# ----------------------------------------------------------------- run --

BOXES=$RUN/boxes.txt
STOP=$RUN/stop
if [ "$MODE" = xvfb ]; then
  answers=$ANSWER
else
  answers=$(printf 'none,%.0s' $(seq 31))none # only watch: the person answers
fi
wg_shot_server "$RUN/shots" &
SHOT_PID=$!
timeout $((LIMIT + 30)) "$WINE" "$(wine_winpath "$TOOLS/boxdrv.exe")" \
  --out "$(wine_winpath "$BOXES")" --stop "$(wine_winpath "$STOP")" --exe SETUP.EXE \
  --answers "$answers" --timeout $(((LIMIT + 20) * 1000)) \
  --shots "$(wine_winpath "$RUN/shots")" >"$RUN/boxdrv.out" 2>&1 &
DRV_PID=$!
for _ in $(seq 200); do [ -e "$BOXES" ] && break; sleep 0.1; done
[ -e "$BOXES" ] || wine_die "the box driver did not start"

wine_say "== starting D:\\SETUP.EXE (at most $LIMIT s)"
L0=$(date +%s.%N)
( cd "$DISC" && exec timeout -k 5 "$LIMIT" "$WINE" 'D:\SETUP.EXE' ) >"$RUN/launcher.out" 2>&1 &
LPID=$!

stamp() { printf '[%5s s] ' "$(wg_since "$L0")"; }
BOX_SEEN=0 SHOT_SAVED=0 EV_DONE=0 READER_LINE="" INSTALLER_LINE=""

show_box() { # the driver's line for a box
  local exe owner caption text icon buttons pressed closed look b names=""
  IFS=$'\t' read -r exe owner caption text icon buttons pressed closed look <<<"$1"
  for b in ${buttons//,/ }; do
    case $b in 1) names+="OK, " ;; 2) names+="Cancel, " ;; *) names+="id $b, " ;; esac
  done
  stamp
  printf 'box: caption "%s", %s icon, buttons %s (%s), no owner window: %s\n' \
    "$(wg_unesc "$caption")" "$icon" "${names%, }" "$look" "$([ "$owner" = none ] && echo yes || echo NO)"
  wg_unesc "$text" | fold -s -w 76 | sed 's/^/            | /'
  echo
  case $pressed in
    ok|cancel) printf '            pressed %s%s\n' "${pressed^^}" "$([ "$closed" = yes ] && echo ', the box closed')" ;;
    none) printf '            (waiting for your answer)\n' ;;
    *) printf '            driver: %s\n' "$pressed" ;;
  esac
  BOX_SEEN=$((BOX_SEEN + 1))
  [ "$BOX_SEEN" = 1 ] && FIRST_CAPTION=$(wg_unesc "$caption") FIRST_TEXT=$(wg_unesc "$text")
}

show_event() { # one line of the stand-ins' event log
  local kind=${1%%|*} text=${1#*|}
  stamp
  case $kind in
    installer) printf 'installer started, command line: %s\n' "$text"; INSTALLER_LINE=$text ;;
    installer-shown) printf 'installer window up (%s); the launcher watches for its class every 5 s\n' "$text" ;;
    installer-registered) printf 'installer registered the reader: App Paths\\AcroRd32.exe = %s\n' "$text" ;;
    installer-register-failed) printf 'installer could NOT register the reader (error %s)\n' "$text" ;;
    installer-exit) printf 'installer ended, its window is gone\n' ;;
    reader) printf 'reader started, command line: %s\n' "$text"; READER_LINE=$text ;;
    *) printf '%s: %s\n' "$kind" "$text" ;;
  esac
}

save_shot() {
  local png=$RUN/shots/box1.png
  [ "$SHOT_SAVED" = 0 ] && [ -s "$png" ] || return 0
  cp -f "$png" "$DISC/first-box.png"
  SHOT_SAVED=1
  stamp
  printf 'screenshot of the box (%s px): %s\n' "$(identify -format '%wx%h' "$png" 2>/dev/null)" \
    "${DISC#"$WG_ROOT"/}/first-box.png"
}

poll() {
  local lines=() i
  save_shot
  if [ -s "$BOXES" ]; then
    mapfile -t lines <"$BOXES"
    for ((i = BOX_SEEN; i < ${#lines[@]}; i++)); do show_box "${lines[$i]}"; done
  fi
  if [ -s "$RUN/events.log" ]; then
    mapfile -t lines < <(tr -d '\r' <"$RUN/events.log")
    for ((i = EV_DONE; i < ${#lines[@]}; i++)); do show_event "${lines[$i]}"; done
    EV_DONE=${#lines[@]}
  fi
}

while kill -0 "$LPID" 2>/dev/null; do
  poll
  sleep 0.2
done
wait "$LPID"
RC=$?
LPID=""
poll
ENDED=$(wg_since "$L0")
PROBLEMS=()
case $RC in
  124|137) printf '[%5s s] launcher stopped: it did not end within %s s\n' "$ENDED" "$LIMIT"
           PROBLEMS+=("the launcher did not end within $LIMIT s") ;;
  *) printf '[%5s s] launcher ended, exit code %s\n' "$ENDED" "$RC"
     [ "$RC" = 0 ] || PROBLEMS+=("exit code $RC, expected 0") ;;
esac
sleep 1 # a program started last may still be writing
: >"$STOP"
for _ in $(seq 100); do kill -0 "$DRV_PID" 2>/dev/null || break; sleep 0.1; done
poll
kill "$DRV_PID" 2>/dev/null
wait "$DRV_PID" 2>/dev/null
DRV_PID=""

# ------------------------------------------------------------- summary --

[ "$BOX_SEEN" -ge 1 ] || PROBLEMS+=("no message box was seen")
if [ "$BOX_SEEN" -ge 1 ]; then
  want_text="$(wine_cat_text 1)"$'\n\n'"$(wine_cat_text 11)"
  want_text=${want_text//%s/Start.exe}
  [ "$FIRST_CAPTION" = "$(wine_cat_text 2)" ] || PROBLEMS+=("the box's caption is not the English message 2")
  [ "$FIRST_TEXT" = "$want_text" ] || PROBLEMS+=("the box's text is not the English install question with the restart text")
fi
if [ "$MODE" = xvfb ]; then
  [ "$SHOT_SAVED" = 1 ] || PROBLEMS+=("no screenshot of the box")
fi

# What the answer should have led to.
went=$ANSWER
if [ "$MODE" = person ]; then
  if [ -n "$INSTALLER_LINE" ]; then went=ok; else went=cancel; fi
  wine_say "   (you pressed ${went^^}, by what was started)"
fi
if [ "$went" = ok ]; then
  [ "$INSTALLER_LINE" = '"D:\Reader\AcroRdr.exe"' ] ||
    PROBLEMS+=("installer command line: expected \"D:\\Reader\\AcroRdr.exe\", got '${INSTALLER_LINE:-nothing}'")
  if [ -z "$READER_LINE" ]; then
    PROBLEMS+=("the reader was not started with the document")
  elif [ -n "$SHORT_READER" ] && [ "$READER_LINE" != "\"$SHORT_READER\" \"D:\\SETUP.pdf\"" ]; then
    PROBLEMS+=("reader command line: expected \"$SHORT_READER\" \"D:\\SETUP.pdf\"")
  fi
else
  [ -z "$INSTALLER_LINE" ] || PROBLEMS+=("Cancel, yet the installer was started")
  [ -z "$READER_LINE" ] || PROBLEMS+=("Cancel, yet the reader was started")
fi

wine_say ""
wine_say "== summary"
printf '   launcher exit code:       %s\n' "$RC"
printf '   reader command line:      %s\n' "${READER_LINE:-(the reader was not started)}"
[ -n "$SHORT_READER" ] && printf '   (short form of the reader: %s)\n' "$SHORT_READER"
[ "$SHOT_SAVED" = 1 ] && printf '   screenshot of the box:    %s\n' "${DISC#"$WG_ROOT"/}/first-box.png"
printf '   sample disc:              %s\n' "${DISC#"$WG_ROOT"/}"
printf '   total time:               %s s\n' "$(wg_since "$T0")"
if [ ${#PROBLEMS[@]} -gt 0 ]; then
  wine_say "== something went wrong:"
  printf '   - %s\n' "${PROBLEMS[@]}"
  exit 1
fi
wine_say "== the launcher did its job"
exit 0
