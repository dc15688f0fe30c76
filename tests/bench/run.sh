#!/usr/bin/env bash
# Benchmark of the launcher under Wine (a measurement, not a timed test).
#
#   tests/bench/run.sh [--platform win64|win32] [-n RUNS] [--no-idle] [--strict]
#
#   --platform P  win64 (default): dist/win64/SETUP.EXE under this machine's
#               64-bit Wine, against an x86_64 floor; win32: the shipped
#               dist/win32/SETUP.EXE in a 64-bit (WoW64) prefix inside the
#               root of scripts/wow64-root.sh, against an i686 floor, with
#               the reader stand-in and the other helpers built for i686 too
#   -n RUNS     runs of each program (default 20)
#   --no-idle   skip the watch-phase CPU check
#   --strict    exit 1 when a target is missed (default: report only)
#
# 1. Reader-present road. A disc folder (drive D:) holds SETUP.EXE (the
#    x86_64 build, dist/win64/SETUP.EXE), SETUP.ini (Version=5) and
#    SETUP.pdf; a reader stand-in with version 6.0 that records its command
#    line and exits at once is registered under "App Paths\AcroRd32.exe"
#    (in the registry view of the platform's programs).
#    SETUP.EXE's whole run (start, settings, registry, version, start of the
#    reader on the document, exit) is timed against the floor for that work:
#    FLOOR.EXE, a CRT-free program that imports the same system libraries and
#    does nothing but start the reader with the same command line (taken from
#    SETUP.EXE's own first run) through CreateProcessA, as SETUP.EXE does.
#    Both lie on the disc and are started the same way ("wine64 D:\NAME.EXE"), alternately, RUNS times
#    each, with one wineserver kept alive throughout, on a virtual display.
#    Reported: the medians and their ratio (target: at most 1.1), the
#    peak resident memory of each (win64 only; target: SETUP.EXE at most
#    1 MiB above the floor), the
#    processes' own CPU time (win64 only: under 32-bit Wine the program runs
#    in a second process, which the shell does not wait for; target: a
#    ratio of at most 1.05), and the size
#    of dist/win32/SETUP.EXE (target: the budget of tests/compat/check-resources.sh).
# 2. Watch phase. With no reader registered, the launcher asks to install it
#    (the box is answered OK), starts the "installer" (the polling waiter
#    below, which runs on for a minute and never shows the installer's
#    window, so the watcher keeps waiting: an installer that ended unseen
#    would end the watch) and sits in its message loop with its 5-second
#    timer. Over
#    15 s its process's CPU time (utime + stime, /proc/PID/stat) and context
#    switches are sampled every 0.25 s: a timer-driven watcher uses at most
#    10 clock ticks (0.1 s) and wakes only in bursts 5 s apart, at its ticks
#    (at most 8 of the 60 intervals), where anything that polls wakes in
#    most of them; a waiter that polls every 0.5 s is measured alongside and
#    must be flagged, which proves the measure.
#
# Everything lives in build/bench/ (build/bench-win32/ for win32: prefix,
# disc, programs). BENCH_SETUP64 and BENCH_SETUP32 name other builds to
# measure (the one of the platform; the size is always BENCH_SETUP32's).
# Where the machine runs no 32-bit code, the root's 32-bit programs run
# under qemu-i386 (scripts/wow64-root.sh): the win32 figures then measure
# the emulator as much as the programs. Exits 0 when the runs took
# place (targets are reported, and enforced with --strict), 1 when the
# launcher did not do its work (the document was not opened with the
# expected command, the watcher was not waiting, or it woke or used CPU
# between its ticks), 2 when the benchmark could not run.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=wine-lib.sh
. "$here/wine-lib.sh"

ARGV=("$@")
platform=win64
runs=20
idle=1
strict=0
while [ $# -gt 0 ]; do
  case $1 in
    --platform) platform=${2:?--platform needs win64 or win32}; shift 2 ;;
    -n) runs=${2:?-n needs a number}; shift 2 ;;
    --no-idle) idle=0; shift ;;
    --strict) strict=1; shift ;;
    -h|--help) sed -n '2,51p' "$0"; exit 0 ;;
    *) wine_die "unknown argument $1" ;;
  esac
done

