# Shared by the benchmark (tests/bench/run.sh) and the planted-DLL test
# (tests/compat/planted-dll.sh): a private Wine prefix, a virtual display, and
# the small programs both need. Source it; it defines functions only.
#
# 32-bit Wine cannot run on these machines, and the "wine" wrapper picks it
# for some programs, so wine64 and wineserver64 are called directly and every
# program is the x86_64 build.

WINE=${WINE64:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER64:-/usr/lib/wine/wineserver64}
MINGW64=${MINGW64:-x86_64-w64-mingw32}
BENCH_TOOLS_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/tools

wl_die() { printf '%s: %s\n' "${0##*/}" "$*" >&2; exit 2; }

# Windows form (Z:\...) of an absolute Unix path.
wl_winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

wl_need_tools() {
  [ -x "$WINE" ] || wl_die "no $WINE (run scripts/install-deps.sh)"
  [ -x "$WINESERVER" ] || wl_die "no $WINESERVER (run scripts/install-deps.sh)"
  command -v "$MINGW64-gcc" >/dev/null || wl_die "no $MINGW64-gcc (run scripts/install-deps.sh)"
  command -v "$MINGW64-windres" >/dev/null || wl_die "no $MINGW64-windres (run scripts/install-deps.sh)"
  command -v Xvfb >/dev/null || wl_die "no Xvfb (run scripts/install-deps.sh)"
}

# A virtual display of our own, so that a message box the launcher shows is
# really shown (and waits) instead of failing for want of a display.
WL_XVFB_PID=""
wl_start_display() {
  local n i
  for n in $(seq 171 230); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    WL_XVFB_PID=$!
    for i in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$WL_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$WL_XVFB_PID" 2>/dev/null
    WL_XVFB_PID=""
  done
  return 1
}

# Ends what wl_start_display and wl_prefix started: the prefix's wineserver
# (and with it every Wine process of the prefix) and the display.
wl_cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
  fi
  if [ -n "$WL_XVFB_PID" ]; then
    kill "$WL_XVFB_PID" 2>/dev/null || true
    wait "$WL_XVFB_PID" 2>/dev/null || true
    WL_XVFB_PID=""
  fi
}

# wl_prefix DIR: makes DIR a Wine prefix (wineboot --init once; kept while
# the Wine version is the same) and exports WINEPREFIX and the quiet settings.
wl_prefix() {
  local dir=$1 version
  export WINEPREFIX=$dir WINEDEBUG=-all
  # No Mono or Gecko installer prompts during wineboot.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset WINEARCH
  version=$("$WINE" --version 2>/dev/null)
  if [ "$(cat "$dir/.stamp" 2>/dev/null)" != "$version" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    timeout 300 "$WINE" wineboot --init >/dev/null 2>&1 || true
    timeout 60 "$WINESERVER" -w || true
    [ -f "$dir/system.reg" ] || wl_die "wineboot did not create a prefix in $dir"
    printf '%s' "$version" >"$dir/.stamp"
  fi
}

# wl_regedit FILE: imports a REGEDIT4 file into the prefix.
wl_regedit() {
  timeout 60 "$WINE" regedit /S "$(wl_winpath "$1")" >/dev/null 2>&1 || wl_die "regedit could not import $1"
}

# wl_set_reader WINPATH: the reader's application-path entry (AcroRd32.exe)
# names WINPATH; an empty WINPATH removes the entry.
wl_set_reader() {
  local f="$WINEPREFIX/reader.reg" key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\AcroRd32.exe'
  if [ -n "$1" ]; then
    printf 'REGEDIT4\r\n\r\n[%s]\r\n@="%s"\r\n' "$key" "${1//\\/\\\\}" >"$f"
  else
    printf 'REGEDIT4\r\n\r\n[-%s]\r\n' "$key" >"$f"
  fi
  wl_regedit "$f"
}

# wl_build_tools OUTDIR: the reader stand-in (version 6.0), the box answerer
# and the deliberately polling waiter, rebuilt when older than their sources.
wl_build_tools() {
  local out=$1
  mkdir -p "$out"
  if [ ! -f "$out/reader.exe" ] || [ "$BENCH_TOOLS_SRC/reader.c" -nt "$out/reader.exe" ] ||
     [ "$BENCH_TOOLS_SRC/reader.rc" -nt "$out/reader.exe" ]; then
    "$MINGW64-windres" -O coff -o "$out/reader.res.o" "$BENCH_TOOLS_SRC/reader.rc" &&
      "$MINGW64-gcc" -Os -s -nostdlib -mwindows -e WinMainCRTStartup -o "$out/reader.exe" \
        "$BENCH_TOOLS_SRC/reader.c" "$out/reader.res.o" -lkernel32 ||
      wl_die "building the reader stand-in failed"
  fi
  if [ ! -f "$out/poller.exe" ] || [ "$BENCH_TOOLS_SRC/poller.c" -nt "$out/poller.exe" ]; then
    "$MINGW64-gcc" -Os -s -nostdlib -mwindows -e WinMainCRTStartup -o "$out/poller.exe" \
      "$BENCH_TOOLS_SRC/poller.c" -lkernel32 -luser32 ||
      wl_die "building the poller failed"
  fi
  if [ ! -f "$out/okbox.exe" ] || [ "$BENCH_TOOLS_SRC/okbox.c" -nt "$out/okbox.exe" ]; then
    "$MINGW64-gcc" -Os -s -nostdlib -mwindows -e WinMainCRTStartup -o "$out/okbox.exe" \
      "$BENCH_TOOLS_SRC/okbox.c" -lkernel32 -luser32 ||
      wl_die "building the box answerer failed"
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
