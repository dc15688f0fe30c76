#!/usr/bin/env bash
# scripts/sign.sh with throw-away certificates made here:
#  - signs a copy of dist/win32/SETUP.EXE; osslsigncode verifies the
#    signature against the certificate; a byte changed afterwards fails it;
#  - the signed file passes the shipped-file checks, whose size budget counts
#    the file without its signature; a file over the budget without its
#    signature still fails when signed;
#  - signing again replaces the signature;
#  - a time stamp from a local RFC 3161 server (openssl ts) is verified;
#  - wrong or missing arguments give the documented exit codes.
# Works in build/sign-test/; dist/ is not touched.
#
#   tests/kit/sign-test.sh        (OSSLSIGNCODE=path picks another osslsigncode)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib.sh"
sign=$root/scripts/sign.sh
peres=$root/scripts/kit/peres.py
tool=${OSSLSIGNCODE:-osslsigncode}
work=$root/build/sign-test
shipped=$root/dist/win32/SETUP.EXE
# The shipped file's size budget, as the resource checks hold it.
budget=$(sed -n 's/^limit=\([0-9][0-9]*\)$/\1/p' "$root/tests/compat/check-resources.sh")
[ -n "$budget" ] || { echo "sign-test: no size budget (limit=) in tests/compat/check-resources.sh"; exit 2; }

[ -f "$shipped" ] || { echo "sign-test: no $shipped (run scripts/build.sh)"; exit 2; }
command -v "$tool" >/dev/null || { echo "sign-test: no $tool (scripts/install-deps.sh)"; exit 2; }
echo "sign-test: $("$tool" --version 2>&1 | head -1)"
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2

TSA_PID=""
trap '[ -n "$TSA_PID" ] && kill "$TSA_PID" 2>/dev/null' EXIT

# --- throw-away certificates ----------------------------------------------------
# A code-signing certificate (3072-bit key: the signature then takes the
# signed file past 32 KiB), another key that does not belong to it, and a
# time-stamping authority.
openssl req -x509 -newkey rsa:3072 -nodes -days 2 -subj "/CN=Test Publisher/O=Kit Test" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout pub.key -out pub.pem >/dev/null 2>&1 || { echo "sign-test: openssl cannot make a certificate"; exit 2; }
openssl genrsa -out other.key 2048 >/dev/null 2>&1
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Test TSA" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=critical,timeStamping" \
  -keyout tsa.key -out tsa.pem >/dev/null 2>&1
openssl pkcs12 -export -inkey pub.key -in pub.pem -passout pass:kit-secret -out pub.p12 >/dev/null 2>&1
echo kit-secret >p12.pass
echo 01 >tsa.serial
cat >tsa.cnf <<EOF
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = $work/tsa.serial
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
EOF

verify() { "$tool" verify -in "$1" -CAfile pub.pem "${@:2}"; }

# --- signing and verifying -------------------------------------------------------
cp "$shipped" SETUP.EXE
unsigned=$(stat -c %s SETUP.EXE)
expect_rc "sign.sh signs" 0 "$sign" --cert pub.pem --key pub.key --url https://example.org/ SETUP.EXE
expect_rc "osslsigncode verifies the signature" 0 verify SETUP.EXE
expect_eq "the file without its signature is the file as built" "$unsigned" \
  "$("$peres" unsigned-size SETUP.EXE)"
expect_eq "the description defaults to FileDescription" "Text description: Document launcher" \
  "$(verify SETUP.EXE 2>/dev/null | grep -o 'Text description: .*')"
signed=$(stat -c %s SETUP.EXE)
echo "     ($unsigned bytes as built, $signed signed)"

expect_rc "Windows 95 checks pass on the signed file" 0 "$root/tests/compat/check-pe.sh" --forbid VERSION SETUP.EXE
out=$("$root/tests/compat/check-resources.sh" SETUP.EXE 2>&1)
rc=$?
expect_eq "resource and size checks pass on the signed file" 0 "$rc"
[ "$rc" = 0 ] || sed 's/^/    /' <<<"$out"
expect_eq "the size budget leaves the signature out" "$unsigned bytes of $budget, not counting its $((signed - unsigned))-byte signature" \
  "$(grep -o "[0-9]* bytes of $budget.*signature" <<<"$out")"

cp SETUP.EXE tampered.exe
off=$(grep -obaF 'Not found AppPath' tampered.exe | head -1 | cut -d: -f1)
printf 'X' | dd of=tampered.exe bs=1 seek="$off" conv=notrunc status=none
expect_rc "a byte changed after signing fails verification" 1 verify tampered.exe

