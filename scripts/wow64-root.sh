#!/usr/bin/env bash
# A Debian root whose Wine runs 32-bit Windows programs in a 64-bit (WoW64)
# prefix, as 64-bit Windows does: where the tests run the shipped i686
# dist/win32/SETUP.EXE.
#
#   scripts/wow64-root.sh [--fresh] check
#   scripts/wow64-root.sh [--fresh] run COMMAND [ARG...]
#
#   check     make the root unless a working one is cached, and check that
#             its Wine runs 32-bit programs, with and without relocations;
#             prints what it found
#   run       the same, then COMMAND inside the root, from the current folder
#   --fresh   make the root anew even when the cached one works
#
# The root is Debian 13 "trixie" (amd64 with i386 added) in build/wow64-root
# (about 4.5 GB), made with mmdebstrap from the Debian mirror of this machine's
# apt configuration. It holds Wine 10 in its classic WoW64 build (wine64 and
# the 32-bit wine32:i386, which runs 32-bit programs in 32-bit processes),
# Xvfb, ImageMagick, inotify-tools, every locale, a CJK font and the
# MinGW-w64 compilers for the programs the tests build, and wixl (msitools
# 0.106, whose wizard support Debian 12's lacks), which builds the tests'
# Windows Installer packages. Where this machine cannot run
# 32-bit code (some virtual machines give user programs no 32-bit code
# segment), the root's qemu-i386 runs the 32-bit processes instead,
# registered through a binfmt_misc instance of the root's own user
# namespace, so that nothing of it reaches the rest of the machine.
#
# WOW64_CPU32=qemu-i386 in the caller's environment makes the root take the
# qemu-i386 road even where this machine runs 32-bit code itself, to try
# that road here.
#
# Making it needs about 6 GB free in build/; a failed mmdebstrap is tried
# once more, and prints the lines of its log that say why. Within one
# scripts/test.sh run (WOW64_ROOT_RUN), a root that could not be made is
# not tried again by each later suite.
#
# A cached root is reused while its package list is the one below and the
# check passes: the i386 Wine DLL folder is not empty and a tiny i686
# program (wine/wow64-probe.c) ends with its exit code 42, which it gives
# only when it runs under WoW64; otherwise the root is made again, once.
# The same program linked without relocations (image base 0x400000, as
# most installers are) must end with 42 too; when only it fails, the
# script stops with the reason, since a new root would not change that.
# run takes a check passed earlier since the machine last started, for
# the same root, probe and road (build/wow64-root.checked).
#
# COMMAND runs as root in its own mount, PID and user namespaces, chrooted,
# with /dev, /proc, /sys, a fresh /tmp and this repository (at the same
# path) mounted: every process it starts ends with it. Its environment is
# PATH, HOME, TERM, LANG=C.UTF-8, a private XDG_RUNTIME_DIR, WOW64_ROOT_INSIDE=1,
# WOW64_CPU32 (how 32-bit code runs: "native" or "qemu-i386") and the
# caller's E2E_* and BENCH_* variables. Wine is /usr/lib/wine/wine64 with
# /usr/lib/wine/wineserver64 there.
#
# Exit code: check: 0 when the root works, 1 when its Wine does not run
# 32-bit programs (or not those without relocations), 2 when it could not
# be made; run: COMMAND's, or those.
set -uo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
ROOT_DIR=$REPO/build/wow64-root
SUITE=trixie
PKGS=(
  wine wine64 wine32:i386 qemu-user-static
  xvfb xauth imagemagick locales-all fonts-wqy-zenhei inotify-tools
  gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686 gcc-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
  wixl
)
STAMP="$SUITE ${PKGS[*]}"
PROBE_SRC=$REPO/wine/wow64-probe.c
PROBE_EXE=$REPO/build/wow64-probe.exe
PROBE_FIXED_EXE=$REPO/build/wow64-probe-fixed.exe
# The probe's prefix lives in the root: made once, with the root.
PROBE_PREFIX=/var/lib/wow64-probe
WINE64=/usr/lib/wine/wine64
WINE32=/usr/lib/wine/wine

say() { printf 'wow64-root: %s\n' "$*" >&2; }
die() { say "$1"; exit "${2:-2}"; }

# ------------------------------------------------------------ inside --

