# shellcheck shell=bash
# The Wine driver of the publisher's kit (scripts/try-disc.sh) and of the
# project's tests and demo: platforms, prefixes, displays, the programs of
# wine/programs and the launcher's message boxes.  Source it; it defines functions and a few
# variables and changes nothing by itself.
#
# The functions that run Wine call $WINE and $WINESERVER, which the sourcing
# script sets, through wine_platform or by itself: the machine's own Wine
# runs no 32-bit program, and the "wine" wrapper picks 32-bit Wine for some
# programs, so wine64 and wineserver64 are called directly.

WINE_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine.sh
WINE_REPO=${WINE_LIB%/wine/wine.sh}
WINE_CATALOGUE=$WINE_REPO/res/catalogue.rc

wine_say() { printf '%s\n' "$*"; }
# Message on stderr, prefixed with the script's name; exit code 2 ("could not run").
wine_die() { printf '%s: %s\n' "${0##*/}" "$*" >&2; exit 2; }

# wine_env [clear-locale]: quiet Wine (no debug output, no Mono or Gecko
# download prompts while a prefix is made, no menu entries and file
# associations written for the Linux desktop: each prefix's start would
# run that program for nothing), the default architecture; with
# clear-locale, LANG alone decides the locale of every Wine process.
wine_env() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset WINEARCH
  if [ "${1:-}" = clear-locale ]; then unset LC_ALL LC_CTYPE LC_MESSAGES; fi
  return 0
}

# wine_nap SECONDS: sleeps without starting a process (a read that times
# out on a pipe nobody writes to): pollers that look many times a second
# would otherwise start a "sleep" each time, and on a busy machine those
# starts cost more than the looks.
wine_nap() {
  [ -n "${WINE_NAP_FD:-}" ] || exec {WINE_NAP_FD}<> <(:)
  read -rt "$1" -u "$WINE_NAP_FD" _ 2>/dev/null || true
}

