# shellcheck shell=bash
# Helpers shared by tests/gallery/render.sh and scripts/demo.sh: a virtual
# display, a Wine prefix fit for screenshots, the stand-in programs and the
# message catalogue.  Source it; it defines functions and a few variables
# and changes nothing by itself.
#
#   WG_ROOT        the repository
#   WG_WINE        /usr/lib/wine/wine64 (only the 64-bit loader works here)
#   WG_WINESERVER  /usr/lib/wine/wineserver64

WG_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WG_WINE=${WG_WINE:-/usr/lib/wine/wine64}
WG_WINESERVER=${WG_WINESERVER:-/usr/lib/wine/wineserver64}
WG_CATALOGUE=$WG_ROOT/res/catalogue.rc

export WINEDEBUG=-all
# No Mono or Gecko download prompts while a prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEARCH LC_ALL LC_CTYPE LC_MESSAGES

wg_say() { printf '%s\n' "$*"; }
wg_die() { printf '%s: %s\n' "${WG_NAME:-wg}" "$*" >&2; exit 2; }

# Windows form (Z:\...) of an absolute Unix path.
wg_winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# Seconds since $1 (a `date +%s.%N` value), one decimal.
wg_since() { LC_ALL=C awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

# ------------------------------------------------------------- display --

WG_XVFB_PID=""

# wg_start_xvfb WxH: starts Xvfb on the first free display from 300 on (the
# end-to-end suite uses 91 to 160) and exports DISPLAY.
wg_start_xvfb() {
  local size=${1:-1024x768} n i
  command -v Xvfb >/dev/null || wg_die "no Xvfb (run scripts/install-deps.sh)"
  for n in $(seq 300 399); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    WG_XVFB_PID=$!
    for i in $(seq 50); do
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$WG_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$WG_XVFB_PID" 2>/dev/null
    wait "$WG_XVFB_PID" 2>/dev/null
    WG_XVFB_PID=""
  done
  return 1
}

wg_stop_xvfb() {
  if [ -n "$WG_XVFB_PID" ]; then
    kill "$WG_XVFB_PID" 2>/dev/null
    wait "$WG_XVFB_PID" 2>/dev/null
    WG_XVFB_PID=""
  fi
}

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
  (
    export WINEPREFIX=$dir LANG=en_US.UTF-8
    timeout 180 "$WG_WINE" wineboot --init >/dev/null 2>&1
    timeout 60 "$WG_WINE" regedit /S "$(wg_winpath "$dir.reg")" >/dev/null 2>&1
    timeout 60 "$WG_WINESERVER" -w
  )
  rm -f "$dir.reg"
  [ -f "$dir/system.reg" ] || return 1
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
wg_kill_wine() {
  WINEPREFIX=$1 timeout 30 "$WG_WINESERVER" -k >/dev/null 2>&1
  WINEPREFIX=$1 timeout 30 "$WG_WINESERVER" -w >/dev/null 2>&1
  return 0
}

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
  bash "$WG_ROOT/tests/e2e/build-tools.sh" "$dir" >/dev/null ||
    wg_die "building the stand-in programs failed (tests/e2e/build-tools.sh)"
  for t in boxdrv installer reader-60; do
    [ -f "$dir/$t.exe" ] || wg_die "tests/e2e/build-tools.sh made no $t.exe"
  done
}

# The box driver (tests/e2e/tools/boxdrv.c) asks for a screenshot of each
# box by writing DIR\box<N>.rect (WxH+X+Y) and waits for DIR\box<N>.png.
# wg_shot_server DIR, run in the background, takes those shots from the X
# display, cropped to the box, for DIR and for every folder inside DIR (give
# each run a folder of its own there: a shot is never taken twice).
wg_shot_server() {
  local dir=$1 r png
  while :; do
    for r in "$dir"/*.rect "$dir"/*/*.rect; do
      [ -e "$r" ] || continue
      png=${r%.rect}.png
      [ -e "$png" ] && continue
      # -strip and no time chunks: the same box gives the same bytes.
      if import -display "$DISPLAY" -window root -crop "$(tr -d '\r\n' <"$r")" +repage \
        -strip -define png:exclude-chunks=date,time "$png.tmp.png" 2>/dev/null; then
        mv -f "$png.tmp.png" "$png"
      else
        : >"$png" # an empty file: the driver goes on, the caller sees no shot
      fi
    done
    sleep 0.05
  done
}

# ------------------------------------------------------------- catalogue --

# Text of catalogue entry ID (res/catalogue.rc, UTF-8), \n as a line break,
# "" as a quote.  Fails when the entry is absent.
wg_cat_text() {
  local id=$1 line
  line=$(grep -E "^[[:space:]]*$id,[[:space:]]*\"" "$WG_CATALOGUE" | head -n1) || true
  [ -n "$line" ] || { echo "catalogue entry $id missing" >&2; return 1; }
  line=${line#*\"}
  line=${line%\"*}
  line=${line//\"\"/\"}
  line=${line//\\n/$'\n'}
  printf '%s' "$line"
}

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
