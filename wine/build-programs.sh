#!/usr/bin/env bash
# Builds, with MinGW-w64, the Win32 programs that the publisher's kit and the
# end-to-end suite run under Wine beside the launcher.
#
#   wine/build-programs.sh OUTDIR
#
# The programs the launcher starts (the readers, planted.exe, installer.exe)
# and osver.exe are built with E2E_STANDIN_CC and E2E_STANDIN_WINDRES, for
# the launcher's platform: a 32-bit installer writes the 32-bit registry
# view, as the reader's real installer does. The tools that watch them (boxdrv, poke,
# winrec, shortpath) are built with E2E_CC and E2E_WINDRES. All default to x86_64.
#
# OUTDIR receives:
#   reader-45.exe reader-50.exe reader-60.exe   reader stand-ins with version
#                                               records 4.5, 5.0 and 6.0
#   reader-nover.exe                            the same without a version record
#   planted.exe                                 logs itself as "planted"
#   menu.exe                                    logs itself as "menu": the disc's
#                                               menu program on the sample disc
#   installer.exe                               installer stand-in (reads <name>.cfg)
#   boxdrv.exe                                  message-box driver
#   poke.exe                                    hands timer ticks to a window
#   winrec.exe                                  records an installer's windows
#   shortpath.exe                               prints a path's short form
#   osver.exe                                   prints the Windows version the
#                                               platform reports (for the
#                                               launcher's platform)
# Everything is linked statically, so no MinGW runtime DLL is needed under Wine.
# Rebuilds only what is older than its sources, and everything when the
# compilers are not those of the last build.
#
# Several suites and lanes share one OUTDIR, and may call this at the same
# moment: builders wait for each other (a lock in OUTDIR), and every program
# is built aside and then renamed into place, so that a suite copying from
# OUTDIR meanwhile gets a whole program, the old one or the new one.
set -euo pipefail
case ${1:-} in -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;; esac

here=$(cd "$(dirname "$0")" && pwd)
src="$here/programs"
# shellcheck source=wine.sh
. "$here/wine.sh"
out=${1:?usage: build-programs.sh OUTDIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)

CC=${E2E_CC:-x86_64-w64-mingw32-gcc}
WINDRES=${E2E_WINDRES:-x86_64-w64-mingw32-windres}
STANDIN_CC=${E2E_STANDIN_CC:-$CC}
STANDIN_WINDRES=${E2E_STANDIN_WINDRES:-$WINDRES}
CFLAGS=(-O2 -Wall -Wextra -Wno-unused-parameter -static -s)

exec 9>"$out/.lock"
flock 9
# Each program is built in here under its own name, then renamed into OUTDIR.
aside=$(mktemp -d "$out/.build.XXXXXX")
trap 'rm -rf "$aside"' EXIT

compilers="$CC $WINDRES $STANDIN_CC $STANDIN_WINDRES"
all=0
[ "$(cat "$out/.built" 2>/dev/null)" = "$compilers" ] || all=1
stale() { # stale TARGET SOURCES...: true when TARGET is missing or older than a source
  [ "$all" = 1 ] || wine_stale "$@" "$0"
}

build_console() { # build_console OUT SRC [extra...]
  local o=$1 s=$2; shift 2
  "$CC" "${CFLAGS[@]}" -municode -o "$o" "$s" "$@"
}

# The readers: no C runtime (see programs/reader.c), built by wine/wine.sh.
for v in 45:4.5 50:5.0 60:6.0 nover:-; do
  stale "$out/reader-${v%%:*}.exe" "${WINE_READER_SOURCES[@]}" &&
    wine_build_reader "$STANDIN_CC" "$STANDIN_WINDRES" "$aside/reader-${v%%:*}.exe" "${v#*:}"
done
for kind in planted menu; do
  stale "$out/$kind.exe" "${WINE_READER_SOURCES[@]}" &&
    wine_build_reader "$STANDIN_CC" "$STANDIN_WINDRES" "$aside/$kind.exe" - "$kind"
done
stale "$out/installer.exe" "$src/installer.c" "$src/runlog.h" &&
  "$STANDIN_CC" "${CFLAGS[@]}" -mwindows -o "$aside/installer.exe" "$src/installer.c"
stale "$out/boxdrv.exe" "$src/boxdrv.c" "$src/capture.h" "$src/escape.h" &&
  build_console "$aside/boxdrv.exe" "$src/boxdrv.c" -lgdi32 -luser32
winrec=("$src/winrec.c" "$src/winrec_press.c" "$src/winrec_docshot.c")
stale "$out/winrec.exe" "${winrec[@]}" "$src/winrec.h" "$src/presser.h" "$src/capture.h" "$src/escape.h" &&
  build_console "$aside/winrec.exe" "${winrec[@]}" -lgdi32 -luser32
# osver reads what the launcher reads: built for its platform.
stale "$out/osver.exe" "$src/osver.c" &&
  "$STANDIN_CC" "${CFLAGS[@]}" -o "$aside/osver.exe" "$src/osver.c"
# poke and shortpath use a narrow main (shortpath reads the wide command line).
stale "$out/poke.exe" "$src/poke.c" "$src/runlog.h" &&
  "$CC" "${CFLAGS[@]}" -o "$aside/poke.exe" "$src/poke.c"
stale "$out/shortpath.exe" "$src/shortpath.c" &&
  "$CC" "${CFLAGS[@]}" -o "$aside/shortpath.exe" "$src/shortpath.c" -lshell32

for f in "$aside"/*.exe; do
  [ -e "$f" ] || continue
  mv -f "$f" "$out/" || { echo "build-programs.sh: cannot put ${f##*/} into $out" >&2; exit 1; }
done
printf '%s\n' "$compilers" >"$aside/.built" && mv -f "$aside/.built" "$out/.built"
echo "e2e tools in $out"