# wine_wait_until SECONDS CMD [ARG...]: runs CMD every 0.1 s until it
# succeeds, for at most SECONDS; fails when the deadline came first.
wine_wait_until() {
  # The clock from EPOCHREALTIME (microseconds; its separator is the
  # locale's), not from "date": the pollers look many times a second.
  local t=${EPOCHREALTIME//[!0-9]/} end
  end=$((10#$t / 1000 + $1 * 1000))
  shift
  until "$@"; do
    t=${EPOCHREALTIME//[!0-9]/}
    [ $((10#$t / 1000)) -lt "$end" ] || return 1
    wine_nap 0.1
  done
}

# ------------------------------------------------------------- platform --

# wine_platform NAME SCRIPT [ARG...]: the platform a test runs on:
#   win64  the x86_64 build, dist/win64/SETUP.EXE, under this machine's
#          64-bit Wine;
#   win32  the shipped i686 build, dist/win32/SETUP.EXE, in a 64-bit (WoW64)
#          prefix of the Wine in the root that scripts/wow64-root.sh makes.
#          Outside that root SCRIPT is started again inside it, with the
#          same ARGs (which must choose win32 again), and this function does
#          not return.
# Sets WINE and WINESERVER (the 64-bit loader, which hands a 32-bit program
# to 32-bit Wine, and the server), WINE_SETUP (the launcher under test),
# WINE_MINGW (the MinGW-w64 tool prefix of the programs a test builds to run
# beside it), WINE_DLL_ENTRY (a DLL's "DllMain" entry, as that linker names
# it), WINE_PE_DIR (the folder of Wine's own DLLs of that bitness),
# WINE_REG_SOFTWARE (the SOFTWARE key as the launcher sees it, for regedit)
# and WINE_SUFFIX ("" or "-win32": build folders of the platform's own).
# Dies on an unknown NAME.
# shellcheck disable=SC2034
wine_platform() {
  local name=$1 script=$2
  shift 2
  WINE=/usr/lib/wine/wine64
  WINESERVER=/usr/lib/wine/wineserver64
  case $name in
    win64)
      WINE_SETUP=$WINE_REPO/dist/win64/SETUP.EXE WINE_MINGW=x86_64-w64-mingw32 WINE_DLL_ENTRY=DllMain
      WINE_PE_DIR=x86_64-windows WINE_REG_SOFTWARE='HKEY_LOCAL_MACHINE\SOFTWARE' WINE_SUFFIX="" ;;
    win32)
      [ -n "${WOW64_ROOT_INSIDE:-}" ] || exec "$WINE_REPO/scripts/wow64-root.sh" run "$script" "$@"
      # A 32-bit program reads the 32-bit view of SOFTWARE, which the 64-bit
      # regedit reaches under Wow6432Node.
      WINE_SETUP=$WINE_REPO/dist/win32/SETUP.EXE WINE_MINGW=i686-w64-mingw32 WINE_DLL_ENTRY=_DllMain@12
      WINE_PE_DIR=i386-windows WINE_REG_SOFTWARE='HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node'
      WINE_SUFFIX=-win32 ;;
    *) wine_die "unknown platform '$name' (win64 or win32)" ;;
  esac
}

# Windows form (Z:\...) of an absolute Unix path.
wine_winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# Text of catalogue entry ID (res/catalogue.rc, UTF-8), \n as a line break,
# "" as a quote.  Fails when the entry is absent.
wine_cat_text() {
  local id=$1 line
  line=$(grep -E "^[[:space:]]*$id,[[:space:]]*\"" "$WINE_CATALOGUE" | head -n1) || true
  [ -n "$line" ] || { echo "catalogue entry $id missing" >&2; return 1; }
  line=${line#*\"}
  line=${line%\"*}
  line=${line//\"\"/\"}
  line=${line//\\n/$'\n'}
  printf '%s' "$line"
}

# ------------------------------------------------------------- display --

# wine_start_xvfb FIRST LAST WxH: starts Xvfb (24-bit) on the first free
# display number from FIRST to LAST; sets WINE_XVFB_PID and WINE_XVFB_DISPLAY
# (":N").  Call it in the script's own shell, not in $(...): the server is
# its child.  Fails when no display could be started.
# shellcheck disable=SC2034
wine_start_xvfb() {
  local first=$1 last=$2 size=$3 n i
  WINE_XVFB_PID="" WINE_XVFB_DISPLAY=""
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    WINE_XVFB_PID=$!
    for i in $(seq 50); do
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        WINE_XVFB_DISPLAY=":$n"
        return 0
      fi
      kill -0 "$WINE_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$WINE_XVFB_PID" 2>/dev/null
    wait "$WINE_XVFB_PID" 2>/dev/null
    WINE_XVFB_PID=""
  done
  return 1
}

# wine_stop_xvfb PID...: ends those servers (empty PIDs are skipped).
wine_stop_xvfb() {
  local p
  for p in "$@"; do
    [ -n "$p" ] || continue
    kill "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  return 0
}

# The box driver (wine/programs/boxdrv.c) asks for a screenshot of each
# box by writing DIR\box<N>.rect (WxH+X+Y) and waits for DIR\box<N>.png.
# wine_shot_server DIR PAUSE [IMPORT_OPTION...], run in the background,
# takes those shots from the X display, cropped to the box, for DIR and for
# every folder inside DIR (a shot is never taken twice), looking every PAUSE
# seconds.  import fails now and then on a loaded machine (seen on the
# first run of the suites, its shot empty): a shot is tried three times.
# One that still cannot be taken becomes an empty file, and what import
# said goes to NAME.shot-error.txt beside it: the driver goes on, the caller
# sees no shot.
wine_shot_server() {
  local dir=$1 pause=$2 r png try
  shift 2
  while :; do
    for r in "$dir"/*.rect "$dir"/*/*.rect; do
      [ -e "$r" ] || continue
      png=${r%.rect}.png
      [ -e "$png" ] && continue
      for try in 1 2 3; do
        if import -display "$DISPLAY" -window root -crop "$(tr -d '\r\n' <"$r")" +repage \
          "$@" "$png.tmp.png" 2>"$png.err"; then
          mv -f "$png.tmp.png" "$png" 2>/dev/null || : >"$png"
          rm -f "$png.err"
          break
        fi
        [ "$try" = 3 ] || wine_nap 0.3
      done
      if [ ! -e "$png" ]; then
        mv -f "$png.err" "${png%.png}.shot-error.txt" 2>/dev/null
        rm -f "$png.tmp.png"
        : >"$png"
      fi
    done
    wine_nap "$pause"
  done
}

# ---------------------------------------------------------------- prefix --

# wine_boot_prefix DIR SECONDS LANG [REGFILE]: makes the empty folder DIR a
# Wine prefix: wineboot --init (at most SECONDS), REGFILE imported when
# given, then waits for the prefix's server to end.  LANG is the locale
# Wine runs in while it does so ("" keeps the caller's).  Fails when no
# prefix was made.
wine_boot_prefix() {
  local dir=$1 secs=$2 lang=$3 reg=${4:-}
  (
    export WINEPREFIX=$dir
    if [ -n "$lang" ]; then export LANG=$lang; fi
    timeout "$secs" "$WINE" wineboot --init >/dev/null 2>&1
    if [ -n "$reg" ]; then wine_regedit "$reg"; fi
    timeout 60 "$WINESERVER" -w
  )
  [ -f "$dir/system.reg" ]
}

# wine_clone_prefix TEMPLATE DST: a prefix of its own, copied from TEMPLATE:
# hard links for the system's binaries, real copies of everything Wine may
# write (a full copy where hard links cannot be made). Three processes in
# all, whatever the prefix holds: scenarios clone one each.
wine_clone_prefix() {
  local src=$1 dst=$2
  case $dst in /*) ;; *) dst=$PWD/$dst ;; esac
  if ! cp -al "$src" "$dst" 2>/dev/null; then
    rm -rf "$dst"
    cp -a "$src" "$dst" || return 1
    return 0
  fi
  # Each such file's link is replaced by a copy of its own.
  (cd "$src" && find . -type f ! -iname '*.dll' ! -iname '*.exe' ! -iname '*.drv' ! -iname '*.sys' \
    ! -iname '*.acm' ! -iname '*.ocx' ! -iname '*.cpl' ! -iname '*.tlb' ! -iname '*.ax' \
    ! -iname '*.ds' ! -iname '*.nls' ! -iname '*.ttf' ! -iname '*.msstyles' \
    -exec cp -p --parents --remove-destination -t "$dst" {} +)
}

# wine_wait_server PREFIX SECONDS: waits until every process of PREFIX has
# ended and its server with them (wineserver -w), for at most SECONDS;
# fails when they are still running then.
wine_wait_server() {
  WINEPREFIX=$1 timeout "$2" "$WINESERVER" -w >/dev/null 2>&1
}

# wine_kill_server PREFIX SECONDS [wait]: ends every Wine process of PREFIX
# (wineserver -k, at most SECONDS; 0: no limit); with "wait", then waits as
# long for the server to end.
wine_kill_server() {
  WINEPREFIX=$1 timeout "$2" "$WINESERVER" -k >/dev/null 2>&1
  if [ "${3:-}" = wait ]; then
    WINEPREFIX=$1 timeout "$2" "$WINESERVER" -w >/dev/null 2>&1
  fi
  return 0
}

# ---------------------------------------------------------------- registry --

# wine_regedit FILE: imports a REGEDIT4 file into $WINEPREFIX (at most 60 s).
# Started by its path: a bare "regedit" goes through start.exe, a Windows
# process more for each import.
wine_regedit() {
  timeout 60 "$WINE" 'C:\windows\regedit.exe' /S "$(wine_winpath "$1")" >/dev/null 2>&1
}

# wine_style_reg light|classic: REGEDIT4 lines (CR LF, no header) that give
# the prefix's user a visual style: "light", Wine's own Light style, as a
# new prefix of Wine 8 or 10 has it (resources\themes\light\light.msstyles,
# colour scheme "Blue", size "NormalSize"), in which a program whose
# manifest asks for version 6 of the common controls shows flat, themed
# buttons; "classic", no style: every program shows the bevelled buttons of
# Windows 95 to 2000.  Set explicitly, so that pictures do not depend on
# what a Wine version makes by default.
wine_style_reg() {
  printf '[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager]\r\n'
  case $1 in
    light)
      printf '"ThemeActive"="1"\r\n"DllName"="%s"\r\n"ColorName"="Blue"\r\n"SizeName"="NormalSize"\r\n\r\n' \
        'C:\\windows\\resources\\themes\\light\\light.msstyles' ;;
    classic) printf '"ThemeActive"="0"\r\n\r\n' ;;
    *) return 1 ;;
  esac
}

# wine_no_buses_reg: REGEDIT4 lines (CR LF, no header) that take the USB
# and HID buses' root devices out of a prefix that wineboot has made. Every
# start of a prefix's server would otherwise start their drivers (a process
# of its own for USB, which lists the machine's devices) for nothing that a
# launcher, a message box or an installer of these tests uses: about half a
# second of processor time a start on a loaded 2-core machine.
wine_no_buses_reg() {
  local bus
  for bus in WINEBUS WINEUSB; do
    printf '[-HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Enum\\ROOT\\WINE\\%s]\r\n\r\n' "$bus"
  done
}

# wine_app_paths NAME=WINPATH...: prints a REGEDIT4 file (CR LF lines) that
# sets the default value of HKLM\...\App Paths\NAME, in the registry view
# of WINE_REG_SOFTWARE (default: the 64-bit one), to WINPATH, for each pair;
# an empty WINPATH removes that entry instead.
wine_app_paths() {
  local kv key val
  local base="${WINE_REG_SOFTWARE:-HKEY_LOCAL_MACHINE\SOFTWARE}\Microsoft\Windows\CurrentVersion\App Paths"
  printf 'REGEDIT4\r\n\r\n'
  for kv in "$@"; do
    key=${kv%%=*} val=${kv#*=}
    if [ -n "$val" ]; then
      printf '[%s\\%s]\r\n@="%s"\r\n\r\n' "$base" "$key" "${val//\\/\\\\}"
    else
      printf '[-%s\\%s]\r\n\r\n' "$base" "$key"
    fi
  done
}

# wine_pdf_program WINPATH|-: prints a REGEDIT4 file (CR LF lines) that makes
# WINPATH the program for .pdf documents ("WINPATH" "%1" opens one), in the
# registry view of WINE_REG_SOFTWARE (default: the 64-bit one); with -, .pdf
# has no program (Wine's own, winebrowser, removed from both views: a
# 32-bit program that does not find it in its view finds the 64-bit one).
wine_pdf_program() {
  local classes="${WINE_REG_SOFTWARE:-HKEY_LOCAL_MACHINE\SOFTWARE}\Classes" prog=corvane.PdfViewer
  printf 'REGEDIT4\r\n\r\n'
  if [ "$1" = - ]; then
    printf '[-%s\\.pdf]\r\n\r\n' 'HKEY_LOCAL_MACHINE\SOFTWARE\Classes' "$classes"
    return 0
  fi
  printf '[%s\\.pdf]\r\n@="%s"\r\n\r\n' "$classes" "$prog"
  printf '[%s\\%s\\shell\\open\\command]\r\n@="\\"%s\\" \\"%%1\\""\r\n\r\n' \
    "$classes" "$prog" "${1//\\/\\\\}"
}

# ------------------------------------------------------------ stand-ins --

# wine_stale TARGET SOURCE...: true when TARGET is missing or older than a
# source.
wine_stale() {
  local t=$1 s
  shift
  [ -e "$t" ] || return 0
  for s in "$@"; do [ "$s" -nt "$t" ] && return 0; done
  return 1
}

# wine_build_programs DIR: the end-to-end suite's stand-ins (readers,
# installer, box driver, ...) built into DIR by wine/build-programs.sh,
# only what is older than its sources.
wine_build_programs() {
  bash "${WINE_LIB%/wine.sh}/build-programs.sh" "$1" >/dev/null
}

# Sources of the reader stand-in, for wine_stale.
# shellcheck disable=SC2034
WINE_READER_SOURCES=(
  "${WINE_LIB%/wine.sh}/programs/reader.c"
  "${WINE_LIB%/wine.sh}/programs/runlog.h"
  "${WINE_LIB%/wine.sh}/programs/reader-version.rc.in"
  "$WINE_LIB"
)

# wine_build_reader CC WINDRES OUT VERSION [KIND]: the reader stand-in
# (wine/programs/reader.c: no C runtime, KERNEL32 only) built into OUT.
# VERSION is MAJOR.MINOR for a version record of that version, or - for
# none; KIND is the kind it logs (default "reader").
wine_build_reader() {
  local cc=$1 windres=$2 out=$3 version=$4 kind=${5:-} src tmp rc=0 res=() def=()
  src=${WINE_LIB%/wine.sh}/programs
  tmp=$(mktemp -d) || return 1
  if [ "$version" != - ]; then
    sed -e "s/@MAJOR@/${version%%.*}/g" -e "s/@MINOR@/${version#*.}/g" \
      "$src/reader-version.rc.in" >"$tmp/version.rc" &&
      "$windres" -O coff -o "$tmp/version.o" "$tmp/version.rc" || rc=1
    res=("$tmp/version.o")
  fi
  [ -n "$kind" ] && def=("-DE2E_KIND=\"$kind\"")
  if [ "$rc" = 0 ]; then
    "$cc" -Os -s -Wall -Wextra -nostdlib -mwindows "${def[@]}" \
      -o "$out" "$src/reader.c" "${res[@]}" -lkernel32 || rc=1
  fi
  rm -rf "$tmp"
  return "$rc"
}
