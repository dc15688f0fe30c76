#!/usr/bin/env bash
# Checks that a program file is one the first release of Windows 95 loads and
# runs: a 32-bit i386 GUI program with subsystem version 4.0, whose import
# table names only KERNEL32, USER32, ADVAPI32 and VERSION, and only functions
# that those libraries of Windows 95 export (win95-exports.txt beside this
# script). GetDiskFreeSpaceExA, which Windows 95 OSR2 brought, must never be
# imported: the launcher tells the first release from later ones by its
# absence and looks it up at run time. A delay-load import directory, and the
# name of any other library in the file's text (a library loaded by name at
# run time) but SHELL32, which Windows 95 has and which the launcher loads
# itself only where it needs the shell, COMCTL32, loaded where the
# manifest is read, and the system libraries it loads by their full system
# path where Windows cannot be told to keep the program's folder out of the
# search (UXTHEME, USERENV, SETUPAPI, APPHELP, PROPSYS, DWMAPI, CRYPTBASE,
# OLEACC, CLBCATQ), are faults too. So is code that a 386, the oldest processor
# Windows 95 runs on, cannot execute (cmov, MMX, SSE and the like).
#
#   tests/compat/check-pe.sh [--forbid DLL]... [--exports FILE] [--swaprun] EXE
#
#   --forbid DLL    also fail when DLL is imported at all (SETUP.EXE is
#                   checked with --forbid VERSION: it loads VERSION.DLL
#                   from the system directory itself)
#   --exports FILE  the list of allowed imports (default: win95-exports.txt)
#   --swaprun       also fail unless the file is marked to run from the swap
#                   file when started from removable media and from the
#                   network (IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP 0x0400 and
#                   IMAGE_FILE_NET_RUN_FROM_SWAP 0x0800, the linker's
#                   /SWAPRUN:CD and /SWAPRUN:NET), and unless its header
#                   checksum is the one its bytes give: SETUP.EXE watches
#                   from the disc for up to 15 minutes, and a page read
#                   again from an ejected disc or a pulled stick crashes it
#
# Prints one line per fault and exits 1 when there is any, 0 when there is
# none, 2 when the file cannot be examined.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
exports="$here/win95-exports.txt"
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
forbid=()
swaprun=0
usage="usage: $0 [--forbid DLL]... [--exports FILE] [--swaprun] EXE"

while [ $# -gt 0 ]; do
  case $1 in
    --forbid) forbid+=("${2^^}"); shift 2 ;;
    --exports) exports=$2; shift 2 ;;
    --swaprun) swaprun=1; shift ;;
    -*) echo "$usage" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || { echo "$usage" >&2; exit 2; }
exe=$1
[ -f "$exe" ] || { echo "$exe: no such file" >&2; exit 2; }
[ -f "$exports" ] || { echo "$exports: no such file" >&2; exit 2; }

faults=0
fault() { echo "$exe: $*"; faults=$((faults + 1)); }

# --- headers, read from the file's own bytes --------------------------------
u16() { od -An -tu2 -j "$1" -N2 "$exe" | tr -d ' '; }
u32() { od -An -tu4 -j "$1" -N4 "$exe" | tr -d ' '; }

size=$(stat -c %s "$exe")
[ "$size" -ge 64 ] && [ "$(head -c2 "$exe")" = "MZ" ] || { echo "$exe: not an MZ program file" >&2; exit 2; }
pe=$(u32 60)
[ $((pe + 24)) -le "$size" ] && [ "$(od -An -c -j "$pe" -N4 "$exe" | tr -d ' ')" = 'PE\0\0' ] ||
  { echo "$exe: no PE header" >&2; exit 2; }
machine=$(u16 $((pe + 4)))
characteristics=$(u16 $((pe + 22)))
magic=$(u16 $((pe + 24)))
subsystem=$(u16 $((pe + 24 + 68)))
ss_major=$(u16 $((pe + 24 + 48)))
ss_minor=$(u16 $((pe + 24 + 50)))

