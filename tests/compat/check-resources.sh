#!/usr/bin/env bash
# Checks the built program's own resources and its size:
#  - the application manifest (resource 1 of type RT_MANIFEST) is there and is
#    byte for byte res/setup.manifest (a build that did not pick up a change
#    of the manifest fails here), and that file asks for asInvoker, names
#    Vista, 7, 8, 8.1 and 10/11 as supported, declares DPI awareness
#    (PerMonitorV2, with PerMonitor after it for Windows 10 1607) and
#    depends on version 6 of the common controls (the system's visual
#    style), for any processor;
#  - the version record names the program (file description, product name
#    and version, original file name SETUP.EXE), whatever the publisher's
#    branding put into it (read by scripts/kit/peres.py);
#  - the icon group is there when res/setup.ico is;
#  - the file is at most 34,304 bytes, 32 KiB and three 512-byte steps of the
#    file alignment (the 18-language catalogue included), not
#    counting an Authenticode signature (scripts/sign.sh appends one after
#    the budget is met).
#
#   tests/compat/check-resources.sh [EXE]     (default dist/win32/SETUP.EXE)
#
# SETUP_MANIFEST names another manifest file to hold the file to (the
# self-test's faulty ones).
#
# Exits 1 on a fault, 2 when the file cannot be examined.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=${1:-$root/dist/win32/SETUP.EXE}
manifest=${SETUP_MANIFEST:-$root/res/setup.manifest}
icon=$root/res/setup.ico
windres=${WINDRES:-i686-w64-mingw32-windres}
peres=$root/scripts/kit/peres.py
limit=34304

[ -f "$exe" ] || { echo "$exe: no such file" >&2; exit 2; }
[ -f "$manifest" ] || { echo "$manifest: no such file" >&2; exit 2; }
[ "$(head -c2 "$exe")" = MZ ] || { echo "$exe: not a program file" >&2; exit 2; }
# windres refuses a file without any resources: that reads as none.
dump=$("$windres" -i "$exe" -O rc 2>/dev/null) || dump=""

faults=0
fault() { echo "$exe: $*"; faults=$((faults + 1)); }

# --- manifest ------------------------------------------------------------------
grep -q '^1 24 ' <<<"$dump" || fault "no manifest (resource 1 of type RT_MANIFEST)"
msize=$(stat -c %s "$manifest")
found=0
for off in $(grep -obaF '<?xml' "$exe" | cut -d: -f1); do
  # No pipeline here: under pipefail a reader that stops early (head) can
  # fail the writer with SIGPIPE, depending on timing.
  if cmp -s -i "$off:0" -n "$msize" "$exe" "$manifest"; then
    found=1
    break
  fi
done
[ "$found" = 1 ] || fault "the manifest in the file is not res/setup.manifest (rebuild?)"

m=$(cat "$manifest")
grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$m" || fault "the manifest does not ask for asInvoker"
for id in e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
          4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
          8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
  grep -qi "supportedOS Id=\"{$id}\"" <<<"$m" || fault "the manifest lacks supportedOS {$id}"
done
grep -q '<dpiAware[^>]*>true</dpiAware>' <<<"$m" || fault "the manifest does not declare dpiAware true"
# dpiAwareness is a list, of which Windows takes the first value it knows:
# Windows 10 1607 reads the element (and then ignores dpiAware) but knows
# no PerMonitorV2, so without PerMonitor after it the boxes would be
# stretched as bitmaps there.
awareness=$(sed -n 's|.*<dpiAwareness[^>]*>\([^<]*\)</dpiAwareness>.*|\1|p' <<<"$m" | tr -d ' \t')
case ,$awareness, in
  ,PerMonitorV2,PerMonitor,*|,PerMonitorV2,*,PerMonitor,*) ;;
  ,PerMonitorV2,*) fault "the manifest's dpiAwareness ($awareness) has no PerMonitor after PerMonitorV2, for Windows 10 1607" ;;
  *) fault "the manifest's dpiAwareness (${awareness:-none}) does not start with PerMonitorV2" ;;
esac
# One dependency serves both builds: "*" is the processor of the program.
grep -qF '<dependency><dependentAssembly><assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0" processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/></dependentAssembly></dependency>' <<<"$m" ||
  fault "the manifest does not depend on version 6 of the common controls (any processor)"
# Windows XP SP2 restarts on an element that declares the same namespace twice.
grep -qE '<[^>]*xmlns(:[a-z0-9_]+)?="([^"]*)"[^>]*xmlns(:[a-z0-9_]+)?="\2"' <<<"$m" &&
  fault "the manifest declares a namespace twice on one element"
if command -v xmllint >/dev/null; then
  xmllint --noout "$manifest" 2>/dev/null || fault "res/setup.manifest is not well-formed XML"
fi

# --- version record --------------------------------------------------------------
rc=0
record=$("$peres" version "$exe") || rc=$?
[ "$rc" -le 1 ] || { echo "$exe: the version record cannot be read" >&2; exit 2; }
[ "$rc" = 0 ] || fault "no version record"
value() { awk -F'\t' -v k="$1" '$1 == k { sub(/^[^\t]*\t/, ""); print; exit }' <<<"$record"; }
for v in FileDescription ProductName FileVersion ProductVersion; do
  [ -n "$(value "$v")" ] || fault "the version record has no $v"
done
[ "$(value OriginalFilename)" = SETUP.EXE ] || fault "the version record does not name SETUP.EXE"
[ -n "$(value Translation)" ] || fault "the version record has no translation entry"
case $(value FILEVERSION) in
  ""|0.0.0.0) fault "the version record has no file version" ;;
esac

# --- icon ------------------------------------------------------------------------
if [ -f "$icon" ]; then
  grep -q 'RT_GROUP_ICON' <<<"$dump" || fault "res/setup.ico is not in the file"
fi

# --- size ------------------------------------------------------------------------
# A signature is appended after the budget is met: it is not counted.
total=$(stat -c %s "$exe")
size=$("$peres" unsigned-size "$exe") || { echo "$exe: its size cannot be read" >&2; exit 2; }
signed=""
[ "$size" = "$total" ] || signed=", not counting its $((total - size))-byte signature"
[ "$size" -le "$limit" ] || fault "is $size bytes$signed, over the $limit-byte budget"

if [ "$faults" -gt 0 ]; then
  echo "$exe: $faults fault(s)"
  exit 1
fi
echo "$exe: ok (manifest, version record$([ -f "$icon" ] && echo ", icon"); $size bytes of $limit$signed)"
