#!/usr/bin/env bash
# Builds the three targets: dist/win32/SETUP.EXE (shipped), dist/win64/SETUP.EXE
# (runs under Wine here) and the host unit tests.
#
#   scripts/build.sh [-h|--help]
#
#   dist/win32/SETUP.EXE   the shipped program: i686, GUI subsystem 4.0,
#                          imports from KERNEL32, USER32 and ADVAPI32 only
#                          (CMakeLists.txt says why each compile and link
#                          option is there, cmake/swaprun.py what it marks)
#   dist/win64/SETUP.EXE   the same source for x86_64, which runs under the
#                          64-bit Wine of these machines
#   build/host/host_tests  the unit tests: the same sources built with the
#                          machine's g++ against the stand-in of Win32
#                          (tests/platform/), under AddressSanitizer and
#                          UndefinedBehaviorSanitizer
#
# It installs what is missing first (scripts/install-deps.sh). Each target
# has its build folder (build/i686, build/x86_64, build/host), configured
# once and kept: delete one to configure it anew. The branding options
# (cmake/branding.cmake) are options of build/i686's configuration. The
# fuzz target's folder, build/fuzz, is tests/fuzz/run.sh's.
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
