#!/usr/bin/env bash
# No library planted beside SETUP.EXE is ever used by SETUP.EXE: neither
# those it loads itself (VERSION.DLL, SHELL32.DLL, COMCTL32.DLL) nor those
# that the common controls, the visual style and the shell load by their
# bare names (UXTHEME, USERENV, SETUPAPI, APPHELP, PROPSYS, DWMAPI,
# CRYPTBASE, OLEACC, CLBCATQ: the INDIRECT list below); and the reader's
# version is still read, from the system's own VERSION.DLL.
#
#   tests/compat/planted-dll.sh [--platform win64|win32]
#
# Under Wine: with win64 (default) dist/win64/SETUP.EXE under this machine's
# 64-bit Wine; with win32 the shipped dist/win32/SETUP.EXE in a 64-bit
# (WoW64) prefix inside the root of scripts/wow64-root.sh, with the planted
# file and the other programs built for i686 (a 32-bit program never loads a
# 64-bit DLL: a 64-bit planted file would prove nothing). Wine is told to
# prefer a native DLL as Windows does (WINEDLLOVERRIDES=version,shell32,
# comctl32 and every INDIRECT name =n,b), on a virtual display, so that a
# question would really wait for an answer, with Wine's Light visual style
# on (as Windows XP and later have theirs: the style is what pulls UXTHEME
# in). The disc folder (drive D:) holds SETUP.EXE, SETUP.ini (Version=5),
# SETUP.pdf and the planted VERSION.DLL, SHELL32.DLL, COMCTL32.DLL
# (planted/*.c) and one library of each INDIRECT name (planted/anylib.c),
# which record in NAME.LOG beside themselves every load ("startup" or
# "runtime") and every call of their functions with the module whose code
# called (planted/marker.h); all their functions fail, and the INDIRECT
# ones export none. A reader stand-in of version 6.0 is registered.
#
#  1. Control: CONTROL.EXE, which imports VERSION.DLL and SHELL32.DLL, must
#     reach both planted files: otherwise the setting up proves nothing.
#  2. Control: BYNAME.EXE, which imports what SETUP.EXE imports and then
#     loads "VERSION.DLL", "SHELL32.DLL", "COMCTL32.DLL" and every INDIRECT
#     name (UXTHEME.DLL first) by their bare names, without a manifest, must
#     reach the planted files too: the test catches that mistake.
#  3. Older reader. Control: with a reader that has no version record,
#     SETUP.EXE stops at its "reader too old" question instead of opening
#     the document; so "opened without a question" below means "version
#     read". The question is answered OK; the installer named in SETUP.ini
#     is missing, its start fails, the older reader may get the document,
#     and SETUP.EXE ends.
#  4. SETUP.EXE with the 6.0 reader: ends by itself with exit code 0, the
#     reader receives the document command (no question came up: 6.0 was
#     read, which the planted file cannot give), no code of SETUP.EXE called
#     the planted VERSION.DLL, and SETUP.EXE did not load it at run time.
#  5. SETUP.EXE with no reader: the install question is answered OK and the
#     installer (the reader stand-in, as D:\Reader\Setup.exe) is started.
#
#  6. SETUP.EXE with no reader and AnyViewer=1, a program registered for
#     .pdf documents: the document opens in it through the shell, without
#     a question.
#
# In 3 to 6 the planted SHELL32.DLL, COMCTL32.DLL and INDIRECT libraries
# must not be loaded or called at all. On Windows 8 and later SETUP.EXE
# takes its own folder out of the search of every library (default
# directories: the system folder), elsewhere it loads the INDIRECT ones by
# their full system path before anything could load them by name; Wine has
# the former. SETUP.EXE loads COMCTL32 by its bare name, for its boxes'
# visual style, where its manifest's activation context names the system's
# side-by-side copy: that name never reaches the disc folder (nor does the
# import of COMCTL32 by the system's SHELL32, in 6).
# SETUP.EXE loads SHELL32 only when Windows refuses to start an installer
# that must run elevated (ERROR_ELEVATION_REQUIRED), and then by its full
# system path; Wine 8 never refuses (it runs every program with full rights,
# and starts one that asks for them even from a limited token), so that
# road cannot be driven here and is covered by the host tests.
#
# Wine's own USER32.DLL imports VERSION.DLL (Windows' does not), so under
# Wine the planted VERSION.DLL is loaded, and its DllMain runs, in every
# process that imports USER32, before any code of the program runs. That
# "load startup" is reported, and accepted only when Wine's USER32.DLL is
# seen to import VERSION.DLL and SETUP.EXE itself does not.
#
# SETUP_EXE names another build to test. Exits 0 when all hold, 1 on a
# fault, 2 when the test could not run.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../bench/wine-lib.sh
. "$root/tests/bench/wine-lib.sh"

