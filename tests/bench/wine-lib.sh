# shellcheck shell=bash
# Shared by the benchmark (tests/bench/run.sh) and the planted-DLL test
# (tests/compat/planted-dll.sh): a private Wine prefix, a virtual display, and
# the small programs both need, on top of wine/wine.sh (which it
# sources). Source it; it defines functions, and the script then chooses
# its platform with wl_platform.

# shellcheck source=../../wine/wine.sh
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/wine/wine.sh"
BENCH_TOOLS_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/tools

# wl_platform NAME SCRIPT [ARG...]: runs on that platform (wine_platform in
# wine/wine.sh: win64, or win32 in the WoW64 root, where SCRIPT is
# started again); MINGW64 becomes the MinGW-w64 tool prefix of its programs.
wl_platform() {
  wine_platform "$@"
  MINGW64=$WINE_MINGW
}

wl_need_tools() {
  [ -x "$WINE" ] || wine_die "no $WINE (run scripts/install-deps.sh)"
  [ -x "$WINESERVER" ] || wine_die "no $WINESERVER (run scripts/install-deps.sh)"
  command -v "$MINGW64-gcc" >/dev/null || wine_die "no $MINGW64-gcc (run scripts/install-deps.sh)"
  command -v "$MINGW64-windres" >/dev/null || wine_die "no $MINGW64-windres (run scripts/install-deps.sh)"
  command -v Xvfb >/dev/null || wine_die "no Xvfb (run scripts/install-deps.sh)"
}

# A virtual display of our own, so that a message box the launcher shows is
# really shown (and waits) instead of failing for want of a display.
WL_XVFB_PID=""
wl_start_display() {
  wine_start_xvfb 171 230 1024x768 || return 1
  WL_XVFB_PID=$WINE_XVFB_PID
  export DISPLAY=$WINE_XVFB_DISPLAY
}

# Ends what wl_start_display and wl_prefix started: the prefix's wineserver
# (and with it every Wine process of the prefix) and the display.
wl_cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wine_kill_server "$WINEPREFIX" 0
  fi
  wine_stop_xvfb "$WL_XVFB_PID"
  WL_XVFB_PID=""
}

# wl_prefix DIR: makes DIR a Wine prefix (wineboot --init once; kept while
# the Wine version is the same) and exports WINEPREFIX and the quiet settings.
# The reader stand-in logs beside itself: no E2E_LOG.
wl_prefix() {
  local dir=$1 version
  export WINEPREFIX=$dir
  wine_env
  unset E2E_LOG
  version=$("$WINE" --version 2>/dev/null)
  if [ "$(cat "$dir/.stamp" 2>/dev/null)" != "$version" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    wine_boot_prefix "$dir" 300 "" || wine_die "wineboot did not create a prefix in $dir"
    printf '%s' "$version" >"$dir/.stamp"
  fi
}

# wl_set_reader WINPATH: the reader's application-path entry (AcroRd32.exe)
# names WINPATH; an empty WINPATH removes the entry.
wl_set_reader() {
  local f="$WINEPREFIX/reader.reg"
  wine_app_paths "AcroRd32.exe=$1" >"$f"
  wine_regedit "$f" || wine_die "regedit could not import $f"
}

# wl_reader OUT [nover]: the reader stand-in (wine/programs/reader.c,
# version 6.0, or with "nover" no version record) built into OUT. It logs
# "reader|<command line>" to OUT.log.
wl_reader() {
  local v=6.0
  [ "${2:-}" = nover ] && v=-
  wine_build_reader "$MINGW64-gcc" "$MINGW64-windres" "$1" "$v"
}

# wl_build_tools OUTDIR: the reader stand-in (version 6.0), the box answerer
# and the deliberately polling waiter, rebuilt when older than their sources.
wl_build_tools() {
  local out=$1
  mkdir -p "$out"
  if wine_stale "$out/reader.exe" "${WINE_READER_SOURCES[@]}"; then
    wl_reader "$out/reader.exe" || wine_die "building the reader stand-in failed"
  fi
  if wine_stale "$out/poller.exe" "$BENCH_TOOLS_SRC/poller.c"; then
    "$MINGW64-gcc" -Os -s -nostdlib -mwindows -o "$out/poller.exe" \
      "$BENCH_TOOLS_SRC/poller.c" -lkernel32 -luser32 ||
      wine_die "building the poller failed"
  fi
  if wine_stale "$out/okbox.exe" "$BENCH_TOOLS_SRC/okbox.c"; then
    "$MINGW64-gcc" -Os -s -nostdlib -mwindows -o "$out/okbox.exe" \
      "$BENCH_TOOLS_SRC/okbox.c" -lkernel32 -luser32 ||
      wine_die "building the box answerer failed"
  fi
}

# wl_lines FILE: number of lines in FILE (0 when it is missing).
wl_lines() { if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi; }

# wl_wait_lines FILE N SECONDS: waits until FILE has at least N lines.
wl_wait_lines() {
  local f=$1 n=$2 deadline=$((SECONDS + $3))
  while [ "$(wl_lines "$f")" -lt "$n" ]; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.02
  done
}

# wl_reader_line FILE N: line N of a reader stand-in's log, its command line
# alone (no carriage return, no "reader|").
wl_reader_line() { local l; l=$(sed -n "${2}p" "$1" | tr -d '\r'); printf '%s' "${l#reader|}"; }
