#!/usr/bin/env bash
# Proves that check-pe.sh and check-resources.sh catch what they are there to
# catch: it builds small programs with one fault each (and patched copies of
# SETUP.EXE), expects the checks to fail on each with the right complaint,
# and expects them to pass a clean control program and SETUP.EXE as built.
#
#   tests/compat/self-test.sh [SETUP.EXE]     (default dist/win32/SETUP.EXE)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
check="$here/check-pe.sh"
check_res="$here/check-resources.sh"
setup=${1:-$root/dist/win32/SETUP.EXE}
CC=${CC_I686:-i686-w64-mingw32-gcc}
CC64=${CC_X86_64:-x86_64-w64-mingw32-gcc}
DLLTOOL=${DLLTOOL_I686:-i686-w64-mingw32-dlltool}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The small programs are kept between runs, rebuilt when this script (which
# holds their code and flags) is newer.
kept=$root/build/compat-self-test
mkdir -p "$kept"

failures=0
passes=0

# expect_fail WHAT PATTERN [check options...] EXE  (CHECK= picks the script)
expect_fail() {
  local what=$1 pattern=$2 out rc=0
  shift 2
  out=$("${CHECK:-$check}" "$@" 2>&1) || rc=$?
  if [ "$rc" -ne 1 ]; then
    echo "FAIL $what: check exited $rc, expected 1"
    sed 's/^/    /' <<<"$out"
    failures=$((failures + 1))
  elif ! grep -qE -- "$pattern" <<<"$out"; then
    echo "FAIL $what: failed, but not with /$pattern/"
    sed 's/^/    /' <<<"$out"
    failures=$((failures + 1))
  else
    echo "ok   $what: $(grep -E -m1 -- "$pattern" <<<"$out" | sed 's/^[^:]*: //')"
    passes=$((passes + 1))
  fi
}

expect_pass() {
  local what=$1 out rc=0
  shift
  out=$("${CHECK:-$check}" "$@" 2>&1) || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "FAIL $what: check exited $rc, expected 0"
    sed 's/^/    /' <<<"$out"
    failures=$((failures + 1))
  else
    echo "ok   $what: passes"
    passes=$((passes + 1))
  fi
}

# A small CRT-free GUI program. Its body is the first argument; the rest are
# compiler and linker arguments.
build() { # build OUT BODY [args...]
  local out=$1 body=$2
  shift 2
  [ "$out" -nt "${BASH_SOURCE[0]}" ] && return 0
  cat >"$tmp/src.c" <<EOF
#include <windows.h>
#include <shellapi.h>
void start(void)
{
$body
    ExitProcess(0);
}
EOF
  "$CC" -Os -nostdlib -e _start -o "$out" "$tmp/src.c" "$@"
}
GUI4=(-Wl,--subsystem,windows:4.0 -Wl,--major-os-version,4 -Wl,--minor-os-version,0)
LIBS=(-lkernel32 -luser32 -ladvapi32)

body_ok='    MessageBoxA(NULL, "x", "y", MB_OK);
    if (GetVersion() == 0) RegCloseKey(HKEY_LOCAL_MACHINE);'

# --- controls ---------------------------------------------------------------
build "$kept/good.exe" "$body_ok" "${GUI4[@]}" "${LIBS[@]}"
expect_pass "clean control program" "$kept/good.exe"
build "$kept/ver.exe" "$body_ok
    GetFileVersionInfoSizeA(\"x\", NULL);" "${GUI4[@]}" "${LIBS[@]}" -lversion
expect_pass "program importing VERSION" "$kept/ver.exe"
[ -f "$setup" ] && expect_pass "SETUP.EXE as built" --forbid VERSION "$setup"

# --- imports ----------------------------------------------------------------
build "$kept/diskfree.exe" "$body_ok
    GetDiskFreeSpaceExA(\"C:\\\\\", NULL, NULL, NULL);" "${GUI4[@]}" "${LIBS[@]}"
expect_fail "imports GetDiskFreeSpaceExA" 'imports GetDiskFreeSpaceExA' "$kept/diskfree.exe"

build "$kept/later.exe" "$body_ok
    if (IsDebuggerPresent()) DebugBreak();" "${GUI4[@]}" "${LIBS[@]}"
expect_fail "imports a Windows 98 function" 'KERNEL32 IsDebuggerPresent, which Windows 95 does not export' "$kept/later.exe"

build "$kept/wide.exe" "$body_ok
    MessageBoxW(NULL, L\"x\", L\"y\", MB_OK);" "${GUI4[@]}" "${LIBS[@]}"
expect_fail "imports a wide-character function" 'USER32 MessageBoxW' "$kept/wide.exe"

build "$kept/shell.exe" "$body_ok
    ShellExecuteA(NULL, NULL, \"x\", NULL, NULL, SW_SHOW);" "${GUI4[@]}" "${LIBS[@]}" -lshell32
expect_fail "imports from SHELL32" 'imports from SHELL32' "$kept/shell.exe"

expect_fail "imports VERSION where it is forbidden" 'imports from VERSION, which it must load itself' \
  --forbid VERSION "$kept/ver.exe"

printf 'LIBRARY USER32.dll\nEXPORTS\nMessageBoxA@16 @2000 NONAME\n' >"$tmp/ord.def"
"$DLLTOOL" -d "$tmp/ord.def" -l "$tmp/libord.a" -k
build "$kept/ordinal.exe" '    MessageBoxA(NULL, "x", "y", MB_OK);' "${GUI4[@]}" "$tmp/libord.a" -lkernel32
expect_fail "imports by ordinal" 'by number' "$kept/ordinal.exe"

build "$kept/shellbyname.exe" "$body_ok
    GetProcAddress(LoadLibraryA(\"SHELL32.DLL\"), \"ShellExecuteA\");" "${GUI4[@]}" "${LIBS[@]}"
expect_pass "program loading SHELL32 at run time" "$kept/shellbyname.exe"

build "$kept/byname.exe" "$body_ok
    GetProcAddress(LoadLibraryA(\"OLE32.DLL\"), \"CoInitialize\");" "${GUI4[@]}" "${LIBS[@]}"
expect_fail "loads another library by name" 'names the library OLE32.DLL' "$kept/byname.exe"

# --- code -------------------------------------------------------------------
# A choice between two values compiled for the Pentium Pro becomes cmov.
build "$kept/cmov.exe" "    int n = (int)GetVersion();
    MessageBoxA(NULL, n > 5 ? \"a\" : \"b\", \"y\", MB_OK);" -march=pentiumpro "${GUI4[@]}" "${LIBS[@]}"
expect_fail "code for a Pentium Pro" 'instructions a 386 lacks: cmov' "$kept/cmov.exe"
build "$kept/i386.exe" "    int n = (int)GetVersion();
    MessageBoxA(NULL, n > 5 ? \"a\" : \"b\", \"y\", MB_OK);" -march=i386 "${GUI4[@]}" "${LIBS[@]}"
expect_pass "the same code for a 386" "$kept/i386.exe"

# --- headers ----------------------------------------------------------------
build "$kept/ss5.exe" "$body_ok" -Wl,--subsystem,windows:5.0 "${LIBS[@]}"
expect_fail "subsystem version 5.0" 'subsystem version is 5.0' "$kept/ss5.exe"

build "$kept/console.exe" "$body_ok" -Wl,--subsystem,console:4.0 "${LIBS[@]}"
expect_fail "console subsystem" 'subsystem is 3, not Windows GUI' "$kept/console.exe"

build "$kept/lib.dll" "$body_ok" -shared "${GUI4[@]}" "${LIBS[@]}"
expect_fail "a DLL" 'is a DLL' "$kept/lib.dll"

cat >"$tmp/src64.c" <<'EOF'
#include <windows.h>
void start(void) { MessageBoxA(NULL, "x", "y", MB_OK); ExitProcess(0); }
EOF
[ "$kept/x64.exe" -nt "${BASH_SOURCE[0]}" ] ||
  "$CC64" -Os -nostdlib -e start -o "$kept/x64.exe" "$tmp/src64.c" "${GUI4[@]}" -lkernel32 -luser32
expect_fail "x86_64 program" 'not i386' "$kept/x64.exe"

# --- patched copies of SETUP.EXE ----------------------------------------------
# patch FILE OFFSET BYTES...: overwrite bytes in place
patch() {
  local f=$1 off=$2 b
  shift 2
  for b in "$@"; do
    printf "\\x$b" | dd of="$f" bs=1 seek="$off" conv=notrunc status=none
    off=$((off + 1))
  done
}
if [ -f "$setup" ]; then
  pe=$(od -An -tu4 -j 60 -N4 "$setup" | tr -d ' ')

  cp "$setup" "$tmp/p-ss.exe"; patch "$tmp/p-ss.exe" $((pe + 24 + 48)) 05 00 00 00
  expect_fail "SETUP.EXE with subsystem version 5.0" 'subsystem version is 5.0' "$tmp/p-ss.exe"

  cp "$setup" "$tmp/p-ss41.exe"; patch "$tmp/p-ss41.exe" $((pe + 24 + 50)) 0a 00
  expect_fail "SETUP.EXE with subsystem version 4.10" 'subsystem version is 4.10' "$tmp/p-ss41.exe"

  cp "$setup" "$tmp/p-con.exe"; patch "$tmp/p-con.exe" $((pe + 24 + 68)) 03 00
  expect_fail "SETUP.EXE with console subsystem" 'subsystem is 3' "$tmp/p-con.exe"

  cp "$setup" "$tmp/p-mach.exe"; patch "$tmp/p-mach.exe" $((pe + 4)) 64 86
  expect_fail "SETUP.EXE marked for x86_64" 'not i386' "$tmp/p-mach.exe"

  cp "$setup" "$tmp/p-32.exe"
  ch=$(od -An -tu2 -j $((pe + 22)) -N2 "$setup" | tr -d ' ')
  ch=$((ch & ~0x0100))
  patch "$tmp/p-32.exe" $((pe + 22)) "$(printf %02x $((ch & 255)))" "$(printf %02x $((ch >> 8)))"
  expect_fail "SETUP.EXE without the 32-bit mark" 'not marked as a 32-bit' "$tmp/p-32.exe"

  # Data directory 13 (delay-load imports) of a PE32 optional header is at 96 + 13 * 8.
  cp "$setup" "$tmp/p-delay.exe"; patch "$tmp/p-delay.exe" $((pe + 24 + 96 + 13 * 8)) 00 70 00 00 40 00 00 00
  expect_fail "SETUP.EXE with a delay-load directory" 'delay-load import directory' "$tmp/p-delay.exe"

  # Rename an imported function of KERNEL32 to one of the same length that
  # Windows 95 lacks (GetVersionExA -> GetVersionExW).
  cp "$setup" "$tmp/p-name.exe"
  off=$(grep -obaF 'GetVersionExA' "$setup" | head -1 | cut -d: -f1)
  if [ -n "$off" ]; then
    patch "$tmp/p-name.exe" $((off + 12)) 57
    expect_fail "SETUP.EXE importing GetVersionExW" 'KERNEL32 GetVersionExW, which Windows 95 does not export' "$tmp/p-name.exe"
  else
    echo "FAIL SETUP.EXE no longer imports GetVersionExA: update this case"
    failures=$((failures + 1))
  fi

  # --- resources and size ---------------------------------------------------
  CHECK=$check_res expect_pass "SETUP.EXE's resources as built" "$setup"
  CHECK=$check_res expect_fail "a program without resources" 'no manifest' "$kept/good.exe"
  CHECK=$check_res expect_fail "a program without a version record" 'no version record' "$kept/good.exe"
  if [ -f "$root/res/setup.ico" ]; then
    CHECK=$check_res expect_fail "a program without the icon" 'setup.ico is not in the file' "$kept/good.exe"
  fi

  # A manifest that is not the one in res/ (as after a change the build
  # missed): one letter of the embedded copy altered.
  cp "$setup" "$tmp/p-manifest.exe"
  off=$(grep -obaF 'level="asInvoker"' "$setup" | head -1 | cut -d: -f1)
  if [ -n "$off" ]; then
    patch "$tmp/p-manifest.exe" $((off + 15)) 73
    CHECK=$check_res expect_fail "SETUP.EXE with an altered manifest" 'not res/setup.manifest' "$tmp/p-manifest.exe"
  else
    echo "FAIL SETUP.EXE carries no asInvoker manifest"
    failures=$((failures + 1))
  fi

  # The manifest without its dependency on the common controls: the boxes
  # would keep the look of Windows 2000 on every later Windows.
  sed 's|<dependency>.*</dependency>||' "$root/res/setup.manifest" >"$tmp/classic.manifest"
  SETUP_MANIFEST=$tmp/classic.manifest CHECK=$check_res expect_fail "a manifest without the common controls" \
    'does not depend on version 6 of the common controls' "$setup"

  # DPI awareness that Windows 10 1607 reads but does not know: without a
  # fallback its boxes are stretched as bitmaps; and none at all.
  sed 's|<dpiAwareness\([^>]*\)>[^<]*</dpiAwareness>|<dpiAwareness\1>PerMonitorV2</dpiAwareness>|' \
    "$root/res/setup.manifest" >"$tmp/v2only.manifest"
  SETUP_MANIFEST=$tmp/v2only.manifest CHECK=$check_res expect_fail "dpiAwareness PerMonitorV2 alone" \
    'has no PerMonitor after PerMonitorV2' "$setup"
  sed 's|<dpiAwareness[^>]*>[^<]*</dpiAwareness>||' "$root/res/setup.manifest" >"$tmp/nodpi.manifest"
  SETUP_MANIFEST=$tmp/nodpi.manifest CHECK=$check_res expect_fail "no dpiAwareness" \
    'dpiAwareness \(none\) does not start with PerMonitorV2' "$setup"

  # Over the size budget: the same file with data appended up to the
  # budget + 1.
  limit=$(sed -n 's/^limit=\([0-9]*\)$/\1/p' "$check_res")
  cp "$setup" "$tmp/p-big.exe"
  pad=$((limit + 1 - $(stat -c %s "$setup")))
  [ "$pad" -gt 0 ] && head -c "$pad" /dev/zero >>"$tmp/p-big.exe"
  CHECK=$check_res expect_fail "SETUP.EXE one byte over the budget" "over the $limit-byte budget" "$tmp/p-big.exe"
else
  echo "FAIL $setup: not built"
  failures=$((failures + 1))
fi

echo "self-test: $passes ok, $failures failed"
[ "$failures" -eq 0 ]