# Where 32-bit code runs through qemu-i386, Wine's 32-bit loader must not
# start the usual way. qemu-i386 loads a position-independent main program
# at 0x400000 (the kernel's own loader puts it near 0x56555000), and
# /usr/lib/wine/wine is one: it would sit where every 32-bit Windows program
# without relocations must be mapped, and those fail with "failed to create
# main module ..., status c0000018". So the loader is started through the
# dynamic linker, and the dynamic linker, itself position-independent, is
# given a fixed address high above the Windows programs' space (where the
# kernel puts it too): a copy whose program headers say "executable, loaded
# at LDSO_BASE", which qemu maps there. The loader it then maps goes where
# qemu places files at run time, above the first 1 GB.
#
# The copy lives in QEMU_DIR in the root's own /tmp, laid out like /usr:
# Wine finds its libraries and data from the folder of its running program,
# which is now the copy's (lib/wine), so lib/wine holds links to the real
# loader programs, and lib/i386-linux-gnu, lib/x86_64-linux-gnu and share
# lead to /usr's. QEMU_DIR/qemu-i386 is what binfmt_misc calls for every
# 32-bit program: Wine's loader goes through the copy, anything else
# straight to qemu-i386.
QEMU_DIR=/tmp/.qemu-i386
LDSO=/usr/lib/i386-linux-gnu/ld-linux.so.2
LDSO_BASE=0xf7f00000

# qemu_layout ROOT: makes QEMU_DIR in ROOT (see above).
qemu_layout() {
  local r=$1 d=$1$QEMU_DIR f
  command -v python3 >/dev/null || { say "no python3 (run scripts/install-deps.sh)"; return 1; }
  mkdir -p "$d/lib/wine" || return 1
  for f in "$r"/usr/lib/wine/*; do ln -s "/usr/lib/wine/${f##*/}" "$d/lib/wine/${f##*/}" || return 1; done
  ln -s /usr/lib/i386-linux-gnu "$d/lib/i386-linux-gnu" && ln -s /usr/lib/x86_64-linux-gnu "$d/lib/x86_64-linux-gnu" &&
    ln -s /usr/share "$d/share" || return 1
  # The copy of the dynamic linker: ELF type ET_DYN becomes ET_EXEC, and the
  # entry and each loadable segment move up by the base. The linker finds
  # its own address at run time and relocates itself by it, so it runs
  # there unchanged; the other headers stay as they are, relative to that
  # address (its GNU_RELRO among them).
  python3 - "$r$LDSO" "$d/lib/wine/ld-linux.so.2" "$LDSO_BASE" <<'EOF' || return 1
import os, struct, sys
src, dst, base = sys.argv[1], sys.argv[2], int(sys.argv[3], 0)
elf = bytearray(open(src, "rb").read())
if elf[:6] != b"\x7fELF\x01\x01" or struct.unpack_from("<H", elf, 16)[0] != 3:
    sys.exit("%s: not a 32-bit little-endian ET_DYN ELF file" % src)
struct.pack_into("<H", elf, 16, 2)
entry, phoff = struct.unpack_from("<II", elf, 24)
struct.pack_into("<I", elf, 24, entry + base)
phentsize, phnum = struct.unpack_from("<HH", elf, 42)
for i in range(phnum):
    at = phoff + i * phentsize
    p_type, _, vaddr, paddr = struct.unpack_from("<IIII", elf, at)
    if p_type == 1:
        struct.pack_into("<II", elf, at + 8, vaddr + base, paddr + base)
open(dst, "wb").write(elf)
os.chmod(dst, 0o755)
EOF
  cat >"$d/qemu-i386" <<EOF || return 1
#!/bin/sh
# Called by binfmt_misc with a 32-bit program's path and its arguments.
case \$(readlink -f "\$1") in
  /usr/lib/wine/wine) exec /usr/bin/qemu-i386-static $QEMU_DIR/lib/wine/ld-linux.so.2 "\$@" ;;
esac
exec /usr/bin/qemu-i386-static "\$@"
EOF
  chmod 755 "$d/qemu-i386"
}

