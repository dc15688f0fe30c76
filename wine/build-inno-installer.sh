#!/usr/bin/env bash
# Builds a real Inno Setup installer of a free PDF viewer, for the tests and
# the publisher's kit: wine/inno/viewer-setup.iss compiled by Inno Setup
# 6.4.1's ISCC.exe (from scripts/real-programs.sh) under the Wine of the
# WoW64 root (scripts/wow64-root.sh), around SumatraPDF 3.4.6.
#
#   wine/build-inno-installer.sh OUTDIR        # puts OUTDIR/viewer-setup.exe
#   wine/build-inno-installer.sh --quiet OUTDIR
#
# The installer's wizard (window class TWizardForm, titled "Setup -
# SumatraPDF version 3.4.6") installs SumatraPDF.exe into Program Files
# (C:\Program Files (x86)\SumatraPDF on a 64-bit system), with its licence,
# and makes it the program for PDF documents: HKLM\Software\Classes\.pdf is
# "SumatraPDF.PDF", whose shell\open\command is
# "...\SumatraPDF.exe" "%1". Pressing Enter on each of its three pages
# (destination, ready, finished) installs it; /VERYSILENT installs it
# without a window.
#
# The installer is compiled once for each content of the script, this
# builder and the programs' checksum list, and kept in build/inno-installer/;
# later calls copy it from there. Several calls at once (the lanes of the
# suites) wait for each other; the installer is built aside and renamed into
# place, and so is OUTDIR/viewer-setup.exe: nothing half-made is left.
# Called inside the WoW64 root, it compiles there; outside, it enters the
# root for the compile only (which makes the root when none is cached).
#
# Exit codes: 0 OUTDIR/viewer-setup.exe is there; 1 the real programs could
# not be had, or the compile failed (its output is shown), or the root's
# Wine runs no 32-bit program; 2 wrong usage, OUTDIR cannot be written, or
# the WoW64 root or a Wine prefix could not be made.
set -uo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
ISS=$REPO/wine/inno/viewer-setup.iss
SUMS=$REPO/scripts/real-programs/files.sha256
PROGRAMS=$REPO/build/real-programs
CACHE=$REPO/build/inno-installer
NAME=viewer-setup.exe
QUIET=0
OUTDIR=""

die() { printf 'build-inno-installer.sh: %s\n' "$1" >&2; exit "${2:-1}"; }
say() { [ "$QUIET" = 1 ] || printf '%s\n' "$*"; }
usage() { sed -n '2,/^set -uo/p' "$0" | sed -e '/^set -uo/d' -e 's/^# \{0,1\}//'; }

# __compile DIR: inside the root, compile into DIR (the cache's scratch folder).
if [ "${1:-}" = __compile ]; then
  dir=${2:?}
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEPREFIX=$dir/pfx
  unset WINEARCH
  wine=/usr/lib/wine/wine64 server=/usr/lib/wine/wineserver64
  [ -x "$wine" ] || die "no $wine in the WoW64 root" 2
  mkdir -p "$WINEPREFIX"
  timeout 300 "$wine" wineboot --init >"$dir/wineboot.log" 2>&1
  timeout 120 "$server" -w
  [ -f "$WINEPREFIX/system.reg" ] || die "wineboot made no Wine prefix in $WINEPREFIX" 2
  winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
  timeout 600 "$wine" "$PROGRAMS/innosetup/ISCC.exe" /Qp "/DViewerDir=$(winpath "$PROGRAMS/sumatrapdf")" \
    "/O$(winpath "$dir/out")" "/F${NAME%.exe}" "$(winpath "$ISS")" >"$dir/iscc.log" 2>&1
  rc=$?
  timeout 60 "$server" -k >/dev/null 2>&1
  if [ "$rc" != 0 ] || [ ! -s "$dir/out/$NAME" ]; then
    tr -d '\r' <"$dir/iscc.log" >&2
    die "ISCC.exe could not compile $ISS (exit code $rc)" 1
  fi
  exit 0
fi

while [ $# -gt 0 ]; do
  case $1 in
    --quiet) QUIET=1; shift ;;
    -h|--help) usage; exit 0 ;;
    -*) die "unknown option '$1' (see --help)" 2 ;;
    *) [ -z "$OUTDIR" ] || die "one OUTDIR only: '$1' is one too many (see --help)" 2; OUTDIR=$1; shift ;;
  esac
done
[ -n "$OUTDIR" ] || die "no OUTDIR given (see --help)" 2
[ -f "$ISS" ] || die "$ISS: missing (the installer's script)" 1
mkdir -p "$OUTDIR" 2>/dev/null || die "$OUTDIR: cannot be made" 2
OUTDIR=$(cd "$OUTDIR" && pwd)

"$REPO/scripts/real-programs.sh" --quiet || die "the real programs could not be had (scripts/real-programs.sh)" 1

key=$(cat "$ISS" "$0" "$SUMS" | sha256sum | cut -c1-16)
mkdir -p "$CACHE" || die "$CACHE: cannot be made" 2
# Whatever is made aside goes, however this ends.
scratch="" part=""
trap 'rm -rf "$scratch" "$part"' EXIT
trap 'exit 130' INT TERM
exec 9>"$CACHE/.lock"
flock 9
if [ ! -s "$CACHE/$key/$NAME" ]; then
  say "compiling $ISS with Inno Setup's ISCC.exe ..."
  scratch=$(mktemp -d "$CACHE/.build.XXXXXX") || die "$CACHE: no scratch folder" 2
  if [ -n "${WOW64_ROOT_INSIDE:-}" ]; then
    bash "$0" __compile "$scratch"
  else
    "$REPO/scripts/wow64-root.sh" run bash "$0" __compile "$scratch"
  fi || exit $?
  mkdir -p "$scratch/done" && mv "$scratch/out/$NAME" "$scratch/done/$NAME" &&
    rm -rf "${CACHE:?}/$key" && mv "$scratch/done" "$CACHE/$key" || die "$CACHE/$key: cannot put the installer there" 2
  # Installers of older scripts go.
  find "$CACHE" -mindepth 1 -maxdepth 1 -type d ! -name "$key" ! -name '.build.*' -exec rm -rf {} +
fi
part=$(mktemp "$OUTDIR/.$NAME.XXXXXX") && cp -f "$CACHE/$key/$NAME" "$part" && chmod 0755 "$part" && mv -f "$part" "$OUTDIR/$NAME" ||
  die "$OUTDIR: cannot put $NAME there" 2
say "$OUTDIR/$NAME"
