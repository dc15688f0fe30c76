#!/usr/bin/env bash
# How scripts/wow64-root.sh makes its root when making fails: with a
# stand-in mmdebstrap and df on PATH, in a copy of the script whose
# build/ is a folder of its own, so nothing of the real root is touched.
#   - a failing mmdebstrap is tried twice, and the log's dpkg error is shown;
#   - a later call of the same test run (WOW64_ROOT_RUN) stops at once,
#     another run tries again;
#   - a second try that works makes the root;
#   - too little free space stops before mmdebstrap runs.
#
#   tests/wow64-root/making.sh
#
# Exit code: 0 every case passed, 1 a case failed.
set -uo pipefail
case ${1:-} in
  -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=$repo/build/wow64-root-making
rm -rf "$work"
mkdir -p "$work/repo/scripts" "$work/repo/wine" "$work/bin"
cp "$repo/scripts/wow64-root.sh" "$work/repo/scripts/"
cp "$repo/wine/wow64-probe.c" "$work/repo/wine/"

# mmdebstrap's stand-in: counts its calls, fails while FAILS_LEFT says so
# (with the lines a disk that filled up gives), else makes the folder.
cat >"$work/bin/mmdebstrap" <<'SH'
#!/bin/sh
n=$(($(cat "$MAKING/calls" 2>/dev/null || echo 0) + 1))
echo "$n" >"$MAKING/calls"
left=$(cat "$MAKING/fails-left" 2>/dev/null || echo 0)
if [ "$left" -gt 0 ]; then
  echo $((left - 1)) >"$MAKING/fails-left"
  echo "I: installing remaining packages inside the chroot..."
  echo "dpkg: error processing archive /var/cache/apt/archives/wine32.deb (--unpack):"
  echo " cannot copy extracted data for './usr/lib/wine/x.dll' to '/usr/lib/wine/x.dll.dpkg-new': failed to write (No space left on device)"
  echo "E: Sub-process env returned an error code (1)"
  exit 1
fi
eval "target=\${$(($# - 1))}"
mkdir -p "$target/usr"
SH
# df's stand-in: the free space FREE_KB says (the machine's own disk does
# not decide these cases).
cat >"$work/bin/df" <<'SH'
#!/bin/sh
echo "Filesystem 1024-blocks Used Available Capacity Mounted on"
echo "/dev/x 100000000 0 $FREE_KB 1% /"
SH
chmod +x "$work/bin/mmdebstrap" "$work/bin/df"

unset FREE_KB   # set only by the cases below
fails=0
check() {
  if [ "$2" = "$3" ]; then echo "ok   $1"; else
    echo "FAIL $1"; echo "    expected: $2"; echo "    actual:   $3"; fails=$((fails + 1))
  fi
}
contains() {
  if grep -qF -- "$2" <<<"$3"; then echo "ok   $1"; else
    echo "FAIL $1"; echo "    expected to hold: $2"; echo "    actual: $3"; fails=$((fails + 1))
  fi
}
# root RUN_ID: the copy's check, with the stand-ins first on PATH.
root() {
  FREE_KB=${FREE_KB:-104857600} WOW64_ROOT_RUN=$1 WOW64_ROOT_RETRY_WAIT=0 MAKING=$work PATH="$work/bin:$PATH" \
    "$work/repo/scripts/wow64-root.sh" check 2>&1
}
calls() { cat "$work/calls" 2>/dev/null || echo 0; }
built=$work/repo/build

echo 2 >"$work/fails-left"
out=$(root run-a); rc=$?
check "mmdebstrap failing twice: exit code 2" 2 "$rc"
check "mmdebstrap failing twice: tried twice" 2 "$(calls)"
contains "mmdebstrap failing twice: the log's reason is shown" "No space left on device" "$out"
contains "mmdebstrap failing twice: says so" "mmdebstrap failed twice" "$out"
check "mmdebstrap failing twice: no half-made root left" "no" "$([ -e "$built/wow64-root.new" ] || [ -e "$built/wow64-root" ] && echo yes || echo no)"

out=$(root run-a); rc=$?
check "the same run again: exit code 2" 2 "$rc"
check "the same run again: mmdebstrap not started" 2 "$(calls)"
contains "the same run again: names the earlier failure" "could not be made earlier in this run: mmdebstrap failed twice" "$out"

echo 1 >"$work/fails-left"
out=$(root run-b)
check "another run, one failure: tried twice more" 4 "$(calls)"
check "another run, one failure: the root is made" yes "$([ -s "$built/wow64-root/.wow64-root" ] && echo yes || echo no)"
check "another run, one failure: the failure mark is gone" no "$([ -e "$built/wow64-root.failed" ] && echo yes || echo no)"

rm -rf "$built/wow64-root"
out=$(FREE_KB=1048576 root run-c); rc=$?
check "1 GB free: exit code 2" 2 "$rc"
check "1 GB free: mmdebstrap not started" 4 "$(calls)"
contains "1 GB free: says how much is free and needed" "1024 MB free in $built, and the root needs about 6 GB" "$out"

rm -rf "$work"
echo "making: $fails fault(s)"
[ "$fails" = 0 ]
