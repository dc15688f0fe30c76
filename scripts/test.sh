#!/usr/bin/env bash
# Runs every test: builds the three targets, then the host unit tests, a
# short fuzzing run, the stand-in's answers against Wine, the checks on the
# shipped file (and that two builds give the same bytes), the publisher's
# kit, the WoW64 root on both of its roads for 32-bit code, and the
# end-to-end suite under Wine on both platforms: the x86_64 build under this
# machine's Wine, then the shipped i686 build in a 64-bit (WoW64) prefix of
# the Wine in the root that scripts/wow64-root.sh makes (several minutes the
# first time; cached in build/wow64-root).
#
#   scripts/test.sh [--serial] [--figures]
#
# After the build come the host unit tests, then the fuzzing step (60 s) on
# its own, one fuzzer a core (see below). Then the other suites run in
# five lanes side by side, each lane's suites one after the other, so that
# no core idles while a suite waits (for the launcher's timer, an event, a
# window).
#   host   shipped file, reproducible build, then the kit's make-disc.sh,
#          branding and signing
#   win64  the stand-in's answers, end to end on win64, planted libraries
#   win32  the WoW64 root, end to end on win32, planted libraries (win32)
#   kit    the publisher's kit: try-disc.sh on discs
#   kit2   the publisher's kit: try-disc.sh on installers (its longest
#          road waits out the installer's 60-s bound)
# On two cores the lanes keep both cores busy nearly all the time: the
# lanes are balanced so that they end together, not on one alone, and
# within a suite the longest pieces start first. All lanes run at one
# priority: with the kit's lane raised, end-to-end scenarios starved past
# their deadlines. Where 32-bit code runs through qemu-i386 the run is
# bound by the processor, not by waiting: to make it shorter, do less
# work (fewer processes a scenario, prefixes copied rather than made),
# not more at once.
# The x86_64 helper programs that the win64 suites and the kit share
# (build/e2e-tools) are built once before the lanes start.
# --serial runs every suite one after the other in that order instead.
# --figures writes docs/figures.md from the run when every suite passed
# (scripts/figures.sh, which can do it later from the same logs).
#
# Each suite's output goes to build/test-logs/SUITE.log and is printed
# whole when the suite ends. A failing suite does not stop the others. At
# the end one line per suite gives its result, its time and the processor
# time it and the programs it waited for took, then how busy the cores
# were, and the closing line "suites: N passed, N failed"; the same in
# build/test-logs/run (commit, date, cores, times), which
# scripts/figures.sh reads with the suites' results. Exit code 0
# when every suite passed, 1 otherwise (2 when the build failed, and
# nothing else ran).
set -uo pipefail
cd "$(dirname "$0")/.."

serial=0
figures=0
for arg in "$@"; do
  case $arg in
    --serial) serial=1 ;;
    --figures) figures=1 ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) echo "test.sh: unknown argument '$arg' (see --help)" >&2; exit 2 ;;
  esac
done

logs=build/test-logs
t_start=$(date +%s)
echo "== build"
if ! scripts/build.sh; then
  echo "test.sh: the build failed; no suite ran" >&2
  exit 2
