#!/usr/bin/env bash
# Builds the stand-in programs of the end-to-end suite with MinGW-w64 (x86_64).
#
#   tests/e2e/build-tools.sh OUTDIR
#
# OUTDIR receives:
#   reader-45.exe reader-50.exe reader-60.exe   reader stand-ins with version
#                                               records 4.5, 5.0 and 6.0
#   reader-nover.exe                            the same without a version record
#   planted.exe                                 logs itself as "planted"
#   installer.exe                               installer stand-in (reads <name>.cfg)
#   boxdrv.exe                                  message-box driver
#   mbox.exe                                    shows one box (driver self-check)
#   poke.exe                                    posts timer ticks to a window
#   shortpath.exe                               prints a path's short form
# Everything is linked statically, so no MinGW runtime DLL is needed under Wine.
# Rebuilds only what is older than its sources.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src="$here/tools"
out=${1:?usage: build-tools.sh OUTDIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)

CC=${E2E_CC:-x86_64-w64-mingw32-gcc}
WINDRES=${E2E_WINDRES:-x86_64-w64-mingw32-windres}
CFLAGS=(-O2 -Wall -Wextra -Wno-unused-parameter -static -s)

stale() { # stale TARGET SOURCES...: true when TARGET is missing or older than a source
  local t=$1; shift
  [ -e "$t" ] || return 0
  local s
  for s in "$@" "$0"; do [ "$s" -nt "$t" ] && return 0; done
  return 1
}

build_gui() { # build_gui OUT SRC [extra objects/flags...]
  local o=$1 s=$2; shift 2
  "$CC" "${CFLAGS[@]}" -mwindows -o "$o" "$s" "$@"
}

build_console() { # build_console OUT SRC [extra...]
  local o=$1 s=$2; shift 2
  "$CC" "${CFLAGS[@]}" -municode -o "$o" "$s" "$@"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for v in 45:4:5 50:5:0 60:6:0; do
  IFS=: read -r tag major minor <<<"$v"
  target="$out/reader-$tag.exe"
  if stale "$target" "$src/reader.c" "$src/e2elog.h" "$src/reader-version.rc.in"; then
    sed -e "s/@MAJOR@/$major/g" -e "s/@MINOR@/$minor/g" "$src/reader-version.rc.in" >"$tmp/v$tag.rc"
    "$WINDRES" -O coff -o "$tmp/v$tag.o" "$tmp/v$tag.rc"
    build_gui "$target" "$src/reader.c" "$tmp/v$tag.o"
  fi
done

stale "$out/reader-nover.exe" "$src/reader.c" "$src/e2elog.h" &&
  build_gui "$out/reader-nover.exe" "$src/reader.c"
stale "$out/planted.exe" "$src/reader.c" "$src/e2elog.h" &&
  build_gui "$out/planted.exe" "$src/reader.c" '-DE2E_KIND="planted"'
stale "$out/installer.exe" "$src/installer.c" "$src/e2elog.h" &&
  build_gui "$out/installer.exe" "$src/installer.c"
stale "$out/mbox.exe" "$src/mbox.c" "$src/e2elog.h" &&
  "$CC" "${CFLAGS[@]}" -mwindows -municode -o "$out/mbox.exe" "$src/mbox.c" -lshell32
stale "$out/boxdrv.exe" "$src/boxdrv.c" &&
  build_console "$out/boxdrv.exe" "$src/boxdrv.c" -lgdi32 -luser32
# poke and shortpath use a narrow main.
stale "$out/poke.exe" "$src/poke.c" &&
  "$CC" "${CFLAGS[@]}" -o "$out/poke.exe" "$src/poke.c"
stale "$out/shortpath.exe" "$src/shortpath.c" &&
  "$CC" "${CFLAGS[@]}" -o "$out/shortpath.exe" "$src/shortpath.c"

touch "$out/.built"
echo "e2e tools in $out"
