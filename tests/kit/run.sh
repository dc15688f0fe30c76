#!/usr/bin/env bash
# The publisher's kit: the report writer, the settings-file reader, the
# installer-window matching and the roads' verdicts of try-disc.sh,
# try-disc.sh on good and broken discs, make-disc.sh, the branding options
# and sign.sh. Needs a built tree (scripts/build.sh).
#
#   tests/kit/run.sh
#
# The Python tests run first. Then the tests of try-disc.sh on one side, and
# those of make-disc.sh, the branding and sign.sh on the other, run at the
# same time: their roads mostly wait on the launcher's timer. Each side's
# output is printed whole when it ends. The Wine helper programs both sides
# use are built before they start, so that no two builds meet.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rc=0
"$here/inifile_test.py" || rc=1
"$here/report_test.py" || rc=1
"$here/installerwindows_test.py" || rc=1
"$here/roads_test.py" || rc=1

# build/e2e-tools for the tests' discs, build/wine-programs for try-disc.sh.
for d in e2e-tools wine-programs; do
  bash "$root/wine/build-programs.sh" "$root/build/$d" >/dev/null ||
    { echo "kit: building the Wine helper programs into build/$d failed"; exit 2; }
done

logs=$(mktemp -d) || exit 2
trap 'rm -rf "$logs"' EXIT
"$here/try-disc-test.sh" >"$logs/try-disc" 2>&1 &
try_pid=$!
(
  r=0
  "$here/make-disc-test.sh" || r=1
  "$here/brand-test.sh" || r=1
  "$here/sign-test.sh" || r=1
  exit $r
) >"$logs/others" 2>&1 &
others_pid=$!
wait "$try_pid" || rc=1
cat "$logs/try-disc"
wait "$others_pid" || rc=1
cat "$logs/others"
exit $rc
