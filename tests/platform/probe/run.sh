#!/usr/bin/env bash
# Checks the tables of tests/platform/probe/cases.h, which the host stand-in
# of Win32 follows, against the real calls under Wine: builds probe.exe
# (MinGW-w64, x86_64) and runs it in a Wine prefix of its own, once in each
# of the ANSI code pages 1252, 932, 936 and 949.
#
#   tests/platform/probe/run.sh [--fresh]
#
#   --fresh   make the cached prefix (build/probe-prefix) anew
#
# Prints the probe's line for every case that disagrees and one line per
# code page. Exit codes: 0 every answer agrees with the tables, 1 Wine
# answered otherwise (the stand-in and its tables must follow), 2 the check
# could not run (no compiler, no Wine, no prefix).
set -uo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../../.." && pwd)
# shellcheck source=../../lib/wine.sh
. "$ROOT/wine/wine.sh"
WINE=${PROBE_WINE:-/usr/lib/wine/wine64}
# shellcheck disable=SC2034 # called by wine/wine.sh
WINESERVER=${PROBE_WINESERVER:-/usr/lib/wine/wineserver64}
CC=${PROBE_CC:-x86_64-w64-mingw32-gcc}
WINDRES=${PROBE_WINDRES:-x86_64-w64-mingw32-windres}
OUT=$ROOT/build/probe
PREFIX=$ROOT/build/probe-prefix

FRESH=0
while [ $# -gt 0 ]; do
  case $1 in
    --fresh) FRESH=1; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) wine_die "unknown argument $1 (see --help)" ;;
  esac
done

command -v "$CC" >/dev/null || wine_die "no $CC (run scripts/install-deps.sh)"
[ -x "$WINE" ] || wine_die "no $WINE (run scripts/install-deps.sh)"
wine_env clear-locale

mkdir -p "$OUT"
if wine_stale "$OUT/probe.exe" "$HERE/probe.c" "$HERE/probe.rc" "$HERE/cases.h"; then
  "$WINDRES" -I "$HERE" -O coff -o "$OUT/probe-res.o" "$HERE/probe.rc" ||
    wine_die "$HERE/probe.rc does not compile"
  "$CC" -O2 -Wall -Wextra -static -s -I "$HERE" -o "$OUT/probe.exe" "$HERE/probe.c" "$OUT/probe-res.o" ||
    wine_die "$HERE/probe.c does not compile"
fi

# One prefix, kept while the Wine version is the same.
export WINEPREFIX=$PREFIX
version=$("$WINE" --version 2>/dev/null)
if [ "$FRESH" = 1 ] || [ "$(cat "$PREFIX/.stamp" 2>/dev/null)" != "$version" ]; then
  wine_say "preparing the Wine prefix $PREFIX ..."
  rm -rf "$PREFIX"
  mkdir -p "$PREFIX"
  wine_boot_prefix "$PREFIX" 180 en_US.UTF-8 || wine_die "wineboot did not create a prefix in $PREFIX"
  printf '%s' "$version" >"$PREFIX/.stamp"
fi

rc=0
for lang in en_US ja_JP zh_CN ko_KR; do
  # A fresh, empty C:\PROBE for every run: the files of the cases go there.
  rm -rf "$PREFIX/drive_c/PROBE"
  mkdir -p "$PREFIX/drive_c/PROBE"
  log=$OUT/probe-$lang.log
  LANG=$lang.UTF-8 timeout 120 "$WINE" "$OUT/probe.exe" 'C:\PROBE' >"$log" 2>&1
  status=$?
  tr -d '\r' <"$log" | grep '^FAIL'
  case $status in
    0) wine_say "$lang ($(tr -d '\r' <"$log" | grep -m1 '^ANSI code page')): Wine agrees with cases.h" ;;
    1) wine_say "$lang: Wine disagrees with cases.h (whole output: $log)"; rc=1 ;;
    *) wine_say "$lang: the probe did not run (exit code $status, output: $log)"; [ "$rc" = 1 ] || rc=2 ;;
  esac
done
wine_kill_server "$PREFIX" 30 wait
exit $rc
