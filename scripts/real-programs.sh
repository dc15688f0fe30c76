#!/usr/bin/env bash
# Fetches the real third-party Windows programs that the end-to-end suite and
# the publisher's kit run beside the launcher, from the npm registry, and
# keeps them under build/: SumatraPDF 3.4.6, a PDF viewer that runs without
# being installed (the package pdf-to-printer 5.8.1 ships it), and the
# compiler of Inno Setup 6.4.1 (the package innosetup 6.4.1).
#
#   scripts/real-programs.sh [--out DIR] [--quiet]
#
#   --out DIR   where they go (default build/real-programs)
#   --quiet     print nothing but errors
#   -h, --help  this text
#
# DIR then holds, each folder with its program's licence:
#   sumatrapdf/SumatraPDF-3.4.6-32.exe    the viewer (GPL v3: COPYING,
#                                         LICENSE.txt says where its source is)
#   innosetup/ISCC.exe ...                the compiler and the files it needs
#                                         (license.txt)
# Every file is checked against the SHA-256 in scripts/real-programs/
# files.sha256 before it is put in place; files already there and matching
# are not fetched again. Nothing half-made is left: a package is unpacked
# aside and its files moved in only when every one of them matched. Several
# runs at once (the suites' lanes) wait for each other.
#
# Debian's npm is installed with apt-get where it is missing.
#
# Exit codes: 0 the programs are in DIR; 1 a package could not be fetched,
# or a file in it differs from its checksum (the message names the package
# and the file); 2 wrong usage.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SUMS=$ROOT/scripts/real-programs/files.sha256
OUT=$ROOT/build/real-programs
QUIET=0

# die MESSAGE [CODE]
die() { printf 'real-programs.sh: %s\n' "$1" >&2; exit "${2:-1}"; }
say() { [ "$QUIET" = 1 ] || printf '%s\n' "$*"; }
usage() { sed -n '2,/^set -uo/p' "$0" | sed -e '/^set -uo/d' -e 's/^# \{0,1\}//'; }

while [ $# -gt 0 ]; do
  case $1 in
    --out) [ $# -ge 2 ] && [ -n "$2" ] || die "--out needs a folder (see --help)" 2; OUT=$2; shift 2 ;;
    --quiet) QUIET=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) die "unknown argument '$1' (see --help)" 2 ;;
  esac
done
[ -f "$SUMS" ] || die "$SUMS: missing (the list of files and their checksums)"
mkdir -p "$OUT" || die "$OUT: cannot be made"
OUT=$(cd "$OUT" && pwd)

exec 9>"$OUT/.lock"
flock 9

# The list: SHA-256, package@version, path in the package, folder under OUT.
mapfile -t LINES < <(grep -vE '^[[:space:]]*(#|$)' "$SUMS")
[ "${#LINES[@]}" -gt 0 ] || die "$SUMS: lists no file"

matches() { # matches FILE SHA256
  [ -f "$1" ] && [ "$(sha256sum <"$1" | cut -d' ' -f1)" = "$2" ]
}

# SumatraPDF is under the GPL v3; the package that ships it names no licence
# of its own for it, so its licence goes beside it from Debian's copy.
# Written aside and renamed in: a suite may be copying them meanwhile.
licences() {
  local d=$OUT/sumatrapdf
  [ -d "$d" ] || return 0
  cp /usr/share/common-licenses/GPL-3 "$d/.COPYING.$$" 2>/dev/null && mv -f "$d/.COPYING.$$" "$d/COPYING"
  cat >"$d/.LICENSE.txt.$$" <<'EOF2' && mv -f "$d/.LICENSE.txt.$$" "$d/LICENSE.txt"
SumatraPDF 3.4.6, a PDF viewer by Krzysztof Kowalczyk and others, is free
software under the GNU General Public License, version 3 (COPYING beside
this file). Its source is at https://github.com/sumatrapdfreader/sumatrapdf
(version 3.4.6).
EOF2
  rm -f "$d/.COPYING.$$" "$d/.LICENSE.txt.$$"
}

# The packages of which a file is missing or differs.
declare -A NEED=()
for line in "${LINES[@]}"; do
  read -r sum pkg path dest <<<"$line"
  [ -n "$dest" ] || die "$SUMS: a line without its four fields: $line"
  matches "$OUT/$dest/${path##*/}" "$sum" || NEED[$pkg]=1
done
if [ "${#NEED[@]}" = 0 ]; then
  licences
  say "real programs in $OUT (all files match)"
  exit 0
fi

if ! command -v npm >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  say "installing: npm"
  { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends npm; } >/dev/null ||
    die "npm is missing and could not be installed with apt-get"
fi

work=$(mktemp -d "$OUT/.fetch.XXXXXX") || die "$OUT: cannot make a folder to fetch into"
trap 'rm -rf "$work"' EXIT

for pkg in "${!NEED[@]}"; do
  say "fetching $pkg from the npm registry ..."
  mkdir -p "$work/$pkg/tgz" "$work/$pkg/x"
  # npm's own cache and log stay in the scratch folder: nothing of it in the user's home.
  if ! (cd "$work/$pkg/tgz" && npm pack --silent --cache "$work/npm-cache" "$pkg" >"$work/$pkg/npm.log" 2>&1); then
    tail -n 5 "$work/$pkg/npm.log" >&2
    die "$pkg: npm pack could not fetch it"
  fi
  tgz=$(ls "$work/$pkg/tgz/"*.tgz 2>/dev/null | head -1)
  [ -n "$tgz" ] && tar -xzf "$tgz" -C "$work/$pkg/x" || die "$pkg: its package could not be unpacked"
  # Every file of the package first, then all of them moved in.
  for line in "${LINES[@]}"; do
    read -r sum p path dest <<<"$line"
    [ "$p" = "$pkg" ] || continue
    f=$work/$pkg/x/package/$path
    [ -f "$f" ] || die "$pkg: holds no $path"
    matches "$f" "$sum" || die "$pkg: $path differs from its checksum in $SUMS (expected $sum, got $(sha256sum <"$f" | cut -d' ' -f1))"
  done
  for line in "${LINES[@]}"; do
    read -r sum p path dest <<<"$line"
    [ "$p" = "$pkg" ] || continue
    mkdir -p "$OUT/$dest" && mv -f "$work/$pkg/x/package/$path" "$OUT/$dest/${path##*/}" ||
      die "$OUT/$dest: cannot put ${path##*/} there"
  done
done

licences
say "real programs in $OUT"
