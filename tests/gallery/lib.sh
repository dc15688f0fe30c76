# shellcheck shell=bash
# Helpers shared by tests/gallery/render.sh and scripts/demo.sh: a virtual
# display, a Wine prefix fit for screenshots and the stand-in programs, on
# top of wine/wine.sh (which it sources: Windows paths, the message
# catalogue, Xvfb, prefixes, the screenshot server).  Source it; it defines
# functions and a few variables and changes nothing but Wine's environment.
#
#   WG_ROOT        the repository
#   WG_WINE        /usr/lib/wine/wine64 (only the 64-bit loader works here),
#                  called as $WINE
#   WG_WINESERVER  /usr/lib/wine/wineserver64, called as $WINESERVER

WG_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../wine/wine.sh
. "$WG_ROOT/wine/wine.sh"
# shellcheck disable=SC2034 # both called by wine/wine.sh too
WINE=${WG_WINE:-/usr/lib/wine/wine64}
# shellcheck disable=SC2034
WINESERVER=${WG_WINESERVER:-/usr/lib/wine/wineserver64}

wine_env clear-locale

# Seconds since $1 (a `date +%s.%N` value), one decimal.
wg_since() { LC_ALL=C awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

# ------------------------------------------------------------- display --

WG_XVFB_PID=""

# wg_start_xvfb WxH: starts Xvfb on the first free display from 300 on (the
# end-to-end suite uses 91 to 199, the benchmark 171 to 230) and exports
# DISPLAY.
wg_start_xvfb() {
  command -v Xvfb >/dev/null || wine_die "no Xvfb (run scripts/install-deps.sh)"
  wine_start_xvfb 300 399 "${1:-1024x768}" || return 1
  WG_XVFB_PID=$WINE_XVFB_PID
  export DISPLAY=$WINE_XVFB_DISPLAY
}

wg_stop_xvfb() { wine_stop_xvfb "$WG_XVFB_PID"; WG_XVFB_PID=""; }

# True when $DISPLAY names an X display whose screen can be read within 10 s.
wg_display_usable() {
  [ -n "${DISPLAY:-}" ] || return 1
  command -v xwd >/dev/null || return 1
  timeout 10 xwd -root -silent -display "$DISPLAY" -out /dev/null 2>/dev/null
}

# ---------------------------------------------------------------- prefix --

# wg_make_prefix DIR [screenshots]: a fresh Wine prefix in DIR (~7 s).
# With "screenshots", Wine draws the frames of its windows itself (no window
# manager runs on Xvfb, so a managed window would show no caption bar), and
# Wine's own fonts (the caption buttons' Marlett among them) are put in the
# prefix's font folder, where this Wine build looks for them.
wg_make_prefix() {
  local dir=$1 mode=${2:-} f
  rm -rf "$dir"
  mkdir -p "$dir"
  {
    printf 'REGEDIT4\r\n\r\n'
    # A crash ends the process with its code instead of a crash dialog.
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n'
    if [ "$mode" = screenshots ]; then
      printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n\r\n'
    fi
    # In a Japanese, Chinese or Korean locale the dialog font becomes one of
    # the Windows CJK fonts ("MS Shell Dlg" -> "MS UI Gothic", "SimSun",
    # "Gulim") and the caption font links to them.  None of them is here, so
    # those names stand for the matching Noto Sans CJK face of Debian's
    # fonts-noto-cjk; without it the glyphs show as empty boxes.
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for f in "MS UI Gothic=JP" "MS Gothic=JP" "MS PGothic=JP" "MS Mincho=JP" "MS PMincho=JP" \
      SimSun=SC NSimSun=SC SimHei=SC Gulim=KR GulimChe=KR Dotum=KR Batang=KR \
      PMingLiU=TC MingLiU=TC; do
      printf '"%s"="Noto Sans CJK %s"\r\n' "${f%=*}" "${f#*=}"
    done
    printf '\r\n'
  } >"$dir.reg"
  wine_boot_prefix "$dir" 180 en_US.UTF-8 "$dir.reg" || { rm -f "$dir.reg"; return 1; }
  rm -f "$dir.reg"
  grep -q '"SimSun"="Noto Sans CJK SC"' "$dir/user.reg" || return 1
  if [ "$mode" = screenshots ]; then
    grep -q '"Managed"="N"' "$dir/user.reg" || return 1
  fi
  if [ -d /usr/share/wine/fonts ]; then
    mkdir -p "$dir/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$dir/drive_c/windows/Fonts/" 2>/dev/null
  fi
  return 0
}

# wg_kill_wine PREFIX: ends every Wine process of that prefix.
wg_kill_wine() { wine_kill_server "$1" 30 wait; }

# True when fontconfig knows the CJK faces that the prefix's font
# replacements name (Debian's fonts-noto-cjk).
wg_have_cjk_fonts() {
  local l
  command -v fc-list >/dev/null || return 1
  for l in JP SC KR; do
    fc-list "Noto Sans CJK $l" family | grep -q . || return 1
  done
}

# ----------------------------------------------------------- stand-ins --

# wg_build_tools DIR: the end-to-end suite's stand-ins (reader, installer,
# box driver, ...) built into DIR; rebuilt only when their sources changed.
wg_build_tools() {
  local dir=$1 t
  wine_build_programs "$dir" ||
    wine_die "building the stand-in programs failed (wine/build-programs.sh)"
  for t in boxdrv installer reader-60 menu; do
    [ -f "$dir/$t.exe" ] || wine_die "wine/build-programs.sh made no $t.exe"
  done
}

# wg_shot_server DIR: the screenshots of wine/wine.sh's
# wine_shot_server, stripped of metadata and time chunks: the same box gives
# the same bytes.
wg_shot_server() { wine_shot_server "$1" 0.05 -strip -define png:exclude-chunks=date,time; }

# ------------------------------------------------------------- driver --

# A box line of the driver has tab-separated fields with \\ \t \r \n escapes.
wg_unesc() {
  local s=$1
  s=${s//\\\\/$'\x01'}
  s=${s//\\n/$'\n'}
  s=${s//\\r/$'\r'}
  s=${s//\\t/$'\t'}
  s=${s//$'\x01'/\\}
  printf '%s' "$s"
}
