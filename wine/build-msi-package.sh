#!/usr/bin/env bash
# Builds real Windows Installer packages and silent bootstrappers of them,
# for the tests and the publisher's kit: the .wxs files of wine/msi compiled
# by wixl 0.106 (Debian 13's msitools, in the WoW64 root of
# scripts/wow64-root.sh) with its WixUI_Minimal wizard, and
# wine/msi/bootstrap.nsi compiled by makensis (Debian's nsis, on this
# machine: scripts/install-deps.sh).
#
#   wine/build-msi-package.sh OUTDIR
#   wine/build-msi-package.sh --quiet OUTDIR
#
# OUTDIR receives:
#   LumenReader.msi     product "Lumen Reader 4" (ProductVersion 4.0.0):
#                       SumatraPDF 3.4.6 (scripts/real-programs.sh) installed
#                       as C:\Program Files (x86)\Lumen Reader 4\SumatraPDF.exe
#                       (Program Files on a 32-bit system) with its licence,
#                       and made the program for PDF documents:
#                       HKLM\Software\Classes\.pdf is "LumenReader.PDF",
#                       whose shell\open\command is "...\SumatraPDF.exe" "%1"
#   AcroReader.msi      product "Acro Reader 7" (7.0.0): an Acrobat Reader
#                       stand-in (wine/programs/reader.c, version record 7.0,
#                       32-bit) installed as ...\Acro Reader 7\Reader\
#                       AcroRd32.exe, with its entry "App Paths\AcroRd32.exe"
#                       under HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion
#   setup.exe           a silent NSIS bootstrapper: unpacks LumenReader.msi
#                       into %TEMP%\LumenReader4Setup, runs
#                       "<system folder>\msiexec.exe" /i on it and waits for
#                       msiexec (ExecWait); shows no window of its own
#   setup-nowait.exe    the same, but it starts msiexec and ends at once
#
# Each package's wizard is WixUI_Minimal: every dialog a top-level window of
# class MsiDialogCloseClass titled "<product> Setup"; the licence page (tick
# "I accept the terms in the License Agreement", then Install), the progress
# page, the last page (Finish). msiexec /i PACKAGE /qn installs without one.
#
# Everything is built once for each content of wine/msi, this builder, the
# reader stand-in's sources and the programs' checksum list, and kept in
# build/msi-package/; later calls copy it from there. Several calls at once
# (the lanes of the suites) wait for each other; the files are built aside
# and renamed into place, and so are those of OUTDIR: nothing half-made is
# left. Outside the WoW64 root it enters the root for wixl only; inside it
# (where there is no makensis) it only copies what is already built, so a
# suite that runs in the root builds them before it enters (tests/e2e/run.sh
# does).
#
# Exit codes: 0 the four files are in OUTDIR; 1 the real programs could not
# be had, a compile failed (its output is shown), or makensis or wixl is
# missing; 2 wrong usage, OUTDIR cannot be written, or the WoW64 root could
# not be made.
set -uo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
MSI_DIR=$REPO/wine/msi
SUMS=$REPO/scripts/real-programs/files.sha256
PROGRAMS=$REPO/build/real-programs
CACHE=$REPO/build/msi-package
NAMES=(LumenReader.msi AcroReader.msi setup.exe setup-nowait.exe)
QUIET=0
OUTDIR=""
# shellcheck source=wine.sh
. "$REPO/wine/wine.sh"

die() { printf 'build-msi-package.sh: %s\n' "$1" >&2; exit "${2:-1}"; }
say() { [ "$QUIET" = 1 ] || printf '%s\n' "$*"; }
usage() { sed -n '2,/^set -uo/p' "$0" | sed -e '/^set -uo/d' -e 's/^# \{0,1\}//'; }

# __wixl DIR NAME [-D VAR=VALUE...]: inside the root, wine/msi/NAME.wxs into
# DIR/NAME.msi (wixl finds License.rtf in wine/msi).
if [ "${1:-}" = __wixl ]; then
  dir=${2:?} name=${3:?}
  shift 3
  command -v wixl >/dev/null || die "no wixl in the WoW64 root (its package msitools)" 1
  cd "$MSI_DIR" || exit 2
  wixl -a x86 --ext ui "$@" -o "$dir/$name.msi" "$name.wxs" >"$dir/wixl-$name.log" 2>&1
  rc=$?
  if [ "$rc" != 0 ] || [ ! -s "$dir/$name.msi" ]; then
    cat "$dir/wixl-$name.log" >&2
    die "wixl could not compile $MSI_DIR/$name.wxs (exit code $rc)" 1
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
for f in LumenReader.wxs AcroReader.wxs License.rtf bootstrap.nsi; do
  [ -f "$MSI_DIR/$f" ] || die "$MSI_DIR/$f: missing" 1
