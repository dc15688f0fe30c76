#!/usr/bin/env bash
# The publisher's branding of SETUP.EXE (cmake/branding.cmake):
#  - the shipped build, configured without options, carries the launcher's
#    own record and icon;
#  - a build with the publisher's icon (16 colours, 32 x 32), company,
#    product, description and version carries exactly those, read back from
#    the built file, and still passes the Windows 95 and size checks;
#  - an option that cannot go into the record stops the configuration with
#    a message that names it.
# Builds into build/brand-test/ only; dist/ is not touched.
#
#   tests/kit/brand-test.sh
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
peres=$root/scripts/kit/peres.py
work=$root/build/brand-test
. "$here/lib.sh"

# --- the defaults -------------------------------------------------------------
shipped=$root/dist/win32/SETUP.EXE
if [ -f "$shipped" ]; then
  expect_eq "default ProductName" "Corvane CD document launcher" "$("$peres" version "$shipped" ProductName)"
  expect_eq "default FileDescription" "Document launcher" "$("$peres" version "$shipped" FileDescription)"
  expect_eq "default FileVersion" "1.0.0.0" "$("$peres" version "$shipped" FileVersion)"
  expect_eq "default: no CompanyName" "" "$("$peres" version "$shipped" CompanyName)"
  expect_eq "default icon is res/setup.ico" "$("$peres" icons "$root/res/setup.ico")" \
    "$("$peres" icons "$shipped")"
else
  kit_fail "no $shipped: run scripts/build.sh first"
fi

# --- a publisher's build --------------------------------------------------------
mkdir -p "$work"
"$here/make-ico.py" "$work/publisher.ico" || kit_fail "make-ico.py failed"

COMPANY='Müller & "Söhne" Verlag'
PRODUCT='Atlas der Alpen 2025'
DESCRIPTION='Atlas-CD starten'
VERSION=2.5.1
good=(
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release
  -DSETUP_ICON="$work/publisher.ico"
  -DSETUP_COMPANY="$COMPANY"
  -DSETUP_PRODUCT="$PRODUCT"
  -DSETUP_DESCRIPTION="$DESCRIPTION"
  -DSETUP_VERSION="$VERSION"
  -DSETUP_DIST_DIR="$work/dist"
)
before=$(stat -c %Y "$shipped" 2>/dev/null)
if cmake -S "$root" -B "$work/i686" "${good[@]}" >"$work/configure.log" 2>&1 &&
   cmake --build "$work/i686" -j"$(nproc)" >"$work/build.log" 2>&1; then
  exe=$work/dist/SETUP.EXE
  expect_eq "CompanyName" "$COMPANY" "$("$peres" version "$exe" CompanyName)"
  expect_eq "ProductName" "$PRODUCT" "$("$peres" version "$exe" ProductName)"
  expect_eq "FileDescription" "$DESCRIPTION" "$("$peres" version "$exe" FileDescription)"
  expect_eq "FileVersion" "$VERSION" "$("$peres" version "$exe" FileVersion)"
  expect_eq "ProductVersion" "$VERSION" "$("$peres" version "$exe" ProductVersion)"
  expect_eq "FILEVERSION" "2.5.1.0" "$("$peres" version "$exe" FILEVERSION)"
  expect_eq "PRODUCTVERSION" "2.5.1.0" "$("$peres" version "$exe" PRODUCTVERSION)"
  expect_eq "OriginalFilename stays" "SETUP.EXE" "$("$peres" version "$exe" OriginalFilename)"
  expect_eq "the icon is the publisher's, alone" "$("$peres" icons "$work/publisher.ico")" \
    "$("$peres" icons "$exe")"
  expect_rc "Windows 95 checks pass" 0 "$root/tests/compat/check-pe.sh" --forbid VERSION "$exe"
  expect_rc "resource and size checks pass" 0 "$root/tests/compat/check-resources.sh" "$exe"
  expect_eq "dist/win32/SETUP.EXE untouched" "$before" "$(stat -c %Y "$shipped" 2>/dev/null)"
else
  kit_fail "the publisher's build failed (see $work/configure.log, $work/build.log)"
fi

# --- options that cannot go into the record -----------------------------------
# Each case: the option, its value, a piece of the expected message.
bad_cases=(
  "SETUP_VERSION|2.x|SETUP_VERSION: \"2.x\" is not one to four numbers"
  "SETUP_VERSION|1.2.3.4.5|is not one to four numbers"
  "SETUP_VERSION|1.70000|70000 is over 65535"
  "SETUP_ICON|$work/no-such.ico|SETUP_ICON: no icon file"
  "SETUP_PRODUCT||SETUP_PRODUCT must not be empty"
  "SETUP_DESCRIPTION||SETUP_DESCRIPTION must not be empty"
  "SETUP_COMPANY|two"$'\n'"lines|SETUP_COMPANY: a line break"
)
for c in "${bad_cases[@]}"; do
  IFS='|' read -r -d '' option value message <<<"$c"
  message=${message%$'\n'}
  out=$(cmake -S "$root" -B "$work/i686" "${good[@]}" "-D$option=$value" 2>&1)
  rc=$?
  if [ "$rc" -ne 0 ] && grep -qF -- "$message" <<<"$out"; then
    kit_ok "configure refuses $option=${value//$'\n'/\\n}"
  else
    kit_fail "configure with $option=${value//$'\n'/\\n}: exit $rc, expected a failure saying '$message'"
    sed 's/^/    /' <<<"$out" | tail -5
  fi
done
# Leave the folder configured as the publisher's build again.
cmake -S "$root" -B "$work/i686" "${good[@]}" >/dev/null 2>&1

kit_summary brand-test