fi
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.result "$logs"/*.cpu "$logs"/print.lock "$logs"/run
echo "build: $(( $(date +%s) - t_start )) s"

# suite NAME COMMAND...: runs it into its log, records "PASS|FAIL SECONDS
# RC CPU-SECONDS", then prints the log whole (one suite at a time, whatever
# the lanes do). The processor time is the suite's and its children's that
# were waited for (a server that Wine leaves running is not in it).
suite() {
  local name=$1 t0 rc=0 secs verdict cpu
  shift
  t0=$(date +%s)
  echo "-- $name: started"
  /usr/bin/time -o "$logs/$name.cpu" -f '%U %S' "$@" >"$logs/$name.log" 2>&1 </dev/null || rc=$?
  secs=$(( $(date +%s) - t0 ))
  # time(1) notes a failing command's exit status on the first line.
  cpu=$(awk 'END { printf "%.0f", $1 + $2 }' "$logs/$name.cpu" 2>/dev/null)
  verdict=PASS
  [ "$rc" -eq 0 ] || verdict=FAIL
  echo "$verdict $secs $rc ${cpu:-?}" >"$logs/$name.result"
  (
    flock 9
    echo "== $name ($*)"
    cat "$logs/$name.log"
    echo "-- $name: $verdict in $secs s$([ "$rc" -eq 0 ] || echo ", exit code $rc")"
  ) 9>"$logs/print.lock"
}

# The fuzzing step is measured by the inputs it gets through in its 60 s.
# Beside the lanes, even with a core of its own, it got through a third
# fewer than alone: the lanes' Wine processes load the memory and the
# kernel the two cores share. So it runs first, on its own, one worker a
# core, and the lanes start when it ends.
fuzz_args=(--time 60 --workers "$(nproc)")
# An end-to-end scenario mostly waits (for Wine to start, a window, the
# launcher's timer): six at a time keep two cores busier than four, with
# no more processor time (eight, beside the other lanes, starved the
# launcher on two cores).
export E2E_JOBS=${E2E_JOBS:-6}
lane_host() {
  suite shipped-file tests/compat/run.sh
  suite reproducible tests/compat/reproducible.sh
  suite kit-make-disc tests/kit/run.sh make-disc
}
lane_win64() {
  suite standin-probe tests/platform/probe/run.sh
  suite e2e-win64 tests/e2e/run.sh
  suite planted-dll-win64 tests/compat/planted-dll.sh
}
lane_win32() {
  suite wow64-root tests/wow64-root/run.sh
  suite e2e-win32 tests/e2e/run.sh --platform win32
  suite planted-dll-win32 tests/compat/planted-dll.sh --platform win32
}
lane_kit() {
  suite kit-discs tests/kit/run.sh discs
}
lane_kit2() {
  suite kit-installers tests/kit/run.sh installers
}
ORDER=(host-unit fuzz shipped-file reproducible kit-make-disc standin-probe e2e-win64 planted-dll-win64
  wow64-root e2e-win32 planted-dll-win32 kit-discs kit-installers)

# The win64 suites and the kit build their helpers into one folder: built
# here once, no two lanes write it at the same time.
if ! bash wine/build-programs.sh build/e2e-tools >/dev/null; then
  echo "test.sh: building the Wine helper programs failed; no suite ran" >&2
  exit 2
fi

# How busy the machine's cores were while the suites ran: where they were
# near full, running more at once would not make the run shorter.
# Only the cores this run may use count (taskset -c 0,1 on a larger machine).
allowed=$(awk -F'\t' '$1 == "Cpus_allowed_list:" { print $2 }' /proc/self/status)
cpu_ticks() {
  awk -v allowed="$allowed" 'BEGIN { n = split(allowed, r, ","); for (i = 1; i <= n; i++) {
      if (split(r[i], ab, "-") == 1) ab[2] = ab[1]; for (c = ab[1]; c <= ab[2]; c++) want["cpu" c] = 1 } }
    $1 in want { busy += $2 + $3 + $4 + $7 + $8 + $9; idle += $5 + $6 }
    END { print busy + 0, idle + 0 }' /proc/stat
}
read -r busy0 idle0 < <(cpu_ticks)
# The WoW64 root is made by the first suite that needs it; where that
# fails, the others of this run say so at once instead of trying again.
export WOW64_ROOT_RUN="$$.$t_start"
echo "disk: $(df -Pk build | awk 'NR == 2 { printf "%.1f", $4 / 1048576 }') GB free in build/"
t_suites=$(date +%s)
suite host-unit ./build/host/host_tests --gtest_brief=1
suite fuzz tests/fuzz/run.sh "${fuzz_args[@]}"
if [ "$serial" = 1 ]; then
  lane_host
  lane_win64
  lane_win32
  lane_kit
  lane_kit2
else
  lane_kit &
  lane_kit2 &
  lane_host &
  lane_win64 &
  lane_win32 &
  wait
fi

read -r busy1 idle1 < <(cpu_ticks)
echo
echo "== suites (build $(( t_suites - t_start )) s; suites $(( $(date +%s) - t_suites )) s; in all $(( $(date +%s) - t_start )) s)"
passed=0
failed=0
for name in "${ORDER[@]}"; do
  if [ -f "$logs/$name.result" ]; then
    read -r verdict secs rc cpu <"$logs/$name.result"
  else
    verdict=FAIL secs=? rc=? cpu=?
  fi
  printf '%-4s %-18s %5s s  cpu %5s s  (%s)\n' "$verdict" "$name" "$secs" "$cpu" "$logs/$name.log"
  if [ "$verdict" = PASS ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
busy=$(( 100 * (busy1 - busy0) / (busy1 - busy0 + idle1 - idle0 + 1) ))
echo "cores busy $busy% of the suites' time ($(nproc) cores)"
echo "suites: $passed passed, $failed failed"
# The run's record for scripts/figures.sh: what the summary says, and of
# which commit (dirty: with changes not committed).
t_end=$(date +%s)
{
  echo "commit=$(git rev-parse HEAD 2>/dev/null)"
  git diff --quiet HEAD 2>/dev/null || echo "dirty=1"
  echo "date=$(date -u +%Y-%m-%d)"
  echo "cores=$(nproc)"
  echo "machine=$(nproc --all)"
  [ "$serial" = 1 ] && echo "serial=1"
  echo "build=$(( t_suites - t_start ))"
  echo "suites=$(( t_end - t_suites ))"
  echo "total=$(( t_end - t_start ))"
  echo "busy=$busy"
} >"$logs/run"
if [ "$figures" = 1 ]; then
  if [ "$failed" -eq 0 ]; then scripts/figures.sh; else echo "test.sh: a suite failed: docs/figures.md not written"; fi
fi
[ "$failed" -eq 0 ]