[ "$machine" = 332 ] || fault "machine is $(printf '0x%04x' "$machine"), not i386 (0x014c)"
[ "$magic" = 267 ] || fault "optional header magic is $(printf '0x%04x' "$magic"), not PE32 (0x010b): not a 32-bit program"
[ $((characteristics & 0x0002)) -ne 0 ] || fault "not marked executable"
[ $((characteristics & 0x2000)) -eq 0 ] || fault "is a DLL, not a program"
[ $((characteristics & 0x0100)) -ne 0 ] || fault "not marked as a 32-bit machine program"
[ "$subsystem" = 2 ] || fault "subsystem is $subsystem, not Windows GUI (2)"
[ "$ss_major.$ss_minor" = 4.0 ] || fault "subsystem version is $ss_major.$ss_minor, not 4.0 (Windows 95 refuses anything newer)"
if [ "$swaprun" = 1 ]; then
  [ $((characteristics & 0x0400)) -ne 0 ] ||
    fault "not marked to run from the swap file on removable media (IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP, /SWAPRUN:CD): a page read again from an ejected disc crashes it"
  [ $((characteristics & 0x0800)) -ne 0 ] ||
    fault "not marked to run from the swap file on the network (IMAGE_FILE_NET_RUN_FROM_SWAP, /SWAPRUN:NET): a page read again from a lost share crashes it"
  # The checksum (optional header offset 64, PE32 and PE32+ alike): the
  # 16-bit words with their carries folded back, the field itself as 0,
  # plus the file's length.
  sums=$(python3 - "$exe" "$((pe + 24 + 64))" <<'PY'
import struct, sys
d = bytearray(open(sys.argv[1], "rb").read())
at = int(sys.argv[2])
stored = struct.unpack_from("<I", d, at)[0]
length = len(d)
d[at:at + 4] = b"\0\0\0\0"
if length % 2:
    d.append(0)
total = sum(struct.unpack("<%dH" % (len(d) // 2), bytes(d)))
while total >> 16:
    total = (total & 0xFFFF) + (total >> 16)
print("%08x %08x" % (stored, (total + length) & 0xFFFFFFFF))
PY
) || { echo "$exe: its checksum cannot be computed" >&2; exit 2; }
  read -r stored computed <<<"$sums"
  [ "$stored" = "$computed" ] || fault "header checksum is $stored, its bytes give $computed"
fi

# A PE32+ file has a different layout past this point; objdump of the i386
# tool chain does not read its tables. Stop after the header faults.
if [ "$machine" != 332 ] || [ "$magic" != 267 ]; then
  echo "$exe: $faults fault(s)"
  exit 1
fi

# --- import table, as objdump interprets it ---------------------------------
dump=$("$objdump" -p "$exe") || { echo "$exe: $objdump cannot read it" >&2; exit 2; }

# objdump's own reading must agree with the bytes above.
grep -q '^Subsystem[[:space:]]*00000002[[:space:]]*(Windows GUI)' <<<"$dump" ||
  fault "objdump does not see a Windows GUI subsystem"
grep -q '^MajorSubsystemVersion[[:space:]]*4$' <<<"$dump" && grep -q '^MinorSubsystemVersion[[:space:]]*0$' <<<"$dump" ||
  fault "objdump does not see subsystem version 4.0"

# Libraries loaded only when first called escape the import table: none.
delay=$(awk '/^Entry d / { print $3 $4 }' <<<"$dump")
[ -z "$delay" ] || [ "$delay" = 0000000000000000 ] || fault "has a delay-load import directory ($delay)"

# "LIBRARY Function" for every import; "LIBRARY #ordinal" for one by number.
imports=$(awk '
  /^[[:space:]]*DLL Name:/ { dll = toupper($3); sub(/\.DLL$/, "", dll); n++; print dll " -"; next }
  dll != "" && /^[[:space:]]*$/ { dll = ""; next }
  dll != "" && /^[[:space:]]*vma:/ { next }
  dll != "" && NF >= 3 {
    if ($3 == "<none>") print dll " #" $2; else print dll " " $3
  }
' <<<"$dump")

dlls=$(awk '$2 == "-" { print $1 }' <<<"$imports" | sort -u)
[ -n "$dlls" ] || fault "no import table could be read (nothing checked)"

for dll in $dlls; do
  case $dll in
    KERNEL32|USER32|ADVAPI32|VERSION) ;;
    *) fault "imports from $dll, which is none of KERNEL32, USER32, ADVAPI32, VERSION" ;;
  esac
  for f in "${forbid[@]+"${forbid[@]}"}"; do
    [ "$dll" = "${f%.DLL}" ] && fault "imports from $dll, which it must load itself"
  done
done

# A library loaded at run time by name leaves its name in the file: it too
# must be one of the four, SHELL32, COMCTL32, which the launcher loads
# only where the manifest's activation context names the system's copy
# (Windows XP on), or one of the system libraries it loads ahead by full
# path (tests/compat/planted-dll.sh shows none comes from its folder).
preloads="UXTHEME|USERENV|SETUPAPI|APPHELP|PROPSYS|DWMAPI|CRYPTBASE|OLEACC|CLBCATQ"
for name in $(strings -a "$exe" | grep -oiE '[A-Za-z0-9_]+\.dll' | tr a-z A-Z | sort -u); do
  case ${name%.DLL} in
    KERNEL32|USER32|ADVAPI32|VERSION|SHELL32|COMCTL32) ;;
    *) [[ ${name%.DLL} =~ ^($preloads)$ ]] ||
         fault "names the library $name, which is none of KERNEL32, USER32, ADVAPI32, VERSION, SHELL32, COMCTL32, ${preloads//|/, }" ;;
  esac
