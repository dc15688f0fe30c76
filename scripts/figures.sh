#!/usr/bin/env bash
# Writes docs/figures.md, today's figures: the suites' results, wall times
# and processor times of the last scripts/test.sh run, read from its logs
# (build/test-logs: every SUITE.result, the run's record "run" and the
# closing lines of some suites' logs), with the commit and the date of that
# run, the cores it ran on and how busy they were.
#
#   scripts/figures.sh [--logs DIR] [--out FILE] [--commit REV] [--check]
#
#   --logs DIR    the run's logs (default build/test-logs)
#   --out FILE    the page (default docs/figures.md)
#   --commit REV  the commit the run was at, for logs of a run without its
#                 record (one of a scripts/test.sh older than the record);
#                 the record's own commit is taken otherwise
#   --check       write nothing: exit 1 unless the logs are of one whole
#                 run in which every suite passed
#   -h, --help    this text
#
# The usual way: taskset -c 0,1 scripts/test.sh, then scripts/figures.sh,
# then look at the page and commit it (scripts/test.sh --figures does the
# second step itself after a run in which every suite passed).
#
# The page's part from the heading "## Known flakes" on is kept as it is:
# that list is written by hand, one entry a flake (the suite, the case,
# what it did, how often, what is known of its cause), and an entry goes
# when its cause is mended. A suite that failed in the run is listed
# above it, with the failing cases its log names, so that a new flake is
# seen on the page it belongs to. Nothing of the machine's paths goes into
# the page: only figures, names of suites and cases, and the commit.
#
# Exit codes: 0 the page is written (or --check: a whole, passing run);
# 1 the logs hold no whole run (a suite without its result), or --check
# found a failed suite; 2 wrong usage.
set -uo pipefail
cd "$(dirname "$0")/.."

logs=build/test-logs
out=docs/figures.md
commit=
check=0
while [ $# -gt 0 ]; do
  case $1 in
    --logs|--out|--commit)
      [ $# -ge 2 ] || { echo "figures.sh: $1 needs a value (see --help)" >&2; exit 2; }
      case $1 in --logs) logs=$2 ;; --out) out=$2 ;; *) commit=$2 ;; esac
      shift 2 ;;
    --check) check=1; shift ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) echo "figures.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done
[ -d "$logs" ] || { echo "figures.sh: no logs in $logs (run scripts/test.sh first)" >&2; exit 1; }

# The suites in scripts/test.sh's order, which is the summary's.
mapfile -t order < <(awk '/^ORDER=\(/ { on = 1 } on { line = line " " $0 } on && /\)/ { exit }
  END { sub(/.*ORDER=\(/, "", line); sub(/\).*/, "", line); n = split(line, w, /[ \t]+/)
        for (i = 1; i <= n; i++) if (w[i] != "") print w[i] }' scripts/test.sh)
[ "${#order[@]}" -gt 0 ] || { echo "figures.sh: no ORDER=(...) in scripts/test.sh" >&2; exit 2; }

# The run's record (scripts/test.sh writes it): key=value lines.
declare -A run=()
if [ -f "$logs/run" ]; then
  while IFS='=' read -r k v; do [ -n "$k" ] && run[$k]=$v; done <"$logs/run"
fi
[ -n "$commit" ] || commit=${run[commit]:-}
if [ -z "$commit" ]; then
  echo "figures.sh: $logs/run names no commit: give the run's with --commit REV" >&2
  exit 1
fi
if short=$(git rev-parse --short "$commit^{commit}" 2>/dev/null); then
  commit=$short
fi

missing=() failed=()
for name in "${order[@]}"; do
  if [ -f "$logs/$name.result" ]; then
    read -r verdict _ <"$logs/$name.result"
    [ "$verdict" = PASS ] || failed+=("$name")
  else
    missing+=("$name")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "figures.sh: no result of ${missing[*]} in $logs: not a whole run" >&2
  exit 1
fi
if [ "$check" = 1 ]; then
  [ "${#failed[@]}" -eq 0 ] || { echo "figures.sh: failed: ${failed[*]}"; exit 1; }
  exit 0
fi

# What a suite's log tells beside its times, for the table's first column.
detail() {
  local log=$logs/$1.log
  [ -f "$log" ] || return 0
  case $1 in
    fuzz)
      sed -n 's/^inputs: \([0-9]*\) in all (\([0-9]*\) workers\{0,1\})$/\2 workers, \1 inputs/p' "$log" | tail -1 \
        | awk '{ n = $3; s = ""; while (length(n) > 3) { s = "," substr(n, length(n) - 2) s; n = substr(n, 1, length(n) - 3) }
                 sub(/[0-9]+ inputs/, n s " inputs"); print }' ;;
    e2e-*)
      local n jobs
      n=$(sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$log" | tail -1 | awk '{ print $1 + $2 }')
      jobs=$(sed -n 's/.*, \([0-9]*\) at a time,.*/\1/p' "$log" | head -1)
      [ -n "$n" ] && echo "$n scenarios${jobs:+, $jobs at a time}" ;;
    host-unit)
      sed -n 's/^\[==========\] \([0-9]*\) tests from.*/\1 tests/p' "$log" | tail -1 ;;
  esac
}

