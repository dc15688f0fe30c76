#!/usr/bin/env bash
# The publisher's kit: the report writer, the settings-file reader, the
# installer-window matching and the roads' verdicts of try-disc.sh, the
# launcher's facts (scripts/launcher-facts.sh) against src/,
# try-disc.sh on good and broken discs, make-disc.sh, the branding options and sign.sh. Needs a built tree
# (scripts/build.sh).
#
#   tests/kit/run.sh [discs|installers|make-disc]
#
# With a part, only that part (scripts/test.sh runs them in two lanes):
#   discs       the Python unit tests (the facts among them), then try-disc.sh on the sample disc
#               and its broken copies, ISO images, the roads, the screenshots
#   installers  try-disc.sh following installers' windows (the stand-in's
#               and a real NSIS wizard's), and what it cannot run on
#   make-disc   every script's --help, make-disc.sh, the branding options
#               and sign.sh
# Exit code 0 when every check passed, 1 otherwise, 2 on an unknown part.
set -uo pipefail
case ${1:-} in
  -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
part=${1:-all}
case $part in
  all|discs|installers|make-disc) ;;
  *) echo "run.sh: unknown part '$part' (discs, installers or make-disc)" >&2; exit 2 ;;
esac
rc=0
if [ "$part" = all ] || [ "$part" = discs ]; then
  "$here/inifile_test.py" || rc=1
  "$here/report_test.py" || rc=1
  "$here/installerwindows_test.py" || rc=1
  "$here/roads_test.py" || rc=1
  "$here/launcherfacts_test.py" || rc=1
  "$here/msipackage_test.py" || rc=1
fi
case $part in
  all) "$here/try-disc-test.sh" || rc=1 ;;
  discs|installers) "$here/try-disc-test.sh" --part "$part" || rc=1 ;;
esac
if [ "$part" = all ] || [ "$part" = make-disc ]; then
  "$here/help-test.sh" || rc=1
  "$here/make-disc-test.sh" || rc=1
  "$here/brand-test.sh" || rc=1
  "$here/sign-test.sh" || rc=1
fi
exit $rc
