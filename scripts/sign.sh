#!/usr/bin/env bash
# Signs SETUP.EXE with the publisher's code-signing certificate (Authenticode,
# SHA-256), so that Windows names the publisher instead of "Unknown publisher"
# when the program is started from the disc.
#
#   scripts/sign.sh --cert CERT.pem --key KEY.pem [options] [EXE]
#   scripts/sign.sh --pkcs12 BUNDLE.p12 [options] [EXE]
#
#   EXE                the program to sign, in place (default dist/win32/SETUP.EXE)
#   --cert FILE        the certificate, PEM or DER, with the chain up to (not
#                      including) the root when the issuer gave one
#   --key FILE         its private key, PEM or DER
#   --pkcs12 FILE      certificate, chain and key in one PKCS#12 file instead
#   --pass-file FILE   the key's (or bundle's) password, on the first line of FILE
#   --timestamp URL    an RFC 3161 time-stamp server of the publisher's choice
#                      (e.g. the certificate issuer's): the signature then
#                      stays valid after the certificate expires
#   --name TEXT        the program's description in the signature (default:
#                      the version record's FileDescription)
#   --url URL          the publisher's web address in the signature
#   --out FILE         write the signed program there and leave EXE as it is
#   -h, --help         this text
#
# A signature already on the file is replaced. Signing adds one to two
# kilobytes; the size budget of SETUP.EXE counts the file without them
# (the project's checks of the shipped file). Windows 95, 98, Me and NT 4 do not look
# at the signature.
#
# Needs osslsigncode (Debian package osslsigncode, 2.5 or later).
#
# Exit codes: 0 signed; 1 the signing failed (key and certificate do not
# match, wrong password, time-stamp server unreachable or refusing);
# 2 could not run (bad arguments, a file or osslsigncode missing).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${OSSLSIGNCODE:-osslsigncode}

die() { printf 'sign.sh: %s\n' "$*" >&2; exit 2; }
usage() { sed -n '2,/^set -uo/p' "$0" | sed -e '/^set -uo/d' -e 's/^# \{0,1\}//'; }

cert="" key="" pkcs12="" passfile="" tsurl="" name="" url="" out="" exe=""
while [ $# -gt 0 ]; do
  case $1 in
    --cert|--key|--pkcs12|--pass-file|--timestamp|--name|--url|--out)
      [ $# -ge 2 ] || die "$1 needs a value"
      case $1 in
        --cert) cert=$2 ;; --key) key=$2 ;; --pkcs12) pkcs12=$2 ;;
        --pass-file) passfile=$2 ;; --timestamp) tsurl=$2 ;;
        --name) name=$2 ;; --url) url=$2 ;; --out) out=$2 ;;
      esac
      shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) die "unknown option $1 (see --help)" ;;
    *) [ -z "$exe" ] || die "more than one program given: $exe, $1"; exe=$1; shift ;;
  esac
done
exe=${exe:-$root/dist/win32/SETUP.EXE}

command -v "$tool" >/dev/null || die "no $tool (apt-get install osslsigncode, or scripts/install-deps.sh)"
if [ -n "$pkcs12" ]; then
  [ -z "$cert$key" ] || die "give either --pkcs12 or --cert and --key, not both"
  [ -f "$pkcs12" ] || die "$pkcs12: no such file (--pkcs12)"
  credentials=(-pkcs12 "$pkcs12")
else
  [ -n "$cert" ] && [ -n "$key" ] || die "give --cert and --key, or --pkcs12 (see --help)"
  [ -f "$cert" ] || die "$cert: no such file (--cert)"
  [ -f "$key" ] || die "$key: no such file (--key)"
  credentials=(-certs "$cert" -key "$key")
fi
[ -z "$passfile" ] || [ -f "$passfile" ] || die "$passfile: no such file (--pass-file)"
[ -f "$exe" ] || die "$exe: no such file"
[ "$(head -c2 "$exe")" = MZ ] || die "$exe: not a program file"
out=${out:-$exe}

peres=$root/scripts/kit/peres.py
if [ -z "$name" ]; then
  name=$("$peres" version "$exe" FileDescription 2>/dev/null) || name=""
fi

args=(sign "${credentials[@]}" -h sha256)
[ -n "$passfile" ] && args+=(-readpass "$passfile")
[ -n "$name" ] && args+=(-n "$name")
[ -n "$url" ] && args+=(-i "$url")
[ -n "$tsurl" ] && args+=(-ts "$tsurl")

tmp=$(mktemp -d) || die "no temporary folder"
trap 'rm -rf "$tmp"' EXIT

# A signature already there is removed first: the new one replaces it.
src=$exe
unsigned=$("$peres" unsigned-size "$exe") || die "$exe: cannot be read as a program"
if [ "$unsigned" != "$(stat -c %s "$exe")" ]; then
  "$tool" remove-signature -in "$exe" -out "$tmp/unsigned.exe" >"$tmp/log" 2>&1 ||
    { cat "$tmp/log" >&2; die "$exe: its old signature cannot be removed"; }
  src=$tmp/unsigned.exe
  echo "sign.sh: replacing the signature already on $exe"
fi

if ! "$tool" "${args[@]}" -in "$src" -out "$tmp/signed.exe" >"$tmp/log" 2>&1; then
  sed 's/^/  /' "$tmp/log" >&2
  if [ -n "$tsurl" ] && grep -qi 'timestamp\|curl\|connect' "$tmp/log"; then
    echo "sign.sh: signing failed; the time-stamp server $tsurl did not answer as expected" >&2
  else
    echo "sign.sh: signing $exe failed (do the key and the certificate belong together? is the password right?)" >&2
  fi
  exit 1
fi
cp "$tmp/signed.exe" "$out" || die "$out: cannot be written"

total=$(stat -c %s "$out")
size=$("$peres" unsigned-size "$out") || size=$total
printf 'sign.sh: signed %s: %d bytes and a %d-byte signature%s\n' "$out" "$size" "$((total - size))" \
  "$([ -n "$tsurl" ] && echo ", time-stamped by $tsurl")"
