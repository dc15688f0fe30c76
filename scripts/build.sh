#!/usr/bin/env bash
# Builds the three targets: dist/win32/SETUP.EXE (shipped), dist/win64/SETUP.EXE
# (runs under Wine here) and the host unit tests, after scripts/install-deps.sh.
#
#   scripts/build.sh [-h|--help]
set -euo pipefail
case ${1:-} in
  "") ;;
  -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
  *) echo "build.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
scripts/install-deps.sh

configure() {
  local dir=$1; shift
  [ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" "$@" >/dev/null
}

configure build/i686 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
configure build/x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
configure build/host -DCMAKE_BUILD_TYPE=Debug

for dir in build/i686 build/x86_64 build/host; do
  cmake --build "$dir" -j"$(nproc)"
done
