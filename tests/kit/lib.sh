# shellcheck shell=bash
# Results of the publisher's-kit tests (tests/kit/*.sh): one "ok" or "FAIL"
# line per check, and a summary whose exit status is the verdict. Source it.

KIT_PASSES=0
KIT_FAILURES=0

kit_ok() { echo "ok   $*"; KIT_PASSES=$((KIT_PASSES + 1)); }
kit_fail() { echo "FAIL $*"; KIT_FAILURES=$((KIT_FAILURES + 1)); }

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
  if [ "$2" = "$3" ]; then
    kit_ok "$1"
  else
    kit_fail "$1"
    printf '    expected: %s\n    actual:   %s\n' "$2" "$3"
  fi
}

# expect_rc WHAT CODE COMMAND...: the command's exit code, its output shown
# when it is not the one expected.
expect_rc() {
  local what=$1 want=$2 out rc=0
  shift 2
  out=$("$@" 2>&1) || rc=$?
  if [ "$rc" = "$want" ]; then
    kit_ok "$what"
  else
    kit_fail "$what: exit $rc, expected $want"
    sed 's/^/    /' <<<"$out" | tail -15
  fi
}

# expect_exit_codes COMMAND ROW...: each ROW "what|exit code|arguments" runs
# COMMAND with those arguments (split at blanks) and expects that code.
expect_exit_codes() {
  local cmd=$1 row what code args
  shift
  for row in "$@"; do
    IFS='|' read -r what code args <<<"$row"
    # shellcheck disable=SC2086 # the arguments are words
    expect_rc "$what: exit $code" "$code" "$cmd" $args
  done
}

# findings_of REPORT.md: "severity | file | key" of each row of the table of
# problems and warnings of a try-disc report.
findings_of() { sed -n 's/^| \(problem\|warning\) | \([^|]*\) | \([^|]*\) | .*/\1 | \2 | \3/p' "$1"; }

# kit_summary NAME: prints the tally; returns 1 when a check failed.
kit_summary() {
  echo "$1: $KIT_PASSES ok, $KIT_FAILURES failed"
  [ "$KIT_FAILURES" -eq 0 ]
}

# Checks side by side: a group of checks that waits on Wine most of its
# time (try-disc.sh's roads, make-disc.sh with its roads) runs beside the
# others when it shares no folder with them.
# kit_bg FILE COMMAND...: runs COMMAND in the background, its lines into
# FILE.log and its tally into FILE.n; at most KIT_GROUPS (default 2) at a
# time from one shell: on two cores more at once starve the launcher's
# Wine processes, whose 5-second looks then miss an installer's window.
# kit_join: waits for each one started, in the order started, prints its
# lines, how long the group took (to balance the groups), and adds its
# tally.
KIT_BG=()
kit_bg() {
  local file=$1
  shift
  rm -f "$file.log" "$file.n"
  while [ "$(jobs -rp | wc -l)" -ge "${KIT_GROUPS:-2}" ]; do wait -n; done
  ( KIT_PASSES=0 KIT_FAILURES=0 KIT_BG=() kit_t0=$SECONDS; "$@"; kit_join
    echo "$KIT_PASSES $KIT_FAILURES $((SECONDS - kit_t0))" >"$file.n" ) >"$file.log" 2>&1 &
  KIT_BG+=("$!:$file")
}
kit_join() {
  local job file p f secs
  for job in "${KIT_BG[@]}"; do
    file=${job#*:}
    wait "${job%%:*}"
    cat "$file.log" 2>/dev/null
    if read -r p f secs <"$file.n" 2>/dev/null; then
      echo "(${file##*/}: $secs s)"
      KIT_PASSES=$((KIT_PASSES + p)) KIT_FAILURES=$((KIT_FAILURES + f))
    else
      kit_fail "the checks of $file.log did not come to their end"
    fi
  done
  KIT_BG=()
}
