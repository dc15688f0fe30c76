#!/usr/bin/env bash
# Every command of scripts/ and wine/'s builders answers -h and --help with
# its header (the comment lines after the first, without their "# ") and
# exit code 0, and does nothing else: run in a copy of this tree's tracked
# files as a fresh clone has them, with an empty build/, the programs a
# build or an install would start replaced by stand-ins that note their
# call; afterwards git status is clean, build/ is empty and no stand-in was
# called. A library that bash sources (wine/wine.sh, scripts/launcher-facts.sh)
# is no command: a file that is not executable, or has no #! line, is left out.
# Works in build/help-test/.
#
#   tests/kit/help-test.sh
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib.sh"
work=$root/build/help-test
clone=$work/clone
rm -rf "$work"
mkdir -p "$clone" "$work/bin"

# The tree as a clone has it: the tracked files (as they are now), committed.
(cd "$root" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$clone" ||
  { echo "help-test: cannot copy the tree"; exit 2; }
git -C "$clone" init -q && git -C "$clone" add -A &&
  git -C "$clone" -c user.name=t -c user.email=t@t commit -qm clone ||
  { echo "help-test: cannot make the clone"; exit 2; }
mkdir "$clone/build"

# What a build, an install or a run would start.
for p in apt-get sudo dpkg localedef cmake make x86_64-w64-mingw32-gcc i686-w64-mingw32-gcc wine wine64 \
  xorriso mmdebstrap makensis wixl Xvfb npm curl; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$p" "$work/calls" >"$work/bin/$p"
  chmod +x "$work/bin/$p"
done

header() { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$1"; }
for f in "$clone"/scripts/*.sh "$clone"/wine/build-*.sh; do
  name=${f#"$clone"/}
  # A file that bash sources (wine/wine.sh, scripts/launcher-facts.sh) is
  # no command.
  [ -x "$f" ] && [ "$(head -c 2 "$f")" = '#!' ] || continue
  for opt in -h --help; do
    rc=0
    out=$(cd "$clone" && PATH=$work/bin:$PATH timeout 30 "$f" "$opt" 2>&1) || rc=$?
    if [ "$rc" = 0 ] && [ -n "$out" ] && [ "$out" = "$(header "$f")" ]; then
      kit_ok "$name $opt: its header, exit 0"
    else
      kit_fail "$name $opt: exit $rc, or not its header"
      diff <(header "$f") <(printf '%s\n' "$out") | head -5 | sed 's/^/    /'
    fi
  done
done
expect_eq "--help makes nothing: git status clean, build/ empty, nothing started" "||" \
  "$(git -C "$clone" status --porcelain --ignored)|$(find "$clone/build" -mindepth 1 | head -3)|$(cat "$work/calls" 2>/dev/null | head -3)"

kit_summary help-test