# Runs as PID 1 of the new namespaces (see enter): mounts, then chroot.
if [ "${1:-}" = __enter ]; then
  cwd=$2 cpu=native
  shift 2
  r=$ROOT_DIR
  mount --rbind /dev "$r/dev" && mount -t proc proc "$r/proc" && mount --rbind /sys "$r/sys" &&
    mount -t tmpfs -o mode=1777 tmpfs "$r/tmp" && mkdir -p "$r$REPO" && mount --bind "$REPO" "$r$REPO" ||
    die "cannot mount the file systems of $r"
  # 32-bit code runs natively where the kernel lets it; otherwise qemu-i386
  # runs every 32-bit ELF program started inside the root. WOW64_CPU32=qemu-i386
  # from the caller takes that road even where 32-bit code runs natively
  # (binfmt_misc comes before the kernel's own ELF loader).
  if [ "${WOW64_CPU32:-}" = qemu-i386 ] || ! chroot "$r" "$WINE32" --version >/dev/null 2>&1; then
    cpu=qemu-i386
    qemu_layout "$r" || die "cannot prepare the qemu-i386 start of Wine's 32-bit loader in $r/tmp"
    mount -t binfmt_misc binfmt_misc "$r/proc/sys/fs/binfmt_misc" ||
      die "this machine runs no 32-bit code, and binfmt_misc cannot be mounted for the root"
    printf ':qemu-i386:M::%s:%s:%s:' \
      '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00' \
      '\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff' \
      "$QEMU_DIR/qemu-i386" >"$r/proc/sys/fs/binfmt_misc/register" ||
      die "cannot register qemu-i386 for 32-bit programs"
  fi
  mkdir -m 700 "$r/tmp/runtime"
  envs=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "TERM=${TERM:-dumb}"
    LANG=C.UTF-8 XDG_RUNTIME_DIR=/tmp/runtime WOW64_ROOT_INSIDE=1 "WOW64_CPU32=$cpu")
  while IFS= read -r v; do envs+=("$v=${!v}"); done < <(compgen -e | grep -E '^(E2E|BENCH)_')
  exec chroot "$r" /usr/bin/env -i "${envs[@]}" /bin/sh -c 'cd "$1" 2>/dev/null || cd /; shift; exec "$@"' sh "$cwd" "$@"
fi

# COMMAND in the root, in namespaces of its own: "${ENTER[@]}" COMMAND...
# (Interrupting it from the terminal reaches COMMAND; ending it from
# outside means ending the first process inside, the child of unshare.)
ENTER=(unshare --user --map-root-user --mount --pid --fork --kill-child "$0" __enter "$PWD")

# ------------------------------------------------------------- making --

# The Debian mirror this machine's apt uses for its own release.
mirror() {
  local codename
  codename=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
  apt-get indextargets --no-release-info --format '$(RELEASE) $(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
    awk -v c="$codename" '$1 == c { print $2; exit }'
}

# The root takes about 4.5 GB, and apt's downloads need room beside it
# while it is made.
ROOT_NEEDS_KB=$((6 * 1024 * 1024))
# A make that failed in this test run (WOW64_ROOT_RUN, set by
# scripts/test.sh) is not tried again by every suite after it: each try
# costs minutes and would fail the same way.
FAILED=$ROOT_DIR.failed

# why_failed LOG: the lines of an mmdebstrap log that say why it failed.
why_failed() {
  grep -E -m 20 'dpkg: error|No space left|Failed to fetch|Hash Sum|Errors were encountered|^E: |^W: ' "$1" >&2
  tail -n 3 "$1" >&2
}

