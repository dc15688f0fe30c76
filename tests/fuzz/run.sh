#!/usr/bin/env bash
# Builds the launcher's fuzz target (tests/fuzz/launch_fuzz.cpp) with clang
# under libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# it from the checked-in starting inputs for a bounded time or number of
# inputs.
set -euo pipefail
cd "$(dirname "$0")/../.."

usage() {
  cat <<'EOF'
Usage: tests/fuzz/run.sh [--time SECONDS | --runs N] [--workers N] [--priority]

Builds build/fuzz/launch_fuzz (clang, libFuzzer, ASan, UBSan) and fuzzes the
launcher's whole launch decision and watch from the starting inputs in
tests/fuzz/corpus/ (only read). New inputs go to build/fuzz/corpus/, the
full log to build/fuzz/last-run.log, findings to build/fuzz/findings/.

  --time SECONDS   stop after this many seconds (default 60)
  --runs N         stop after N inputs instead (each worker)
  --workers N      N fuzzers side by side (default 1), one a core: they
                   share build/fuzz/corpus/ and take up each other's new
                   inputs as they go; worker K's log is
                   build/fuzz/last-run-K.log (the first's last-run.log).
                   The closing lines give each worker's inputs and the sum.
  --priority       as root, the fuzzer runs ahead of the machine's other
                   work: in a session and scheduling group of its own at
                   nice -20 (Linux weighs each session's group as one, so
                   the nice value of a task alone would not do), for a
                   whole core's inputs on a busy machine; the build is not
                   raised. Without root it runs as usual.
  --help           this text

Exit codes:
  0  the run ended with no finding
  1  a finding: a crash, a sanitizer report, a broken rule of the target, a
     leak or a hang; the input that shows it is named in the output
  2  bad arguments
  3  the fuzz target could not be built, or did not run to its end

Replay one input: build/fuzz/launch_fuzz FILE (LAUNCH_FUZZ_SHOW=1 prints the
boxes, the programs started and the ticks).
EOF
}

limit=(-max_total_time=60)
priority=0
workers=1
while [ $# -gt 0 ]; do
  case $1 in
    --priority) priority=1; shift ;;
    --time|--runs|--workers)
      if [ $# -lt 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then
        echo "run.sh: $1 needs a positive whole number" >&2
        exit 2
      fi
      case $1 in
        --time) limit=(-max_total_time="$2") ;;
        --runs) limit=(-runs="$2") ;;
        *) workers=$2 ;;
      esac
      shift 2 ;;
    --help|-h) usage; exit 0 ;;
    *) echo "run.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done

build=build/fuzz
if ! command -v clang++ >/dev/null; then
  echo "run.sh: clang++ not found; scripts/install-deps.sh installs it" >&2
  exit 3
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DLAUNCH_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null \
    || { echo "run.sh: configuring $build failed" >&2; exit 3; }
fi
cmake --build "$build" -j"$(nproc)" >/dev/null || { echo "run.sh: building $build failed" >&2; exit 3; }

mkdir -p "$build/corpus" "$build/findings"
log=$build/last-run.log
found_before=$(find "$build/findings" -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' | wc -l)

# One process a worker, as many as the caller asks for (the machine may be
# shared). A single input takes milliseconds, so one that runs 30 s is a
# hang.
# AddressSanitizer holds freed memory back (its quarantine) so that a use
# after the free is caught; by default 256 MB of it, which makes every
# allocation of a long run touch fresh pages. An input frees a few hundred
# kilobytes, so 16 MB still holds back what dozens of inputs freed. It also
# records 30 frames of the stack at every allocation and free, for its
# reports; 8 still reach from the call at fault into the launcher, and a
# finding replayed on its own (build/fuzz/launch_fuzz FILE) shows them all.
# Together the run gets through a third more inputs. ASAN_OPTIONS given by
# the caller come after these and win.
export ASAN_OPTIONS="quarantine_size_mb=16:malloc_context_size=8${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
runner=()
if [ "$priority" = 1 ] && [ "$(id -u)" = 0 ]; then
  # shellcheck disable=SC2016 # expanded by that shell
  runner=(setsid -w sh -c 'echo -20 >/proc/self/autogroup 2>/dev/null; exec nice -n -20 "$@"' sh)
fi
# worker_log K: worker K's log.
worker_log() { if [ "$1" = 1 ]; then echo "$log"; else echo "$build/last-run-$1.log"; fi; }
rm -f "$build"/last-run-*.log
logs=$log
[ "$workers" = 1 ] || logs+=" and $build/last-run-*.log"
pids=()
for ((k = 1; k <= workers; k++)); do
  "${runner[@]}" "$build/launch_fuzz" "${limit[@]}" -max_len=4096 -timeout=30 -print_final_stats=1 \
    -dict=tests/fuzz/launch.dict -artifact_prefix="$build/findings/" \
    "$build/corpus" tests/fuzz/corpus >"$(worker_log "$k")" 2>&1 &
  pids+=($!)
done
rc=0
for ((k = 1; k <= workers; k++)); do
  wait "${pids[k - 1]}" || { r=$?; [ "$rc" -ne 0 ] || rc=$r; }
done

found=$(find "$build/findings" -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' | wc -l)
if [ "$found" -gt "$found_before" ]; then
  for ((k = 1; k <= workers; k++)); do
    grep -E '^launch_fuzz: |ERROR: |runtime error|SUMMARY|Test unit written|^artifact_prefix' "$(worker_log "$k")" >&2 || true
  done
  echo "run.sh: FINDING; whole report in $logs" >&2
  exit 1
fi
if [ "$rc" -ne 0 ]; then
  for ((k = 1; k <= workers; k++)); do tail -20 "$(worker_log "$k")" >&2; done
  echo "run.sh: the fuzz target ended with code $rc and no finding; see $logs" >&2
  exit 3
fi
total=0
for ((k = 1; k <= workers; k++)); do
  l=$(worker_log "$k")
  [ "$workers" = 1 ] || echo "worker $k ($l):"
  # (-a: a log may hold an input's bytes; the last count is this run's.)
  grep -aE '^Done |^stat::number_of_executed_units|^stat::peak_rss_mb' "$l" || true
  grep -aE '^#[0-9]+' "$l" | tail -1
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$l" | tail -1)
  total=$((total + ${n:-0}))
done
[ "$workers" = 1 ] || echo "inputs: $total in all ($workers workers)"
echo "fuzzing: no finding"