wl_platform "$platform" "$0" "${ARGV[@]}"
# BENCH_SETUP64 / BENCH_SETUP32 measure other builds (default: dist/).
setup32=${BENCH_SETUP32:-$root/dist/win32/SETUP.EXE}
if [ "$platform" = win32 ]; then setup=$setup32; else setup=${BENCH_SETUP64:-$WINE_SETUP}; fi
work=$root/build/bench$WINE_SUFFIX
disc=$work/disc
tools=$work/tools

wl_need_tools
[ -f "$setup" ] || wine_die "no $setup (build it first: scripts/build.sh)"
[ -f "$setup32" ] || wine_die "no $setup32 (build the i686 target first)"

trap wl_cleanup EXIT
trap 'exit 130' INT TERM

wl_build_tools "$tools"
wl_start_display || wine_die "no virtual display could be started"
wl_prefix "$work/prefix"
"$WINESERVER" -p   # one server for all runs: each start measures the program

# --- the disc and the reader ---------------------------------------------------
reader_dir="$WINEPREFIX/drive_c/Program Files/Reader Stand-in"
reader_log="$reader_dir/AcroRd32.exe.log"
mkdir -p "$reader_dir"
cp "$tools/reader.exe" "$reader_dir/AcroRd32.exe"
rm -f "$reader_log"
wl_set_reader 'C:\Program Files\Reader Stand-in\AcroRd32.exe'

rm -rf "$disc"
mkdir -p "$disc"
cp "$setup" "$disc/SETUP.EXE"
printf '[Install]\r\nAppPath=Reader\\Setup.exe\r\nVersion=5\r\nLanguage=1\r\n' >"$disc/SETUP.ini"
printf '%%PDF-1.4\n' >"$disc/SETUP.pdf"
ln -sfn "$disc" "$WINEPREFIX/dosdevices/d:"
cd "$disc" || wine_die "no $disc"