platform=win64
case ${1:-} in
  "") ;;
  --platform) platform=${2:?--platform needs win64 or win32} ;;
  -h|--help) sed -n '2,40p' "$0"; exit 0 ;;
  *) wine_die "unknown argument $1" ;;
esac
wl_platform "$platform" "$0" "$@"
setup=${SETUP_EXE:-$WINE_SETUP}
work=$root/build/planted-dll$WINE_SUFFIX
disc=$work/disc
tools=$work/tools

wl_need_tools
[ -f "$setup" ] || wine_die "no $setup (build it first: scripts/build.sh)"

trap wl_cleanup EXIT
trap 'exit 130' INT TERM

# (The i686 linker ties the undecorated names of the .def files to the
# stdcall functions.)
cflags=(-Os -s -nostdlib -Wall -Wextra -Wl,--enable-stdcall-fixup)
# The libraries the common controls, the visual style and the shell load by
# their bare names (also in planted/byname.c).
INDIRECT=(uxtheme userenv setupapi apphelp propsys dwmapi cryptbase oleacc clbcatq)
wl_build_tools "$tools"
# The planted files and the controls are kept in $tools, rebuilt only when
# older than their sources or than this script (which holds their flags).
stale() { wine_stale "$tools/$1" "${BASH_SOURCE[0]}" "$here/planted/marker.h" "${@:2}"; }
for lib in version shell32 comctl32; do
  stale "${lib^^}.DLL" "$here/planted/$lib.c" "$here/planted/$lib.def" || continue
  "$MINGW64-gcc" "${cflags[@]}" -shared -Wl,--entry,"$WINE_DLL_ENTRY" -o "$tools/${lib^^}.DLL" \
    "$here/planted/$lib.c" "$here/planted/$lib.def" -lkernel32 ||
    wine_die "building the planted ${lib^^}.DLL failed"
done
for lib in "${INDIRECT[@]}"; do
  stale "${lib^^}.DLL" "$here/planted/anylib.c" || continue
  "$MINGW64-gcc" "${cflags[@]}" -shared -Wl,--entry,"$WINE_DLL_ENTRY" -o "$tools/${lib^^}.DLL" \
    "-DMARKER_FILE=\"${lib^^}.LOG\"" "$here/planted/anylib.c" -lkernel32 ||
    wine_die "building the planted ${lib^^}.DLL failed"
done
if stale CONTROL.EXE "$here/planted/control.c"; then
  "$MINGW64-gcc" "${cflags[@]}" -mwindows -o "$tools/CONTROL.EXE" \
    "$here/planted/control.c" -lkernel32 -lversion -lshell32 ||
    wine_die "building CONTROL.EXE failed"
fi
if stale BYNAME.EXE "$here/planted/byname.c"; then
  "$MINGW64-gcc" "${cflags[@]}" -mwindows -o "$tools/BYNAME.EXE" \
    "$here/planted/byname.c" -lkernel32 -luser32 -ladvapi32 ||
    wine_die "building BYNAME.EXE failed"
fi
if wine_stale "$tools/NoVer.exe" "${WINE_READER_SOURCES[@]}"; then
  wl_reader "$tools/NoVer.exe" nover || wine_die "building the reader without a version failed"
fi

