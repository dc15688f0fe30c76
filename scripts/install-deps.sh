#!/usr/bin/env bash
# Installs what the builds, the tests and the publisher's kit (sign.sh, try-disc.sh)
# need on a fresh Debian 12 machine (msitools: msiinfo, with which try-disc.sh reads a
# Windows Installer package on the disc; wixl: the kit tests' small package; wkhtmltopdf:
# tests/gallery's report pictures).
# Packages that are already present are skipped; apt-get update runs once at most.
#
#   scripts/install-deps.sh [-h|--help]
set -euo pipefail
case ${1:-} in
  "") ;;
  -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
  *) echo "install-deps.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
esac

PKGS=(
  cmake g++ make libgtest-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 wine xvfb xauth x11-apps imagemagick locales inotify-tools
  mmdebstrap
  fonts-wqy-zenhei fonts-dejavu-core fonts-liberation fonts-wine fonts-noto-cjk fontconfig
  python3 osslsigncode openssl xorriso nsis time
  msitools wixl wkhtmltopdf
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Locales that give Wine the ANSI code pages the prompts are tested under.
need_locale() { locale -a 2>/dev/null | grep -qi "^$1\.utf-\?8$"; }
for loc in en_US ja_JP ru_RU pl_PL zh_CN ko_KR de_DE cs_CZ hu_HU sv_SE fr_FR nl_NL it_IT es_ES nb_NO da_DK pt_PT fi_FI; do
  if ! need_locale "$loc"; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO localedef -i "$loc" -f UTF-8 "$loc.UTF-8" >/dev/null 2>&1 || true
  fi
done
