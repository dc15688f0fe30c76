#!/usr/bin/env bash
# The publisher's kit: the report writer, the settings-file reader, the
# installer-window matching and the roads' verdicts of try-disc.sh,
# try-disc.sh on good and broken discs, make-disc.sh, the branding options and sign.sh. Needs a built tree
# (scripts/build.sh).
#
#   tests/kit/run.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rc=0
"$here/inifile_test.py" || rc=1
"$here/report_test.py" || rc=1
"$here/installerwindows_test.py" || rc=1
"$here/roads_test.py" || rc=1
"$here/try-disc-test.sh" || rc=1
"$here/make-disc-test.sh" || rc=1
"$here/brand-test.sh" || rc=1
"$here/sign-test.sh" || rc=1
exit $rc
