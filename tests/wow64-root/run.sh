#!/usr/bin/env bash
# The root of scripts/wow64-root.sh on both of its roads for 32-bit code:
# native, and through qemu-i386 (forced with WOW64_CPU32=qemu-i386 where
# this machine runs 32-bit code itself). On each road, three 32-bit Windows
# programs must start and end as they should: the WoW64 probe, the same
# probe linked without relocations (image base 0x400000), and a silent
# NSIS installer, which has no relocations either and must write its file.
# On the qemu-i386 road, the probe without relocations must still fail when
# binfmt_misc hands Wine's loader straight to qemu-i386 (status c0000018):
# the fault the root works around, so the cases above do show it.
# First, tests/wow64-root/making.sh: how the root is made when making fails.
#
#   tests/wow64-root/run.sh [ROAD...]     ROAD: native, qemu-i386 (default both)
#
# Needs MinGW-w64 and makensis (scripts/install-deps.sh); runs as root, as
# scripts/wow64-root.sh does. A road this machine cannot take (native where
# it runs no 32-bit code) is skipped, and says so.
# Exit code: 0 every case passed, 1 a case failed, 2 could not run.
set -uo pipefail
case ${1:-} in
  -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=$repo/build/wow64-root-test

# ------------------------------------------------------------ inside --

# __inside ROAD: the cases, inside the root; one "ok"/"FAIL" line each.
if [ "${1:-}" = __inside ]; then
  road=$2
  if [ "$WOW64_CPU32" != "$road" ]; then
    echo "skip: the $road road is not open here (32-bit code runs through $WOW64_CPU32)"
    exit 0
  fi
  export WINEDEBUG=-all WINEPREFIX=/tmp/wow64-root-test WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  wine=/usr/lib/wine/wine64
  winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
  rc=0
  # case NAME EXPECTED PROGRAM [ARG...]: PROGRAM under wine64 ends with EXPECTED.
  case_exit() {
    local name=$1 want=$2 got err t0=$SECONDS
    shift 2
    err=$(timeout 300 "$wine" "$@" 2>&1 >/dev/null)
    got=$?
    if [ "$got" = "$want" ]; then
      echo "ok: $name ($WOW64_CPU32, $((SECONDS - t0)) s)"
    else
      echo "FAIL: $name ($WOW64_CPU32): ended with $got, not $want${err:+; Wine said: $(grep -m1 . <<<"$err")}"
      rc=1
    fi
  }
  case_exit "probe with relocations" 42 "$(winpath "$work/probe.exe")"
  case_exit "probe without relocations" 42 "$(winpath "$work/probe-fixed.exe")"
  rm -rf /tmp/wow64-root-installed
  case_exit "NSIS installer, silent" 42 "$(winpath "$work/setup.exe")" /S "/D=$(winpath /tmp/wow64-root-installed)"
  if [ "$(cat /tmp/wow64-root-installed/ok.txt 2>/dev/null)" = installed ]; then
    echo "ok: the NSIS installer wrote its file"
  else
    echo "FAIL: the NSIS installer did not write /tmp/wow64-root-installed/ok.txt"
    rc=1
  fi
  if [ "$road" = qemu-i386 ]; then
    # The same probe with binfmt_misc handing 32-bit programs straight to
    # qemu-i386, as it did before the root's layout: an entry registered
    # later is matched first, and goes away with this test.
    bf=/proc/sys/fs/binfmt_misc
    hex() { sed -n "s/^$1 //p" "$bf/qemu-i386" | sed 's/../\\x&/g'; }
    if printf ':qemu-i386-plain:M::%s:%s:/usr/bin/qemu-i386-static:' "$(hex magic)" "$(hex mask)" >"$bf/register"; then
      err=$(timeout 300 "$wine" "$(winpath "$work/probe-fixed.exe")" 2>&1 >/dev/null)
      got=$?
      echo -1 >"$bf/qemu-i386-plain"
      if [ "$got" != 42 ] && grep -q 'status c0000018' <<<"$err"; then
        echo "ok: straight under qemu-i386, the probe without relocations still fails with c0000018"
      else
        echo "FAIL: straight under qemu-i386 the probe without relocations ended with $got" \
          "(${err:-no message}): the fault these cases guard against no longer shows here"
        rc=1
      fi
    else
      echo "FAIL: cannot register qemu-i386 straight in $bf"
      rc=1
    fi
  fi
  timeout 60 /usr/lib/wine/wineserver64 -k >/dev/null 2>&1
  exit $rc