done

allowed=$(grep -v '^[[:space:]]*\(#\|$\)' "$exports" | awk '{ print toupper($1) " " $2 }' | sort -u)
count=0
while read -r dll fn; do
  [ "$fn" = "-" ] && continue
  count=$((count + 1))
  case $fn in
    '#'*) fault "imports $dll ordinal ${fn#\#} by number (ordinals differ between Windows releases)"; continue ;;
  esac
  if [ "$fn" = GetDiskFreeSpaceExA ]; then
    fault "imports GetDiskFreeSpaceExA, which the first Windows 95 release lacks (look it up at run time)"
    continue
  fi
  grep -qxF "$dll $fn" <<<"$allowed" || fault "imports $dll $fn, which Windows 95 does not export"
done <<<"$imports"
[ "$count" -gt 0 ] || fault "no imported function could be read (nothing checked)"

# --- code: what a 386 executes ----------------------------------------------
# The Pentium Pro's cmov/fcmov/fcomi, the Pentium's rdtsc and cmpxchg8b, the
# 486's bswap/cmpxchg/xadd/cpuid, and any MMX or SSE register stop an older
# processor with an invalid opcode.
late=$("$objdump" -d --no-show-raw-insn "$exe" | awk -F'\t' 'NF >= 2 { print $2 }' |
  grep -E '^(cmov|fcmov|fu?comip?|rdtsc|cpuid|bswap|cmpxchg|xadd|[a-z0-9]+ .*%x?mm[0-9])' |
  awk '{ print $1 }' | sort | uniq -c | awk '{ printf "%s%s (%d)", sep, $2, $1; sep = ", " }') || true
[ -z "$late" ] || fault "has instructions a 386 lacks: $late"

if [ "$faults" -gt 0 ]; then
  echo "$exe: $faults fault(s)"
  exit 1
fi
echo "$exe: ok (i386, PE32, Windows GUI 4.0, $count imports from $(echo $dlls | tr ' ' ,))"