make_root() {
  local uri t0 log=$ROOT_DIR.log try free
  if [ -n "${WOW64_ROOT_RUN:-}" ] && [ "$(head -n 1 "$FAILED" 2>/dev/null)" = "$WOW64_ROOT_RUN" ]; then
    die "the root could not be made earlier in this run: $(sed -n 2p "$FAILED")"
  fi
  command -v mmdebstrap >/dev/null || die "no mmdebstrap (run scripts/install-deps.sh)"
  uri=$(mirror)
  [ -n "$uri" ] || die "no Debian mirror found in the apt configuration (apt-get indextargets)"
  unmount_new
  rm -rf "$ROOT_DIR" "$ROOT_DIR.new"
  free=$(df -Pk "${ROOT_DIR%/*}" | awk 'NR == 2 { print $4 }')
  if [ "${free:-0}" -lt "$ROOT_NEEDS_KB" ]; then
    root_failed "$((free / 1024)) MB free in ${ROOT_DIR%/*}, and the root needs about $((ROOT_NEEDS_KB / 1024 / 1024)) GB"
  fi
  say "making $ROOT_DIR: Debian $SUITE with Wine, from $uri (several minutes, about 4.5 GB) ..."
  t0=$SECONDS
  # A mirror that fails for a moment (a download cut short, a package list
  # being replaced) gets a second try; a second failure is the answer.
  for try in 1 2; do
    # The unstable and testing suites' Release files can be past their
    # Valid-Until date on a mirror; the check is off for whichever suite.
    if mmdebstrap --variant=minbase --mode=root --architectures=amd64,i386 \
      --aptopt='Acquire::Check-Valid-Until "false"' --include="$(IFS=,; printf '%s' "${PKGS[*]}")" \
      "$SUITE" "$ROOT_DIR.new" "deb $uri $SUITE main" >"$log" 2>&1; then
      break
    fi
    unmount_new
    rm -rf "$ROOT_DIR.new"
    say "mmdebstrap failed (try $try of 2); from its log:"
    why_failed "$log"
    [ "$try" = 1 ] || root_failed "mmdebstrap failed twice (whole log: $log)"
    cp "$log" "$log.1"
    sleep "${WOW64_ROOT_RETRY_WAIT:-10}"
  done
  unmount_new
  printf '%s\n' "$STAMP" >"$ROOT_DIR.new/.wow64-root"
  mv "$ROOT_DIR.new" "$ROOT_DIR"
  rm -f "$FAILED"
  say "root made in $((SECONDS - t0)) s"
}

# mmdebstrap may leave /proc mounted in the new root ("target is busy"):
# under it, the repository's bind mount of a later run would be refused,
# and removing the folder would reach into what is mounted.
unmount_new() {
  findmnt -rn -o TARGET | grep -F "$ROOT_DIR.new/" | sort -r | while IFS= read -r m; do umount -l "$m"; done
}

# root_failed WHY: stops, and tells the later suites of this run (above).
root_failed() {
  [ -z "${WOW64_ROOT_RUN:-}" ] || printf '%s\n%s\n' "$WOW64_ROOT_RUN" "$1" >"$FAILED"
  die "$1"
}

# build_probe EXE [LDFLAGS...]: builds the i686 probe into EXE unless it is
# newer than its source.
build_probe() {
  local exe=$1
  shift
  [ -x "$exe" ] && [ "$exe" -nt "$PROBE_SRC" ] && return 0
  mkdir -p "${exe%/*}"
  i686-w64-mingw32-gcc -Os -s -nostdlib -mwindows "$@" -o "$exe" "$PROBE_SRC" -lkernel32 ||
    die "cannot build the 32-bit probe $exe (run scripts/install-deps.sh)"
}