done
mkdir -p "$OUTDIR" 2>/dev/null || die "$OUTDIR: cannot be made" 2
OUTDIR=$(cd "$OUTDIR" && pwd)

"$REPO/scripts/real-programs.sh" --quiet || die "the real programs could not be had (scripts/real-programs.sh)" 1

key=$(cat "$MSI_DIR"/* "$0" "$SUMS" "${WINE_READER_SOURCES[@]}" | sha256sum | cut -c1-16)
mkdir -p "$CACHE" || die "$CACHE: cannot be made" 2
# Whatever is made aside goes, however this ends.
scratch="" part=""
trap 'rm -rf "$scratch" "$part"' EXIT
trap 'exit 130' INT TERM
exec 9>"$CACHE/.lock"
flock 9
if [ ! -s "$CACHE/$key/setup-nowait.exe" ]; then
  command -v makensis >/dev/null ||
    die "no makensis (Debian's nsis) here$([ -n "${WOW64_ROOT_INSIDE:-}" ] && echo ' in the WoW64 root: run this builder outside it first' || echo ': run scripts/install-deps.sh')" 1
  scratch=$(mktemp -d "$CACHE/.build.XXXXXX") || die "$CACHE: no scratch folder" 2
  mingw=i686-w64-mingw32
  command -v $mingw-gcc >/dev/null || die "no $mingw-gcc (run scripts/install-deps.sh)" 1
  say "building the Acrobat Reader stand-in (version 7.0) ..."
  wine_build_reader $mingw-gcc $mingw-windres "$scratch/AcroRd32.exe" 7.0 || die "the reader stand-in could not be built" 1
  wixl_run() {
    if [ -n "${WOW64_ROOT_INSIDE:-}" ]; then bash "$0" __wixl "$@"; else "$REPO/scripts/wow64-root.sh" run bash "$0" __wixl "$@"; fi
  }
  say "compiling $MSI_DIR/LumenReader.wxs and AcroReader.wxs with wixl ..."
  wixl_run "$scratch" LumenReader -D "ViewerDir=$PROGRAMS/sumatrapdf" || exit $?
  wixl_run "$scratch" AcroReader -D "ReaderExe=$scratch/AcroRd32.exe" || exit $?
  say "compiling $MSI_DIR/bootstrap.nsi with makensis ..."
  for v in setup: setup-nowait:-DNOWAIT; do
    makensis -V2 -DPACKAGE="$scratch/LumenReader.msi" -DOUTFILE="$scratch/${v%%:*}.exe" ${v#*:} \
      "$MSI_DIR/bootstrap.nsi" >"$scratch/makensis.log" 2>&1 && [ -s "$scratch/${v%%:*}.exe" ] || {
      cat "$scratch/makensis.log" >&2
      die "makensis could not compile $MSI_DIR/bootstrap.nsi into ${v%%:*}.exe" 1
    }
  done
  mkdir -p "$scratch/done" && for n in "${NAMES[@]}"; do mv "$scratch/$n" "$scratch/done/$n" || exit 2; done &&
    rm -rf "${CACHE:?}/$key" && mv "$scratch/done" "$CACHE/$key" || die "$CACHE/$key: cannot put the packages there" 2
  # Packages of older sources go.
  find "$CACHE" -mindepth 1 -maxdepth 1 -type d ! -name "$key" ! -name '.build.*' -exec rm -rf {} +
fi
for n in "${NAMES[@]}"; do
  part=$(mktemp "$OUTDIR/.$n.XXXXXX") && cp -f "$CACHE/$key/$n" "$part" && chmod 0644 "$part" && mv -f "$part" "$OUTDIR/$n" ||
    die "$OUTDIR: cannot put $n there" 2
  part=""
  say "$OUTDIR/$n"
done