fi

# ----------------------------------------------------------- outside --

roads=("$@")
[ ${#roads[@]} -gt 0 ] || roads=(native qemu-i386)
for road in "${roads[@]}"; do
  case $road in
    native|qemu-i386) ;;
    *) echo "${0##*/}: unknown road '$road' (native or qemu-i386)" >&2; exit 2 ;;
  esac
done
command -v makensis >/dev/null && command -v i686-w64-mingw32-gcc >/dev/null ||
  { echo "${0##*/}: needs makensis and i686-w64-mingw32-gcc (run scripts/install-deps.sh)" >&2; exit 2; }

# How the root is made when making fails, with stand-ins (a second or so).
"$here/making.sh" || exit 1

mkdir -p "$work"
probe_src=$repo/wine/wow64-probe.c
i686-w64-mingw32-gcc -Os -s -nostdlib -mwindows -o "$work/probe.exe" "$probe_src" -lkernel32 &&
  i686-w64-mingw32-gcc -Os -s -nostdlib -mwindows -Wl,--disable-dynamicbase,--disable-reloc-section \
    -o "$work/probe-fixed.exe" "$probe_src" -lkernel32 ||
  { echo "${0##*/}: cannot build the probes" >&2; exit 2; }
cat >"$work/setup.nsi" <<'EOF'
Name "WoW64 root test"
OutFile "setup.exe"
RequestExecutionLevel user
SilentInstall silent
InstallDir "$TEMP\wow64-root-test"
Section
  SetOutPath $INSTDIR
  FileOpen $0 "$INSTDIR\ok.txt" w
  FileWrite $0 "installed"
  FileClose $0
  SetErrorLevel 42
SectionEnd
EOF
(cd "$work" && makensis -V1 setup.nsi) >/dev/null || { echo "${0##*/}: makensis failed on $work/setup.nsi" >&2; exit 2; }

# The cases mean something only for programs that cannot be moved.
for exe in probe-fixed.exe setup.exe; do
  head=$(i686-w64-mingw32-objdump -p "$work/$exe")
  if ! grep -q '^ImageBase[[:space:]]*00400000$' <<<"$head" || ! grep -q 'relocations stripped' <<<"$head"; then
    echo "${0##*/}: $work/$exe has relocations or another image base than 0x400000" >&2
    exit 2
  fi
done
if ! grep -q '^ImageBase[[:space:]]*00400000$' <<<"$(i686-w64-mingw32-objdump -p "$work/probe.exe")" ||
  grep -q 'relocations stripped' <<<"$(i686-w64-mingw32-objdump -p "$work/probe.exe")"; then
  echo "${0##*/}: $work/probe.exe should have relocations, at image base 0x400000" >&2
  exit 2
fi

# The roads side by side: each run of the root has its own /tmp, so its own
# Wine prefix, and each mostly waits for Wine to make it. Their lines are
# kept apart and printed in the order of the roads.
pids=()
for road in "${roads[@]}"; do
  (
    t0=$SECONDS
    WOW64_CPU32=$road "$repo/scripts/wow64-root.sh" run "$0" __inside "$road" >"$work/road-$road.log" 2>&1
    road_rc=$?
    echo "   $road: $((SECONDS - t0)) s" >>"$work/road-$road.log"
    exit $road_rc
  ) &
  pids+=($!)
done
rc=0
for i in "${!roads[@]}"; do
  road=${roads[$i]}
  wait "${pids[$i]}"
  road_rc=$?
  echo "== road $road"
  cat "$work/road-$road.log"
  case $road_rc in
    0) ;;
    1) rc=1 ;;
    *) echo "${0##*/}: the root could not run the $road road" >&2; exit 2 ;;
  esac
done
[ "$rc" = 0 ] && echo "all passed" || echo "FAILED"
exit $rc