wl_start_display || wine_die "no virtual display could be started"
wl_prefix "$work/prefix"
# The Light visual style, set on every run (the prefix is kept).
{ printf 'REGEDIT4\r\n\r\n'; wine_style_reg light; } >"$work/style.reg"
(cd / && wine_regedit "$work/style.reg") || wine_die "regedit could not import $work/style.reg"
"$WINESERVER" -w
grep -q '"ThemeActive"="1"' "$WINEPREFIX/user.reg" || wine_die "the prefix in $WINEPREFIX did not take the Light visual style"
"$WINESERVER" -p

faults=0
fault() { echo "FAIL $*"; faults=$((faults + 1)); }
ok() { echo "ok   $*"; }

reader_dir="$WINEPREFIX/drive_c/Program Files/Reader Stand-in"
reader_log="$reader_dir/AcroRd32.exe.log"
nover_log="$reader_dir/NoVer.exe.log"
mkdir -p "$reader_dir"
cp "$tools/reader.exe" "$reader_dir/AcroRd32.exe"
# The same stand-in without its version record.
cp "$tools/NoVer.exe" "$reader_dir/NoVer.exe"
rm -f "$reader_log" "$nover_log"

rm -rf "$disc"
mkdir -p "$disc"
cp "$setup" "$disc/SETUP.EXE"
cp "$tools/VERSION.DLL" "$tools/SHELL32.DLL" "$tools/COMCTL32.DLL" "$tools/CONTROL.EXE" "$tools/BYNAME.EXE" "$disc/"
for lib in "${INDIRECT[@]}"; do cp "$tools/${lib^^}.DLL" "$disc/"; done
printf '[Install]\r\nAppPath=Reader\\Setup.exe\r\nVersion=5\r\nLanguage=1\r\n' >"$disc/SETUP.ini"
printf '%%PDF-1.4\n' >"$disc/SETUP.pdf"
ln -sfn "$disc" "$WINEPREFIX/dosdevices/d:"
cd "$disc" || wine_die "no $disc"
version_log=$disc/VERSION.LOG
shell_log=$disc/SHELL32.LOG
comctl_log=$disc/COMCTL32.LOG

# Wine told to prefer a native copy of every planted library wherever it
# finds one, as Windows does, for the programs under test only (regedit,
# run from the root, must not pick up the planted files either).
native=$(IFS=,; echo "version,shell32,comctl32,${INDIRECT[*]}")
wine_n=(env "WINEDLLOVERRIDES=$native=n,b;mscoree,mshtml=;winemenubuilder.exe=d" "$WINE")
set_reader() { (cd / && wl_set_reader "$1"); }
# What Wine says while the programs run (a planted library that exports
# nothing makes it report every call of the missing functions).
wine_err=$work/wine-messages.txt
: >"$wine_err"
clear_markers() {
  local lib
  rm -f "$version_log" "$shell_log" "$comctl_log"
  for lib in "${INDIRECT[@]}"; do rm -f "$disc/${lib^^}.LOG"; done
}

# marker_has LOG PATTERN: a line of the marker file LOG matches the extended
# regex (case-insensitive).
marker_has() { [ -f "$1" ] && grep -qiE -- "$2" <<<"$(tr -d '\r' <"$1")"; }
show_marker() { [ -f "$1" ] && tr -d '\r' <"$1" | sed 's/^/       /'; }

