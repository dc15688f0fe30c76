#!/usr/bin/env bash
# The same source gives the same bytes: SETUP.EXE (i686, the shipped file,
# and x86_64) built twice, from two copies of the source in different
# folders, configured and linked at different times, compared byte for
# byte. The first is the repository's own build (scripts/build.sh; brought
# up to date here) where it is configured as the copy is, else it is built
# from a copy as well. Then SOURCE_DATE_EPOCH: set at configuration, it is
# the link time stamp of the file, which differs from the default build
# only in that stamp and the header checksum that follows from it.
# Works in build/reproducible-test/.
#
#   tests/compat/reproducible.sh
set -uo pipefail
case ${1:-} in
  -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/tests/kit/lib.sh"
work=$root/build/reproducible-test
EPOCH=1700000000

# pe_field FILE time|checksum: the link time stamp or the checksum of the PE header.
pe_field() {
  python3 - "$@" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", d, 0x3C)[0]
print(struct.unpack_from("<I", d, pe + 8 if sys.argv[2] == "time" else pe + 24 + 64)[0])
PY
}
# differences A B: the differing bytes, each with the header field it lies in.
differences() {
  python3 - "$@" <<'PY'
import struct, sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
pe = struct.unpack_from("<I", a, 0x3C)[0]
fields = {range(pe + 8, pe + 12): "link time stamp", range(pe + 88, pe + 92): "checksum"}
if len(a) != len(b):
    print("sizes %d and %d" % (len(a), len(b)))
seen = set()
for i in range(min(len(a), len(b))):
    if a[i] != b[i]:
        seen.add(next((n for r, n in fields.items() if i in r), "offset 0x%x" % i))
print(", ".join(sorted(seen)))
PY
}
# build TREE ARCH: configures and builds TREE/src for ARCH into TREE/build-ARCH,
# SETUP.EXE into TREE/dist-ARCH; without SOURCE_DATE_EPOCH in the environment.
build() {
  local tree=$1 arch=$2
  env -u SOURCE_DATE_EPOCH cmake -S "$tree/src" -B "$tree/build-$arch" \
    -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DSETUP_DIST_DIR="$tree/dist-$arch" >"$tree/build-$arch.log" 2>&1 &&
    env -u SOURCE_DATE_EPOCH cmake --build "$tree/build-$arch" -j2 >>"$tree/build-$arch.log" 2>&1
}

# options DIR SRC: how the build in DIR was configured (its build type and
# the launcher's options but where SETUP.EXE goes), its source folder SRC
# written as "<src>".
options() {
  local line
  grep -E '^(CMAKE_BUILD_TYPE|SETUP_[A-Z_]+):' "$1/CMakeCache.txt" 2>/dev/null | grep -v '^SETUP_DIST_DIR:' | sort |
    while IFS= read -r line; do printf '%s\n' "${line//"$2"/<src>}"; done
}
# own ARCH TREE: the repository's SETUP.EXE for ARCH, up to date, when its
# build is configured as TREE's copy; fails otherwise.
own() {
  local dir=$root/build/$1 dist mine
  mine=$(options "$dir" "$root")
  [ -n "$mine" ] && [ "$mine" = "$(options "$2/build-$1" "$2/src")" ] &&
    cmake --build "$dir" >"$work/own-$1.log" 2>&1 || return 1
  dist=$(sed -n 's/^SETUP_DIST_DIR:PATH=//p' "$dir/CMakeCache.txt")
  [ -f "$dist/SETUP.EXE" ] && echo "$dist/SETUP.EXE"
}

rm -rf "$work"
# Two copies of the source, at paths of different lengths: the second, and
# the first where the repository's own build cannot stand in for it.
trees=("$work/one" "$work/a/second copy of the source")
for tree in "${trees[@]}"; do
  mkdir -p "$tree/src" && cp -a "$root/CMakeLists.txt" "$root/cmake" "$root/src" "$root/res" "$tree/src/" ||
    { echo "reproducible: cannot copy the source to $tree"; exit 2; }
done
for arch in i686 x86_64; do
  b=${trees[1]}/dist-$arch/SETUP.EXE
  build "${trees[1]}" "$arch" || {
    kit_fail "$arch: the build in ${trees[1]} failed"; tail -5 "${trees[1]}/build-$arch.log"; continue
  }
  pair="the repository's build and a copy's"
  if ! a=$(own "$arch" "${trees[1]}"); then
    pair="two copies' builds"
    # A second apart at least: a build that took the clock's time would differ.
    sleep 1.1
    a=${trees[0]}/dist-$arch/SETUP.EXE
    build "${trees[0]}" "$arch" || {
      kit_fail "$arch: the build in ${trees[0]} failed"; tail -5 "${trees[0]}/build-$arch.log"; continue
    }
  fi
  if cmp -s "$a" "$b"; then
    kit_ok "$arch: two builds in different folders give the same bytes ($pair; $(stat -c %s "$a") bytes, $(sha256sum <"$a" | cut -c1-16)...)"
  else
    kit_fail "$arch: two builds in different folders differ: $(differences "$a" "$b")"
  fi
done

# SOURCE_DATE_EPOCH at configuration sets the time stamp (only the link runs again).
tree=${trees[1]}
cp "$tree/dist-i686/SETUP.EXE" "$work/default.exe"
if SOURCE_DATE_EPOCH=$EPOCH cmake -U SETUP_SOURCE_DATE_EPOCH -S "$tree/src" -B "$tree/build-i686" >"$work/epoch.log" 2>&1 &&
  cmake --build "$tree/build-i686" >>"$work/epoch.log" 2>&1; then
  expect_eq "SOURCE_DATE_EPOCH=$EPOCH: the link time stamp" "$EPOCH" "$(pe_field "$tree/dist-i686/SETUP.EXE" time)"
  expect_eq "SOURCE_DATE_EPOCH=$EPOCH: nothing else differs from the default build but the checksum" \
    "checksum, link time stamp" "$(differences "$work/default.exe" "$tree/dist-i686/SETUP.EXE")"
else
  kit_fail "SOURCE_DATE_EPOCH=$EPOCH: the build failed"
  tail -5 "$work/epoch.log"
fi
# A value that is no time stamp stops the configuration, naming the option.
rc=0
out=$(SOURCE_DATE_EPOCH=soon cmake -U SETUP_SOURCE_DATE_EPOCH -S "$tree/src" -B "$tree/build-i686" 2>&1) || rc=$?
expect_eq "SOURCE_DATE_EPOCH=soon: the configuration stops, naming the option" "1 1" \
  "$([ "$rc" = 0 ] && echo 0 || echo 1) $(grep -c 'SOURCE_DATE_EPOCH): "soon" is no time stamp' <<<"$out")"

kit_summary reproducible