# check_root: the root's Wine runs 32-bit programs under WoW64, with and
# without relocations. Prints what it found; fails with the reason on
# stderr: 1 when the root itself is at fault (making it again may help), 3
# when only the program without relocations does not start (it would not).
check_root() {
  local out rc version how why
  build_probe "$PROBE_EXE"
  # The fixed probe is the same program linked the way most installers are:
  # no relocations, so it can only be mapped at its image base, 0x400000.
  build_probe "$PROBE_FIXED_EXE" -Wl,--disable-dynamicbase,--disable-reloc-section
  # Read into a variable first: grep -q leaving a pipe early may fail the
  # writer with SIGPIPE under pipefail.
  headers=$(i686-w64-mingw32-objdump -p "$PROBE_FIXED_EXE")
  grep -q '^ImageBase[[:space:]]*00400000$' <<<"$headers" &&
    grep -q 'relocations stripped' <<<"$headers" ||
    die "$PROBE_FIXED_EXE was linked with relocations or not at 0x400000: it proves nothing"
  out=$("${ENTER[@]}" /bin/sh -c '
    v=$("$1" --version 2>/dev/null) || v="no Wine"
    echo "version $v"
    echo "cpu $WOW64_CPU32"
    echo "dlls $(ls /usr/lib/i386-linux-gnu/wine/i386-windows 2>/dev/null | wc -l)"
    export WINEDEBUG=-all WINEPREFIX=$2 WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    timeout 900 "$1" "$3" >/dev/null 2>&1
    echo "probe $?"
    err=$(timeout 300 "$1" "$4" 2>&1 >/dev/null)
    echo "fixed $?"
    printf "%s\n" "$err" | grep -m1 "^wine:" | sed "s/^/why /"
    timeout 60 "$5" -k >/dev/null 2>&1
    exit 0' sh "$WINE64" "$PROBE_PREFIX" "Z:${PROBE_EXE//\//\\}" "Z:${PROBE_FIXED_EXE//\//\\}" \
    "${WINE64%/*}/wineserver64")
  rc=$?
  [ "$rc" = 0 ] || { say "the root could not be entered (exit code $rc)"; return 1; }
  version=$(sed -n 's/^version //p' <<<"$out")
  how="$(sed -n 's/^cpu //p' <<<"$out") 32-bit code"
  if [ "$(sed -n 's/^dlls //p' <<<"$out")" = 0 ]; then
    say "$version in $ROOT_DIR runs no 32-bit programs: its i386-windows folder is empty"
    return 1
  fi
  rc=$(sed -n 's/^probe //p' <<<"$out")
  case $rc in
    42) ;;
    41) say "$version in $ROOT_DIR ran the 32-bit probe, but not under WoW64 (a 32-bit prefix?)"; return 1 ;;
    *) say "$version in $ROOT_DIR does not run 32-bit programs ($how): the i686 probe ended with $rc, not 42"; return 1 ;;
  esac
  rc=$(sed -n 's/^fixed //p' <<<"$out")
  if [ "$rc" != 42 ]; then
    why=$(sed -n 's/^why //p' <<<"$out")
    say "$version in $ROOT_DIR ($how) runs 32-bit programs, but not those without relocations:" \
      "${PROBE_FIXED_EXE#"$REPO"/} ended with $rc, not 42${why:+ ($why)}"
    return 3
  fi
  say "$version runs 32-bit programs under WoW64 ($how), with and without relocations, in $ROOT_DIR"
}

# check_key: what a passed check holds for. It is remembered (CHECKED)
# until the machine starts again, the root or the probe changes, or
# another road for 32-bit code is asked for: without it every "run" would
# start Wine in the root once more to learn what it already knows.
CHECKED=$ROOT_DIR.checked
check_key() {
  printf '%s|%s|%s|%s|%s\n' "$STAMP" "${WOW64_CPU32:-auto}" "$(cat /proc/sys/kernel/random/boot_id 2>/dev/null)" \
    "$(stat -c %Y "$ROOT_DIR/.wow64-root" 2>/dev/null)" "$(sha256sum <"$PROBE_SRC" | cut -c1-16)"
}

# ------------------------------------------------------------- command --

fresh=0
while [ $# -gt 0 ]; do
  case $1 in
    --fresh) fresh=1; shift ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) break ;;
  esac
done
cmd=${1:-}
case $cmd in
  check) [ $# = 1 ] || die "check takes no argument" ;;
  run) shift; [ $# -gt 0 ] || die "run needs a command" ;;
  *) die "usage: scripts/wow64-root.sh [--fresh] check | run COMMAND [ARG...] (--help tells more)" ;;
esac
[ "$(id -u)" = 0 ] || die "must run as root (mmdebstrap, chroot and mounts)"

mkdir -p "$REPO/build"
exec 9>"$ROOT_DIR.lock"
flock 9
rc=0
if [ "$fresh" = 1 ] || [ "$(cat "$ROOT_DIR/.wow64-root" 2>/dev/null)" != "$STAMP" ]; then
  rm -f "$CHECKED"
  make_root
  check_root || die "the root made from Debian $SUITE cannot serve: see above" 1
elif [ "$cmd" = run ] && [ "$(cat "$CHECKED" 2>/dev/null)" = "$(check_key)" ]; then
  :
else
  rm -f "$CHECKED"
  check_root
  rc=$?
fi
case $rc in
  # The root runs programs with relocations, so it is whole: the fault is in
  # how 32-bit processes start on this machine, which a new root would not mend.
  3) die "32-bit Windows programs without relocations (most installers) cannot start in this root" 1 ;;
  1)
    say "the cached root does not work: making it again"
    make_root
    check_root || die "the root made from Debian $SUITE cannot serve: see above" 1 ;;
esac
check_key >"$CHECKED"
exec 9>&-

[ "$cmd" = run ] || exit 0
exec "${ENTER[@]}" "$@"