# Over the budget without the signature: still over when signed. The file
# as built is within the budget (the checks above say so); a larger one
# gets no padding at all rather than a count head(1) reads as "all but".
cp "$shipped" big.exe
[ "$unsigned" -le "$budget" ] && head -c $((budget + 1 - unsigned)) /dev/zero >>big.exe
expect_rc "sign.sh signs the oversized file" 0 "$sign" --cert pub.pem --key pub.key big.exe
# (Signing pads the file to a multiple of 8 bytes before the signature.)
out=$("$root/tests/compat/check-resources.sh" big.exe 2>&1)
rc=$?
expect_eq "the signed oversized file fails the budget" "1: is $(( (budget + 8) / 8 * 8 )) bytes, not counting" \
  "$rc: $(grep -o 'is [0-9]* bytes, not counting' <<<"$out")"

# --- signing again, another output, a PKCS#12 bundle ----------------------------------
expect_rc "signing a signed file again" 0 "$sign" --cert pub.pem --key pub.key SETUP.EXE
expect_rc "the new signature verifies" 0 verify SETUP.EXE
expect_eq "it replaced the old one" "$unsigned" "$("$peres" unsigned-size SETUP.EXE)"
expect_eq "one signature on the file" "Number of verified signatures: 1" \
  "$(verify SETUP.EXE 2>/dev/null | grep 'Number of verified signatures')"

cp "$shipped" in.exe
expect_rc "--out and a PKCS#12 bundle with a password file" 0 \
  "$sign" --pkcs12 pub.p12 --pass-file p12.pass --out out.exe in.exe
expect_rc "the --out file verifies" 0 verify out.exe
expect_eq "the input stays unsigned" "$unsigned" "$(stat -c %s in.exe)"

# --- time stamp -----------------------------------------------------------------
"$here/tsa-server.py" tsa.cnf tsa.pem tsa.key >tsa.port 2>tsa.log &
TSA_PID=$!
for _ in $(seq 100); do [ -s tsa.port ] && break; kill -0 "$TSA_PID" 2>/dev/null || break; sleep 0.1; done
if [ -s tsa.port ]; then
  port=$(cat tsa.port)
  cp "$shipped" ts.exe
  expect_rc "signing with --timestamp" 0 "$sign" --cert pub.pem --key pub.key --timestamp "http://127.0.0.1:$port/" ts.exe
  out=$(verify ts.exe -TSA-CAfile tsa.pem 2>&1)
  expect_eq "the time stamp verifies" "Timestamp Server Signature verification: ok" \
    "$(grep -o 'Timestamp Server Signature verification: ok' <<<"$out")"
  expect_eq "the signature verifies with its time stamp" "Signature verification: ok" \
    "$(grep -o '^Signature verification: ok' <<<"$out")"
else
  kit_fail "the local time-stamp server did not start"
  sed 's/^/    /' tsa.log
fi
kill "$TSA_PID" 2>/dev/null
wait "$TSA_PID" 2>/dev/null
TSA_PID=""
# Nothing listens there any more.
cp "$shipped" nots.exe
expect_rc "an unreachable time-stamp server fails the signing" 1 \
  "$sign" --cert pub.pem --key pub.key --timestamp "http://127.0.0.1:$port/" nots.exe
expect_eq "and leaves the file unsigned" "$unsigned" "$(stat -c %s nots.exe)"

# --- refusals ---------------------------------------------------------------------
cp "$shipped" r.exe
# Each case: what, exit code, arguments.
refusals=(
  "a key that is not the certificate's|1|--cert pub.pem --key other.key r.exe"
  "no such certificate file|2|--cert none.pem --key pub.key r.exe"
  "no such key file|2|--cert pub.pem --key none.key r.exe"
  "no such program|2|--cert pub.pem --key pub.key none.exe"
  "not a program|2|--cert pub.pem --key pub.key tsa.cnf"
  "no credentials|2|r.exe"
  "both kinds of credentials|2|--pkcs12 pub.p12 --cert pub.pem --key pub.key r.exe"
  "a wrong bundle password|1|--pkcs12 pub.p12 --pass-file tsa.serial r.exe"
  "an unknown option|2|--sha1 r.exe"
  "--help|0|--help"
)
expect_exit_codes "$sign" "${refusals[@]}"
expect_eq "r.exe is still unsigned" "$unsigned" "$(stat -c %s r.exe)"

kit_summary sign-test