# no_planted_use WHAT: nothing in SHELL32.LOG, COMCTL32.LOG nor in the
# INDIRECT libraries' logs, neither a load nor a call.
no_planted_use() {
  local lib log unused=()
  for lib in SHELL32 COMCTL32 "${INDIRECT[@]^^}"; do
    log=$disc/$lib.LOG
    if [ -f "$log" ]; then
      fault "$1: the planted $lib.DLL was used:"
      show_marker "$log"
    else
      unused+=("$lib")
    fi
  done
  [ ${#unused[@]} -eq 0 ] || ok "$1: not loaded at all: ${unused[*]}"
}

# The import tables this test relies on.
setup_dump=$("$MINGW64-objdump" -p "$setup") || wine_die "objdump cannot read $setup"
grep -q 'DLL Name:' <<<"$setup_dump" || wine_die "no import table read from $setup"
for lib in version shell32; do
  if grep -qi "DLL Name: *$lib\\.dll" <<<"$setup_dump"; then
    fault "SETUP.EXE imports ${lib^^}.DLL"
  fi
done
wine_user32=$(find /usr/lib /usr/local/lib /opt -path "*$WINE_PE_DIR/user32.dll" 2>/dev/null | head -n1)
user32_imports_version=0
if [ -n "$wine_user32" ] && grep -qi 'DLL Name: *version\.dll' <<<"$("$MINGW64-objdump" -p "$wine_user32")"; then
  user32_imports_version=1
fi

# 1. and 2. Programs that import the libraries, or load them by their bare
# names, reach the planted files.
for prog in CONTROL BYNAME; do
  case $prog in
    CONTROL) how="a program importing" ;;
    BYNAME) how="loading by the bare name" ;;
  esac
  clear_markers
  timeout 30 "${wine_n[@]}" "D:\\$prog.EXE" 2>>"$wine_err"
  for check in "VERSION.DLL|$version_log|GetFileVersionInfoSizeA" "SHELL32.DLL|$shell_log|ShellExecuteA"; do
    IFS='|' read -r lib log fn <<<"$check"
    if marker_has "$log" "^call $fn .*$prog\\.EXE .*$prog\\.EXE\$"; then
      ok "control: $how $lib calls the planted file"
    else
      fault "control: $how $lib did not call the planted file; the test would miss that mistake"
      show_marker "$log"
    fi
  done
done
if marker_has "$comctl_log" '^load runtime .*BYNAME\.EXE$'; then
  ok "control: loading COMCTL32.DLL by the bare name without a manifest loads the planted file"
else
  fault "control: BYNAME.EXE did not load the planted COMCTL32.DLL; the test would miss that mistake"
  show_marker "$comctl_log"
fi
# Loaded by BYNAME.EXE itself, or already with its start by a system library
# that imports it: either way the name reached the disc folder.
reached=() missed=()
for lib in "${INDIRECT[@]^^}"; do
  if marker_has "$disc/$lib.LOG" '^load (runtime|startup) .*BYNAME\.EXE$'; then
    reached+=("$lib")
  else
    missed+=("$lib")
  fi
done
[ ${#reached[@]} -eq 0 ] || ok "control: loading by the bare name reaches the planted ${reached[*]}"
[ ${#missed[@]} -eq 0 ] ||
  fault "control: loading by the bare name did not reach the planted ${missed[*]}; the test would miss that mistake"

# 3. Without a readable version, SETUP.EXE asks before it opens anything.
set_reader 'C:\Program Files\Reader Stand-in\NoVer.exe'
clear_markers
timeout 60 "${wine_n[@]}" 'D:\SETUP.EXE' 2>>"$wine_err" &
pid=$!
# (The question comes before anything is started on that road; after OK the
# older reader may get the document, when the installer cannot start.)
if timeout 60 "$WINE" "$(wine_winpath "$tools/okbox.exe")" Note; then
  ok "control: with a reader of unknown version SETUP.EXE stops at its question"
else
  fault "control: with a reader of unknown version SETUP.EXE did not stop at its question"
fi
# Answered OK: the missing installer cannot start, and SETUP.EXE ends.
wait "$pid"
rc=$?
[ "$rc" = 0 ] || fault "SETUP.EXE did not end with exit code 0 after its question was answered ($rc)"
no_planted_use "older reader (no version record), installer missing"

# 4. The case itself.
set_reader 'C:\Program Files\Reader Stand-in\AcroRd32.exe'
clear_markers
timeout 30 "${wine_n[@]}" 'D:\SETUP.EXE' 2>>"$wine_err"
rc=$?
case $rc in
  0) ok "SETUP.EXE ended by itself with exit code 0" ;;
  124) fault "SETUP.EXE was still running after 30 s (a question is up: the version was not read)" ;;
  *) fault "SETUP.EXE exited with $rc" ;;
esac
if wl_wait_lines "$reader_log" 1 10; then
  cmd=$(wl_reader_line "$reader_log" 1)
  case $cmd in
    '"'*'AcroRd32.exe" "D:\SETUP.pdf"') ok "the document was opened with the 6.0 reader, no question asked: $cmd" ;;
    *) fault "the reader was started with an unexpected command line: $cmd" ;;
  esac
