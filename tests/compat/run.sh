#!/usr/bin/env bash
# The checks on the shipped file, and the proof that they catch faults:
#   check-pe.sh         Windows 95 can load it (header, import table), and
#                       it runs from the swap file off a disc or a share
#   check-resources.sh  manifest, version record, icon, size budget
#   self-test.sh        both checks fail on programs with one fault each
# Separate: the Wine test of a planted VERSION.DLL, planted-dll.sh, and the
# two builds in different folders that must give the same bytes, reproducible.sh.
#
#   tests/compat/run.sh [EXE]     (default dist/win32/SETUP.EXE)
#
# A new check of the file gets its faulty program in self-test.sh, which
# keeps its programs in build/compat-self-test (rebuilt when a source or
# the script is newer).
set -uo pipefail
case ${1:-} in
  -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:-$here/../../dist/win32/SETUP.EXE}
rc=0
"$here/check-pe.sh" --forbid VERSION --swaprun "$exe" || rc=1

# The swap-file check fails on copies with one fault each: a bit cleared
# (the checksum made right again, so that the bit alone is at fault), and
# the checksum wrong.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# variant OUT CLEAR BREAK: a copy of the file with the Characteristics bits
# CLEAR cleared, its checksum recomputed, then BREAK added to it.
variant() {
  python3 - "$exe" "$@" <<'PY'
import struct, sys
src, out, clear, bump = sys.argv[1], sys.argv[2], int(sys.argv[3], 0), int(sys.argv[4])
d = bytearray(open(src, "rb").read())
pe = struct.unpack_from("<I", d, 0x3C)[0]
struct.pack_into("<H", d, pe + 22, struct.unpack_from("<H", d, pe + 22)[0] & ~clear)
at = pe + 24 + 64
d[at:at + 4] = bytes(4)
w = d + (b"\0" if len(d) % 2 else b"")
total = sum(struct.unpack("<%dH" % (len(w) // 2), bytes(w)))
while total >> 16:
    total = (total & 0xFFFF) + (total >> 16)
struct.pack_into("<I", d, at, (total + len(d) + bump) & 0xFFFFFFFF)
open(out, "wb").write(d)
PY
}
# expect_swap_fault WHAT PATTERN CLEAR BREAK
expect_swap_fault() {
  local out frc=0
  variant "$tmp/v.exe" "$3" "$4" || { echo "FAIL $1: the copy cannot be made"; rc=1; return; }
  out=$("$here/check-pe.sh" --forbid VERSION --swaprun "$tmp/v.exe" 2>&1) || frc=$?
  if [ "$frc" -eq 1 ] && grep -qE -- "$2" <<<"$out" && [ "$(grep -c 'fault(s)$' <<<"$out")" = 1 ] &&
     grep -q ': 1 fault(s)$' <<<"$out"; then
    echo "ok   $1: $(grep -E -m1 -- "$2" <<<"$out" | sed 's/^[^:]*: //')"
  else
    echo "FAIL $1: check-pe.sh --swaprun exited $frc, expected 1 with /$2/ alone"
    sed 's/^/    /' <<<"$out"
    rc=1
  fi
}
expect_swap_fault "removable-media bit clear" "IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP" 0x0400 0
expect_swap_fault "network bit clear" "IMAGE_FILE_NET_RUN_FROM_SWAP" 0x0800 0
expect_swap_fault "checksum one off" "header checksum is" 0 1
"$here/check-resources.sh" "$exe" || rc=1
"$here/self-test.sh" "$exe" || rc=1
exit $rc