# A failing suite's cases, as its log names them (the e2e suite's and the
# kit's FAIL lines, GoogleTest's [  FAILED  ] lines, the fuzz target's
# broken rules), without paths.
failing_cases() {
  local log=$logs/$1.log
  [ -f "$log" ] || return 0
  grep -E '^(FAIL |FAIL:|\[  FAILED  \] [A-Za-z]|launch_fuzz: )' "$log" | sed -E 's/ \(.*$//; s#(^| )/[^ ]*#\1#g; s/ +$//' | sort -u | head -20
}

cores=${run[cores]:-}
machine=${run[machine]:-}
# How 32-bit code ran: the win32 end-to-end suite's first line says.
road=$(sed -n 's/.*(32-bit code: \([a-z0-9-]*\)).*/\1/p' "$logs/e2e-win32.log" 2>/dev/null | head -1)
date=${run[date]:-}
if [ -z "$date" ]; then
  date=$(date -u -r "$logs/${order[0]}.result" +%Y-%m-%d)
fi
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
  echo "# Today's figures"
  echo
  about="commit $commit${run[dirty]:+ with changes not committed}, $date"
  [ -n "$cores" ] && about+=", on $cores of $machine cores"
  [ -n "$road" ] && about+=", 32-bit code $road"
  [ -n "${run[serial]:-}" ] && about+=", --serial"
  [ -f "$logs/run" ] || about+=" (its logs hold no record of the run: the cores and the totals are not known)"
  echo "Written by \`scripts/figures.sh\` from the logs of one \`scripts/test.sh\` run;"
  echo "do not edit it above [Known flakes](#known-flakes), run it again."
  echo
  echo "The run: $about."
  echo "Times in seconds: a suite's wall time, and the"
  echo "processor time it and the programs it waited for took."
  echo
  echo "| Suite | Result | Time | Processor time |"
  echo "|---|---|---:|---:|"
  for name in "${order[@]}"; do
    read -r verdict secs _ cpu <"$logs/$name.result"
    d=$(detail "$name")
    echo "| \`$name\`${d:+ ($d)} | $verdict | $secs | $cpu |"
  done
  if [ -n "${run[build]:-}" ]; then
    echo "| build / suites / in all | | ${run[build]} / ${run[suites]} / ${run[total]} | |"
  fi
  echo
  if [ -n "${run[busy]:-}" ]; then
    echo "The cores were busy ${run[busy]} % of the suites' time."
    echo
  fi
  echo "Figures vary from run to run by up to 15 % in processor time for the same"
  echo "work, and far more in wall time on a shared machine. Where 32-bit code runs"
  echo "through qemu-i386 the win32 suites and the kit's roads take several times"
  echo "as long, with every end-to-end deadline tripled."
  echo
  if [ "${#failed[@]}" -gt 0 ]; then
    echo "## Failed in this run"
    echo
    for name in "${failed[@]}"; do
      echo "- \`$name\`:"
      failing_cases "$name" | sed 's/^/  - /'
    done
    echo
  fi
  if [ -f "$out" ] && grep -q '^## Known flakes' "$out"; then
    sed -n '/^## Known flakes/,$p' "$out"
  else
    echo "## Known flakes"
    echo
    echo "None known."
  fi
} >"$tmp"
if grep -q '/work/\|/home/\|/root/\|/tmp/' "$tmp"; then
  echo "figures.sh: the page would show a path of this machine; not written" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
cp "$tmp" "$out"
echo "figures.sh: wrote $out (commit $commit, ${#order[@]} suites, ${#failed[@]} failed)"