else
  fault "the document was not opened"
fi
if marker_has "$version_log" '^call [A-Za-z]+ .*SETUP\.EXE .*SETUP\.EXE$'; then
  fault "code of SETUP.EXE called the planted VERSION.DLL"
  show_marker "$version_log"
else
  ok "no code of SETUP.EXE called the planted VERSION.DLL"
fi
if marker_has "$version_log" '^load runtime .*SETUP\.EXE$'; then
  fault "SETUP.EXE loaded the planted VERSION.DLL at run time"
  show_marker "$version_log"
else
  ok "SETUP.EXE did not load the planted VERSION.DLL at run time"
fi
if marker_has "$version_log" '^load startup .*SETUP\.EXE$'; then
  if [ "$user32_imports_version" = 1 ]; then
    echo "note the planted VERSION.DLL was loaded with SETUP.EXE's start, through Wine's USER32.DLL, which imports VERSION.DLL ($wine_user32); Windows' USER32.DLL does not"
  else
    fault "the planted VERSION.DLL was loaded with SETUP.EXE's start, and not through Wine's USER32.DLL"
    show_marker "$version_log"
  fi
elif [ -f "$version_log" ] && ! marker_has "$version_log" 'SETUP\.EXE'; then
  fault "the planted VERSION.DLL was used while SETUP.EXE ran, by another program:"
  show_marker "$version_log"
else
  ok "the planted VERSION.DLL was not loaded at all"
fi
no_planted_use "reader present"

# 5. No reader: the installer is started through WinExec, which Wine never
# refuses, so SHELL32 has no part in it.
set_reader ""
installer_log=$disc/Reader/Setup.exe.log
mkdir -p "$disc/Reader"
cp "$tools/reader.exe" "$disc/Reader/Setup.exe"
rm -f "$installer_log"
clear_markers
timeout 90 "${wine_n[@]}" 'D:\SETUP.EXE' 2>>"$wine_err" &
pid=$!
if timeout 60 "$WINE" "$(wine_winpath "$tools/okbox.exe")" Note && wl_wait_lines "$installer_log" 1 30; then
  ok "no reader: the installer was started"
else
  fault "no reader: the install question was not answered, or the installer not started"
fi
# The launcher now waits for the installer's window, which never comes.
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
no_planted_use "installer started"

# 6. AnyViewer=1 and no reader, with a program for PDF documents (the reader
# stand-in again): SETUP.EXE asks the system's SHELL32, loaded by its full
# system path, and the document opens in that program without a question.
viewer_dir="$WINEPREFIX/drive_c/Program Files/PDF Viewer"
viewer_log="$viewer_dir/Viewer.exe.log"
mkdir -p "$viewer_dir"
cp "$tools/reader.exe" "$viewer_dir/Viewer.exe"
rm -f "$viewer_log"
wine_pdf_program 'C:\Program Files\PDF Viewer\Viewer.exe' >"$WINEPREFIX/viewer.reg"
(cd / && wine_regedit "$WINEPREFIX/viewer.reg") || wine_die "regedit could not import $WINEPREFIX/viewer.reg"
printf '[Install]\r\nAppPath=Reader\\Setup.exe\r\nVersion=5\r\nLanguage=1\r\nAnyViewer=1\r\n' >"$disc/SETUP.ini"
clear_markers
timeout 90 "${wine_n[@]}" 'D:\SETUP.EXE' 2>>"$wine_err"
rc=$?
if [ "$rc" = 0 ] && wl_wait_lines "$viewer_log" 1 30 && grep -q 'D:\\SETUP.pdf' "$viewer_log"; then
  ok "AnyViewer: SETUP.EXE ended by itself and the document opened in the system's program for it"
else
  fault "AnyViewer: exit code $rc, the program for PDF documents logged: $(tr -d '\r' <"$viewer_log" 2>/dev/null)"
fi
no_planted_use "AnyViewer"

[ "$faults" -eq 0 ] || echo "Wine's messages while the programs ran: $wine_err"
echo "planted-dll: $faults fault(s)"
[ "$faults" -eq 0 ] || exit 1
exit 0