# run NAME: starts D:\NAME under Wine, waits for it and for the reader it
# starts; sets run_ms (wall time of the launcher's process), run_cpu_ms (its
# user + system time) and run_cmd (the command line the reader received).
cpu_file=$work/times.txt
# Sets cpu_now to the user + system time of this shell's ended children, in
# ms (bash's "times", which must run in this shell, not a subshell).
children_cpu_ms() {
  times >"$cpu_file"
  cpu_now=$(awk 'NR == 2 {
                   split($1, u, /[ms]/); split($2, s, /[ms]/)
                   printf "%d\n", (u[1] * 60 + u[2] + s[1] * 60 + s[2]) * 1000 + 0.5 }' "$cpu_file")
}
# prefix_pids GLOB: sets prefix_pid to the running processes of this prefix
# (other Wine prefixes on the machine run programs of their own) whose
# command line matches GLOB; fails when there is none. Under 32-bit Wine a
# program started from the shell runs in a second process with the same
# command line, while the first waits for it. Shell builtins only: /proc is
# read directly.
prefix_pids() {
  local f pid args state env
  prefix_pid=()
  for f in /proc/[0-9]*/cmdline; do
    args=""
    { mapfile -d '' -t args <"$f"; } 2>/dev/null || continue
    # shellcheck disable=SC2053 # GLOB is a pattern
    [[ ${args[*]:-} == $1 ]] || continue
    pid=${f#/proc/}; pid=${pid%/cmdline}
    # An ended process not yet reaped is not running.
    { read -r state <"/proc/$pid/stat"; } 2>/dev/null || continue
    state=${state##*) }
    [ "${state%% *}" = Z ] && continue
    { mapfile -d '' -t env <"/proc/$pid/environ"; } 2>/dev/null || continue
    case " ${env[*]} " in *" WINEPREFIX=$WINEPREFIX "*) prefix_pid+=("$pid") ;; esac
  done
  [ ${#prefix_pid[@]} -gt 0 ]
}
# A reader stand-in of this prefix still running.
reader_running() { prefix_pids '*[Aa][Cc][Rr][Oo][Rr][Dd]32*'; }
run() {
  local name=$1 before c0 c1 t0 t1 rc deadline
  before=$(wl_lines "$reader_log")
  children_cpu_ms; c0=$cpu_now
  t0=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/rss.txt" timeout 60 "$WINE" "D:\\$name" 2>"$work/run.err"
  rc=$?
  t1=$EPOCHREALTIME
  children_cpu_ms; c1=$cpu_now
  run_ms=$(( (${t1/./} - ${t0/./}) / 1000 ))
  run_cpu_ms=$((c1 - c0))
  # Peak resident memory of the largest process of the run, in KiB: the
  # program's own (under 64-bit Wine the program is the process started).
  run_rss_kb=$(tail -n 1 "$work/rss.txt")
  run_cmd=""
  if [ "$rc" -ne 0 ]; then
    echo "$name exited with $rc after $run_ms ms"
    sed 's/^/    /' "$work/run.err"
    return 1
  fi
  wl_wait_lines "$reader_log" $((before + 1)) 15 || { echo "$name: the reader was not started"; return 1; }
  run_cmd=$(wl_reader_line "$reader_log" $((before + 1)))
  # Let the reader's process end before the next run starts.
  deadline=$((SECONDS + 5))
  while reader_running && [ $SECONDS -lt $deadline ]; do sleep 0.02; done
  return 0
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# watch_sample GLOB SECONDS STEP: samples the context switches (all threads)
# and CPU time of the processes of the program whose command line matches
# GLOB (prefix_pids) every STEP seconds for SECONDS, with shell builtins
# only, so that the sampling itself forks nothing. Sets ws_cpu (clock ticks
# used), ws_switches, ws_intervals, ws_active (intervals in which the program
# woke at all), ws_bursts (start times of runs of active intervals), ws_nbursts,
# ws_gaps (seconds between burst starts) and ws_secs; fails when no such
# process runs.
watch_sample() {
  local secs=$2 step=$3 n i t0 now sw cpu prev_sw prev_cpu first_cpu active prev_active=0
  local times=() k v stat f pid pids
  ws_hz=$(getconf CLK_TCK) ws_cpu=0 ws_switches=0 ws_intervals=0 ws_active=0 ws_secs=0
  ws_bursts=none ws_nbursts=0 ws_gaps=""
  prefix_pids "$1" || return 1
  pids=("${prefix_pid[@]}")
  n=$(awk -v s="$secs" -v d="$step" 'BEGIN { printf "%d", s / d }')
  sample_one() {
    sw=0 cpu=0
    for pid in "${pids[@]}"; do
      for f in /proc/"$pid"/task/*/status; do
        while read -r k v _; do
          case $k in voluntary_ctxt_switches:|nonvoluntary_ctxt_switches:) sw=$((sw + v)) ;; esac
        done <"$f"
      done
      read -r stat <"/proc/$pid/stat"
      stat=${stat##*) }
      set -- $stat
      cpu=$((cpu + ${12} + ${13}))
    done
  }
  sample_one
  prev_sw=$sw; prev_cpu=$cpu; first_cpu=$cpu
  t0=$EPOCHREALTIME
  ws_switches=0; ws_active=0; ws_bursts=""; ws_nbursts=0; ws_gaps=""
  for ((i = 1; i <= n; i++)); do
    sleep "$step"
    kill -0 "${pids[@]}" 2>/dev/null || break
    sample_one
    now=$EPOCHREALTIME
    active=0
    [ "$sw" -gt "$prev_sw" ] && active=1
    if [ "$active" = 1 ]; then
      ws_active=$((ws_active + 1))
      if [ "$prev_active" = 0 ]; then
        times+=("$(awk -v a="$t0" -v b="$now" 'BEGIN { printf "%.2f", b - a }')")
      fi
    fi
    ws_switches=$((ws_switches + sw - prev_sw))
    prev_sw=$sw; prev_active=$active
  done
  ws_intervals=$((i - 1))
  ws_cpu=$((cpu - first_cpu))
  ws_secs=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  ws_nbursts=${#times[@]}
  ws_bursts=${times[*]:-none}
  for ((i = 1; i < ${#times[@]}; i++)); do
    ws_gaps+="$(awk -v a="${times[i-1]}" -v b="${times[i]}" 'BEGIN { printf "%.2f", b - a }') "
  done
}

faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

echo "== reader-present road: SETUP.EXE against the floor, $runs runs each =="
echo "platform $platform ($setup), wine: $("$WINE" --version)${WOW64_CPU32:+, 32-bit code: $WOW64_CPU32}, display $DISPLAY, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# SETUP.EXE's first run gives the command line the floor must use.
run SETUP.EXE || { fault "SETUP.EXE did not open the document"; exit 1; }
expected=$run_cmd
echo "document command: $expected"
case $expected in
  *'"D:\SETUP.pdf"') ;;
  *) fault "unexpected document command: $expected" ;;
esac

# The floor, built for this very command line.
esc=${expected//\\/\\\\}
esc=${esc//\"/\\\"}
printf '#define FLOOR_COMMAND "%s"\n' "$esc" >"$work/floor-command.h"
"$MINGW64-gcc" -Os -s -nostdlib -mwindows -I"$work" \
  -o "$disc/FLOOR.EXE" "$here/tools/floor.c" -lkernel32 -luser32 -ladvapi32 ||
  wine_die "building the floor failed"
floor_dlls=$("$MINGW64-objdump" -p "$disc/FLOOR.EXE" | awk '/DLL Name:/ { print toupper($3) }' | sort | tr '\n' ' ')
setup_dlls=$("$MINGW64-objdump" -p "$disc/SETUP.EXE" | awk '/DLL Name:/ { print toupper($3) }' | sort | tr '\n' ' ')
[ "$floor_dlls" = "$setup_dlls" ] || fault "the floor imports $floor_dlls, SETUP.EXE $setup_dlls"

# Warm-up: file cache and server state.
for i in 1 2; do
  run FLOOR.EXE || fault "the floor did not start the reader"
  run SETUP.EXE || fault "SETUP.EXE did not open the document"
done

setup_ms=() floor_ms=() setup_cpu=() floor_cpu=() setup_rss=() floor_rss=()
for i in $(seq 1 "$runs"); do
  if [ $((i % 2)) -eq 1 ]; then order="SETUP.EXE FLOOR.EXE"; else order="FLOOR.EXE SETUP.EXE"; fi
  for p in $order; do
    if ! run "$p"; then
      fault "run $i of $p failed"
      continue
    fi
    [ "$run_cmd" = "$expected" ] || fault "run $i of $p started: $run_cmd"
    if [ "$p" = SETUP.EXE ]; then
      setup_ms+=("$run_ms"); setup_cpu+=("$run_cpu_ms"); setup_rss+=("$run_rss_kb")
    else
      floor_ms+=("$run_ms"); floor_cpu+=("$run_cpu_ms"); floor_rss+=("$run_rss_kb")
    fi
  done
done
[ "$faults" -eq 0 ] || { echo "benchmark: $faults fault(s)"; exit 1; }

m_setup=$(printf '%s\n' "${setup_ms[@]}" | median)
m_floor=$(printf '%s\n' "${floor_ms[@]}" | median)
c_setup=$(printf '%s\n' "${setup_cpu[@]}" | median)
c_floor=$(printf '%s\n' "${floor_cpu[@]}" | median)
ratio=$(awk -v a="$m_setup" -v b="$m_floor" 'BEGIN { printf "%.3f", a / b }')
cratio=$(awk -v a="$c_setup" -v b="$c_floor" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "n/a" }')
r_setup=$(printf '%s\n' "${setup_rss[@]}" | median)
r_floor=$(printf '%s\n' "${floor_rss[@]}" | median)
size=$(stat -c %s "$setup32")

echo "SETUP.EXE wall ms: ${setup_ms[*]}"
echo "FLOOR.EXE wall ms: ${floor_ms[*]}"
if [ "$platform" = win64 ]; then
  echo "SETUP.EXE cpu ms:  ${setup_cpu[*]}"
  echo "FLOOR.EXE cpu ms:  ${floor_cpu[*]}"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf 'median wall time   SETUP.EXE %s ms, floor %s ms, ratio %s (target <= 1.1)\n' "$m_setup" "$m_floor" "$ratio"
if [ "$platform" = win64 ]; then
  printf 'median peak memory SETUP.EXE %s KiB, floor %s KiB, difference %s KiB\n' "$r_setup" "$r_floor" \
    "$(awk -v a="$r_setup" -v b="$r_floor" 'BEGIN { printf "%d", a - b }')"
fi
# Under 32-bit Wine the program runs in a second process, which the shell
# does not wait for: only the first one's CPU time would be seen.
if [ "$platform" = win64 ]; then
  printf 'median CPU time    SETUP.EXE %s ms, floor %s ms, ratio %s\n' "$c_setup" "$c_floor" "$cratio"
fi
budget=$(sed -n 's/^limit=\([0-9][0-9]*\)$/\1/p' "$root/tests/compat/check-resources.sh")
printf 'dist/win32/SETUP.EXE  %d bytes (%.1f KiB; target <= %s bytes)\n' "$size" "$(awk -v s="$size" 'BEGIN { print s / 1024 }')" "${budget:-?}"

missed=0
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.1) }' || { echo "target missed: ratio $ratio > 1.1"; missed=1; }
[ -n "$budget" ] && [ "$size" -le "$budget" ] || { echo "target missed: SETUP.EXE is $size bytes > ${budget:-the budget (none found)}"; missed=1; }

# --- watch phase: no CPU between ticks -----------------------------------------
if [ "$idle" = 1 ]; then
  echo
  echo "== watch phase: CPU between timer ticks =="
  wl_set_reader ""
  cp "$setup" "$disc/WATCH.EXE"
  cp "$tools/poller.exe" "$disc/INSTALL.EXE"
  # Readers 4 and 5 are followed by the installer's window class, which the
  # stand-in installer never shows while it runs: the watcher waits,
  # ticking every 5 s.
  printf '[Install]\r\nAppPath=INSTALL.EXE\r\nVersion=5\r\nLanguage=1\r\n' >"$disc/WATCH.ini"
  "$WINE" 'D:\WATCH.EXE' &
  watch_pid=$!
  # The install question (caption "Note" in English) is answered OK.
  timeout 60 "$WINE" "$(wine_winpath "$tools/okbox.exe")" Note
  answered=$?
  if [ "$answered" -ne 0 ]; then
    fault "the install question did not come up"
  elif ! { deadline=$((SECONDS + 20)); until prefix_pids '*INSTALL.EXE*'; do
             [ $SECONDS -lt $deadline ] || break; sleep 0.05; done; prefix_pids '*INSTALL.EXE*'; }; then
    fault "the installer was not started"
  else
    sleep 6   # past the first tick
    if ! kill -0 "$watch_pid" 2>/dev/null; then
      fault "the launcher ended instead of watching"
    else
      # The same measure, at the same time, of a waiter that polls every
      # half second: it must be flagged, or the measure proves nothing.
      "$WINE" "$(wine_winpath "$tools/poller.exe")" &
      poller_pid=$!
      sleep 1
      ( watch_sample '*poller.exe*' 15 0.25 && echo "$ws_active $ws_intervals $ws_cpu" >"$work/poller.txt" ) &
      sampler_pid=$!
      watch_sample '*WATCH.EXE*' 15 0.25 || fault "the launcher's process was not found"
      wait "$sampler_pid"
      kill "$poller_pid" 2>/dev/null; wait "$poller_pid" 2>/dev/null
      read -r p_active p_intervals p_cpu <"$work/poller.txt" || p_active=""
      kill -0 "$watch_pid" 2>/dev/null || fault "the launcher ended while it should be watching"
      printf 'watching process over %s s: CPU %d clock ticks (%d ms at %d Hz), %d context switches\n' \
        "$ws_secs" "$ws_cpu" $((ws_cpu * 1000 / ws_hz)) "$ws_hz" "$ws_switches"
      printf 'it woke in %d of %d intervals of 0.25 s; bursts of activity at (s): %s\n' \
        "$ws_active" "$ws_intervals" "$ws_bursts"
      # A timer-driven watcher wakes at its 5-second ticks only: 3 or 4 bursts
      # in 15 s, each within one interval or across two. Anything that polls
      # between the ticks wakes in many more intervals.
      [ "$ws_cpu" -le 10 ] || fault "the watcher used $ws_cpu clock ticks of CPU in $ws_secs s"
      if [ "$ws_active" -gt 8 ]; then
        fault "the watcher woke in $ws_active intervals of 0.25 s in $ws_secs s: it does not only wait for its timer"
      elif [ "$ws_nbursts" -lt 2 ]; then
        fault "the watcher did not tick (only $ws_nbursts burst(s) of activity)"
      fi
      if [ -z "$p_active" ]; then
        fault "the polling waiter could not be measured"
      else
        echo "control: a waiter polling every 0.5 s woke in $p_active of $p_intervals intervals (CPU $p_cpu clock ticks)"
        [ "$p_active" -gt 8 ] || fault "the check does not tell a polling waiter ($p_active intervals) from a timer-driven one"
      fi
      for gap in $ws_gaps; do
        awk -v g="$gap" 'BEGIN { exit !(g >= 4.0 && g <= 6.0) }' ||
          fault "bursts $gap s apart, where the timer ticks every 5 s"
      done
    fi
  fi
  kill "$watch_pid" 2>/dev/null
  wait "$watch_pid" 2>/dev/null
fi

if [ "$faults" -gt 0 ]; then
  echo "benchmark: $faults fault(s)"
  exit 1
fi
if [ "$missed" -ne 0 ] && [ "$strict" = 1 ]; then
  exit 1
fi
exit 0
