#!/usr/bin/env bash
# scripts/make-disc.sh, from the publisher's files to a checked image:
#  - a disc made from a PDF and the stand-in installer, read back from the
#    image with xorriso: the Joliet names, autorun.inf and the settings byte
#    for byte, the launcher and the document, the label in both volume ids,
#    the dates; the disc folder holds what the image holds; the SHA-256
#    file checks; try-disc's report has no finding;
#  - the same inputs give the same image: twice in a row, and from copies
#    of the files made at another time with SOURCE_DATE_EPOCH;
#  - a Russian disc: its settings and autorun.inf in code page 1251;
#  - Japanese and Chinese launcher names with a 0x5C second byte (表示,
#    乗车): autorun.inf in the disc's code page, read back without a finding;
#  - values that Windows would trim or unquote are written in quotes;
#  - each bad input gets exit code 2 and a message naming the option and
#    the file, and makes nothing; a failed or interrupted mastering leaves
#    nothing half-made, and an earlier disc stays as it was; --force
#    replaces a disc;
#  - a disc with Language=0 and AnyViewer=1, its roads run under Wine: exit
#    code 0 and a report without a finding;
#  - --viewer: the real SumatraPDF in Viewer\ with its licence beside it,
#    Viewer= written; a disc with a viewer and no installer shows the
#    document on every road;
#  - a real Inno Setup installer of SumatraPDF: with the default Class the
#    report proposes Class=TWizardForm; with it, twelve roads without a
#    finding, the wizard pressed through on every installing road and the
#    document in the viewer it put in place, its window shot;
#  - Windows Installer packages (wine/build-msi-package.sh, built at test
#    time): the package disc (AppPath naming the .msi, no Class) and the
#    bootstrapper disc with Class=MsiDialogCloseClass: exit 0, no finding,
#    the licence accepted, Install and Finish pressed at the default pace,
#    the document in the reader the package installed, named, shot, at the
#    installer's end; the bootstrapper without the class: the proposal; a
#    file that is no package renamed .msi: the problem, no road; a package
#    of Acrobat Reader older than Version (wixl on this machine): the
#    problem; the Inno disc at --pace 0: the launcher's looks never find
#    the wizard, and the report says when the document came.
# Works in build/make-disc-test/.
#
#   tests/kit/make-disc-test.sh [-k PATTERN]    (only the groups whose name has PATTERN)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib.sh"
. "$root/wine/wine.sh"
. "$root/tests/lib/sample-disc.sh"
make=$root/scripts/make-disc.sh
work=$root/build/make-disc-test
tools=$root/build/e2e-tools
pattern=""
[ "${1:-}" = -k ] && pattern=${2:-}
group() { [ -z "$pattern" ] || [[ $1 == *"$pattern"* ]]; }

[ -f "$root/dist/win32/SETUP.EXE" ] && [ -f "$root/dist/win64/SETUP.EXE" ] ||
  { echo "make-disc-test: run scripts/build.sh first"; exit 2; }
wine_build_programs "$tools" || { echo "make-disc-test: building the stand-ins failed"; exit 2; }
rm -rf "$work"
in=$work/in
mkdir -p "$in/Extras"
# The publisher's files: the sample document, the stand-in installer and
# its behaviour, a menu program and a folder of extras.
sample_pdf_write "$in/Alpine Atlas.pdf"
cp "$tools/installer.exe" "$in/AcroRdr.exe"
printf '%s\r\n' '[Installer]' 'Show=class' 'Class=InstallShield_Win' 'Title=Sample Reader Setup' \
  "ShowMs=$SAMPLE_INSTALLER_SHOW_MS" "Register=$SAMPLE_READER_WIN" 'RegisterAt=end' >"$in/AcroRdr.cfg"
cp "$tools/menu.exe" "$in/Start.exe"
printf 'Read me first.\r\n' >"$in/Extras/Read me first.txt"
base=(--pdf "$in/Alpine Atlas.pdf" --installer "$in/AcroRdr.exe" --reader-add "$in/AcroRdr.cfg")

# run_make LOG ARGS...: make-disc.sh, its output to LOG; echoes the exit code.
run_make() {
  local log=$1 rc=0
  shift
  "$make" "$@" >"$log" 2>&1 || rc=$?
  echo "$rc"
}
# read_back IMAGE FOLDER: the image's files as Windows reads them (Joliet).
read_back() {
  rm -rf "$2"
  xorriso -osirrox on -read_fs norock -indev "$1" -extract / "$2" >/dev/null 2>&1 && chmod -R u+w "$2"
}
# volume_ids IMAGE: "ISO 9660 id|Joliet id|volume creation date" from the
# volume descriptors.
volume_ids() {
  python3 - "$1" <<'PY'
import sys
f = open(sys.argv[1], "rb").read()
pvd, svd = f[16 * 2048:17 * 2048], f[17 * 2048:18 * 2048]
assert pvd[:6] == b"\x01CD001" and svd[:6] == b"\x02CD001" and svd[88:91] in (b"%/@", b"%/C", b"%/E")
print("%s|%s|%s" % (pvd[40:72].decode("ascii").rstrip(), svd[40:72].decode("utf-16-be").rstrip(),
                    pvd[813:827].decode("ascii")))
PY
}
# leftovers DIR: what a run left beside DIR besides DIR itself.
leftovers() { find "$(dirname "$1")" -maxdepth 1 -name '.make-disc-*' -printf '%f\n'; }

# --- Language=0, AnyViewer=1: the roads under Wine ------------------------------------------------
# The 32-bit launcher reads the 32-bit registry view: the installer is the
# 32-bit build of the stand-in, as a real one would be.
md_roads() {
  local out start rc
  local work=$work/beside   # its .make-disc-* folders apart from the checks of what is left
  mkdir -p "$work"
  mkdir -p "$work/i686"
  cp "$in/AcroRdr.cfg" "$work/i686/"
  if i686-w64-mingw32-gcc -O2 -static -s -mwindows -o "$work/i686/AcroRdr.exe" "$root/wine/programs/installer.c"; then
    out=$work/market
    start=$(date +%s)
    rc=$(run_make "$work/market.log" --pdf "$in/Alpine Atlas.pdf" --installer "$work/i686/AcroRdr.exe" \
      --reader-add "$work/i686/AcroRdr.cfg" --menu "$in/Start.exe" --version 5 --language 0 --any-viewer --out "$out")
    echo "     (make-disc.sh with the roads took $(($(date +%s) - start)) s)"
    expect_eq "roads: Language=0 and AnyViewer=1: exit code" 0 "$rc"
    [ "$rc" != 2 ] || sed 's/^/    /' "$work/market.log" | tail -5
    expect_eq "roads: Language=0 and AnyViewer=1: twelve roads, no finding" "12|" \
      "$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["roads"]))' "$out/report/report.json" 2>&1)|$(findings_of "$out/report/report.md")"
    expect_eq "roads: Language=0 and AnyViewer=1: the settings" "$(printf '%s\n' AnyViewer=1 Language=0)" \
      "$(grep -a -e '^Language=' -e '^AnyViewer=' "$out/disc/SETUP.ini" | tr -d '\r' | sort)"
  else
    kit_fail "roads: the 32-bit installer stand-in could not be built"
  fi
}

# --- interrupted on its roads ------------------------------------------------------------------
# SIGINT while try-disc runs the roads of a --force run: try-disc and its
# Wine programs end, the earlier disc, image and report stay byte for byte.
md_stopped_roads() {
  local work=$work/beside out pid rc earlier
  mkdir -p "$work"
  out=$work/stopped/roads   # a folder of its own: the other groups' runs work beside theirs
  mkdir -p "$work/stopped"
  # Its own copy of the document, dated: the other groups change the one in $in.
  mkdir -p "$work/stopped-in" && cp "$in/Alpine Atlas.pdf" "$work/stopped-in/"
  local base=(--pdf "$work/stopped-in/Alpine Atlas.pdf" --installer "$in/AcroRdr.exe" --reader-add "$in/AcroRdr.cfg"
              --date 2025-01-01)
  run_make "$work/stopped-roads1.log" "${base[@]}" --label First --out "$out" --no-run >"$work/stopped-roads1.rc"
  earlier=$(cd "$out" && sha256sum FIRST.iso FIRST.iso.sha256 report/report.md report/report.json disc/SETUP.ini)
  "$make" "${base[@]}" --label Second --out "$out" --force >"$work/stopped-roads2.log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do grep -q '^try-disc.sh: running the launcher on its roads' "$work/stopped-roads2.log" && break; sleep 0.1; done
  sleep 2
  kill -INT "$pid"
  rc=0
  wait "$pid" || rc=$?
  expect_eq "interrupted roads: SIGINT on the roads: exit 130, said, the earlier disc kept, nothing left" \
    "0|130|1|$earlier|.make-disc.json FIRST.iso FIRST.iso.sha256 disc report|" \
    "$(cat "$work/stopped-roads1.rc" 2>/dev/null || echo 0)|$rc|$(grep -c '^make-disc.sh: interrupted (SIGINT)' "$work/stopped-roads2.log")|$(cd "$out" && sha256sum FIRST.iso FIRST.iso.sha256 report/report.md report/report.json disc/SETUP.ini)|$(ls -A "$out" | LC_ALL=C sort | xargs)|$(leftovers "$out")"
}

# --- the disc's own viewer: --viewer, its licence beside it ------------------------------------
# SumatraPDF's portable build from scripts/real-programs.sh, whose folder
# holds its licence (COPYING, LICENSE.txt): both go beside it in Viewer\.
# Given from a folder without them, the terminal says so, and --viewer-add
# puts a licence there. A disc with a viewer and no installer asks nothing
# and installs nothing: on every road the document shows, in the disc's
# viewer where no new enough reader is.
md_viewer() {
  local sumatra out rc rc2
  local work=$work/beside   # its .make-disc-* folders apart from the checks of what is left
  mkdir -p "$work"
  if "$root/scripts/real-programs.sh" --quiet; then
    sumatra=$root/build/real-programs/sumatrapdf/SumatraPDF-3.4.6-32.exe
    out=$work/viewer
    rc=$(run_make "$work/viewer.log" "${base[@]}" --viewer "$sumatra" --out "$out" --no-run)
    expect_eq "viewer: exit code" 0 "$rc"
    [ "$rc" = 0 ] || sed 's/^/    /' "$work/viewer.log" | tail -5
    read_back "$(ls "$out"/*.iso)" "$work/viewer-read"
    expect_eq "viewer: in Viewer\ with its licence files, on the image" \
      "$(printf '%s\n' COPYING LICENSE.txt SumatraPDF-3.4.6-32.exe)" "$(find "$work/viewer-read/Viewer" -mindepth 1 -printf '%f\n' | LC_ALL=C sort)"
    expect_eq "viewer: the licence is the one beside it, the viewer the file given" "same same" \
      "$(cmp -s "$work/viewer-read/Viewer/COPYING" "${sumatra%/*}/COPYING" && echo same) $(
        cmp -s "$work/viewer-read/Viewer/SumatraPDF-3.4.6-32.exe" "$sumatra" && echo same)"
    expect_eq "viewer: SETUP.ini names it" \
      "$(printf '%s\r\n' '[Install]' 'AppPath=Reader\AcroRdr.exe' 'AppPath95A=Reader\AcroRdr.exe' 'PDF=Alpine Atlas.pdf' \
        'Version=4' 'Language=1' 'Exe=SETUP.EXE' 'Viewer=Viewer\SumatraPDF-3.4.6-32.exe' | od -c)" "$(od -c <"$work/viewer-read/SETUP.ini")"
    expect_eq "viewer: the terminal names its licence, try-disc finds nothing" "1|" \
      "$(grep -c '^make-disc.sh: the viewer SumatraPDF-3.4.6-32.exe goes in Viewer\\ with its licence COPYING, LICENSE.txt$' \
        "$work/viewer.log")|$(findings_of "$out/report/report.md")"
    # Without a licence beside it: said, and --viewer-add brings one.
    mkdir -p "$work/bare" && cp "$sumatra" "$work/bare/Sumatra.exe"
    printf 'GPL v3\n' >"$work/GPL.txt"
    rc=$(run_make "$work/viewer-bare.log" "${base[@]}" --viewer "$work/bare/Sumatra.exe" --out "$work/viewer-bare" --no-run)
    rc2=$(run_make "$work/viewer-add.log" "${base[@]}" --viewer "$work/bare/Sumatra.exe" --viewer-add "$work/GPL.txt" \
      --out "$work/viewer-add" --no-run)
    expect_eq "viewer: no licence beside it is said; --viewer-add puts one beside it" \
      "0 1|0 GPL.txt Sumatra.exe" \
      "$rc $(grep -c '^make-disc.sh: the viewer Sumatra.exe goes in Viewer\\ with no licence file: none lies beside' \
        "$work/viewer-bare.log")|$rc2 $(find "$work/viewer-add/disc/Viewer" -mindepth 1 -printf '%f\n' | LC_ALL=C sort | xargs)"
    # A viewer and no installer, its roads run.
    out=$work/viewer-only
    rc=$(run_make "$work/viewer-only.log" --pdf "$in/Alpine Atlas.pdf" --viewer "$sumatra" --out "$out")
    expect_eq "viewer only: exit code" 0 "$rc"
    [ "$rc" != 2 ] || sed 's/^/    /' "$work/viewer-only.log" | tail -5
    expect_eq "viewer only: no AppPath, no Reader folder" "Viewer=Viewer\SumatraPDF-3.4.6-32.exe|no" \
      "$(grep -a -e '^AppPath' -e '^Viewer=' "$out/disc/SETUP.ini" | tr -d '\r\n')|$([ -e "$out/disc/Reader" ] && echo yes || echo no)"
    expect_eq "viewer only: no box, the document shown on every road, no finding" "$(printf '%s\n' \
        "No reader installed | 0 | SumatraPDF-3.4.6-32.exe, the disc's viewer (Viewer) | shot" \
        "An older reader (3.0) than Version=4 | 0 | SumatraPDF-3.4.6-32.exe, the disc's viewer (Viewer) | shot" \
        "A new enough reader (4.0) | 0 | reader | -")|" \
      "$(python3 -c 'import json, sys
for r in json.load(open(sys.argv[1]))["roads"]:
    print("%s | %d | %s | %s" % (r["title"], len(r["boxes"]), r.get("opened_in") or "not opened",
                                 "shot" if r.get("document_shot") else "-"))' "$out/report/report.json")|$(findings_of "$out/report/report.md")"
  else
    kit_fail "viewer: scripts/real-programs.sh could not fetch SumatraPDF"
  fi
}

# --- a real Inno Setup installer of a free reader ------------------------------------------------
# SumatraPDF in a real Inno Setup 6 wizard (wine/build-inno-installer.sh:
# TWizardForm, its buttons Inno's own TNewButton), AnyViewer=1. With the
# default Class the launcher does not see it: the report proposes
# Class=TWizardForm. With it, the twelve roads of Language=0: every
# installing road presses the wizard through to its end (Next, Install,
# Finish) without a bound; on the roads without a reader the document then
# shows in the viewer that installer put in place, its window shot; on the
# roads with an older Acrobat Reader that reader opens it, as the launcher
# does at the installer's end; Japanese users are told to restart. The
# installer's version record names no Acrobat: Version is not compared.
inno_default() {
  local rc
  rc=$(run_make "$work/inno-default.log" "${inno[@]}" --out "$work/inno-default")
  expect_eq "Inno installer, the default Class: exit code" 0 "$rc"
  expect_eq "Inno installer, the default Class: the warning proposes Class=TWizardForm" \
    "warning | SETUP.ini | Class|1" \
    "$(findings_of "$work/inno-default/report/report.md")|$(grep -c '^| warning | SETUP.ini | Class | .*does not follow.*Proposal: Make the disc again with --class TWizardForm (with --version 4 or 5)\. Proposal: Make the disc again with --wnd1 ' \
      "$work/inno-default/report/report.md")"
}
inno_wizard() {
  local out start rc lines installed who
  out=$work/inno
  start=$(date +%s)
  rc=$(run_make "$work/inno.log" "${inno[@]}" --class TWizardForm --language 0 --times --out "$out")
  echo "     (make-disc.sh of the Inno disc, twelve roads, took $(($(date +%s) - start)) s)"
  expect_eq "Inno installer, Class=TWizardForm: exit code" 0 "$rc"
  [ "$rc" != 2 ] || sed 's/^/    /' "$work/inno.log" | tail -5
  expect_eq "Inno installer, Class=TWizardForm: no finding; Version not compared" "|1" \
    "$(findings_of "$out/report/report.md")|$(grep -c '^| Install | AppPath | .*the kit cannot tell which reader version it installs |$' \
      "$out/report/report.md")"
  lines=()
  installed="SumatraPDF.exe, put in place by the installer"
  for who in "an English user" "a Japanese user" "a Russian user"; do
    if [ "$who" = "a Japanese user" ]; then
      lines+=("No reader installed: $who | Next, Install, Finish | not watched | not opened | -"
              "An older reader (4.0) than Version=5: $who | Next, Install, Finish | not watched | not opened | -")
    else
      lines+=("No reader installed: $who | Next, Install, Finish | follows | $installed | a page"
              "An older reader (4.0) than Version=5: $who | Next, Install, Finish | follows | reader | -")
    fi
    lines+=("No reader installed, a program for PDF documents on the system: $who | - | - | PDF viewer (stand-in) | -"
            "A new enough reader (5.0): $who | - | - | reader | -")
  done
  expect_eq "Inno installer, Class=TWizardForm: each road pressed through, followed, the document where due" \
    "$(printf '%s\n' "${lines[@]}" | sort)" "$(python3 - "$out/report/report.json" <<'PY' | sort
import json, os, subprocess, sys
out = os.path.dirname(sys.argv[1])
for r in json.load(open(sys.argv[1]))["roads"]:
    i = r.get("installer")
    presses = [p for w in (i or {}).get("windows", []) for p in w["presses"]]
    page = "-"
    if r.get("document_shot"):
        white = subprocess.run(["convert", os.path.join(out, r["document_shot"]), "-fuzz", "3%", "-fill", "black",
                                "+opaque", "white", "-format", "%[fx:mean > 0.33 ? 1 : 0]", "info:"],
                               capture_output=True, text=True).stdout
        page = "a page" if white == "1" and "Alpine Atlas.pdf" in r.get("document_window", "") else "no page"
    bound = " BOUND" if "still running" in r["outcome"] else ""
    print("%s | %s%s | %s | %s | %s" % (r["title"], ", ".join(presses) or "-", bound,
                                        "-" if not i else {True: "follows", False: "not seen", None: "not watched"}[i["follows"]],
                                        r.get("opened_in") or "not opened", page))
PY
)"
}
md_inno() {
  local work=$work/beside   # its .make-disc-* folders apart from the checks of what is left
  mkdir -p "$work"
  if "$root/wine/build-inno-installer.sh" --quiet "$work/inno"; then
    inno=(--pdf "$in/Alpine Atlas.pdf" --installer "$work/inno/viewer-setup.exe" --any-viewer --version 5)
    # Both runs read the installer, and write apart: side by side.
    kit_bg "$work/bg-inno-default" inno_default
    kit_bg "$work/bg-inno-wizard" inno_wizard
  else
    kit_fail "Inno installer: wine/build-inno-installer.sh could not build the installer"
  fi
}

# --- Windows Installer packages --------------------------------------------------------------------
# The real packages of wine/build-msi-package.sh: LumenReader.msi (SumatraPDF
# as "Lumen Reader 4", WixUI_Minimal: the licence page, whose Install waits
# for its box, the progress page, Finish) and setup.exe, a silent NSIS
# bootstrapper that waits for msiexec. The discs' roads run side by side,
# beside the other groups.
md_packages() {
  local work=$work/beside   # its .make-disc-* folders apart from the checks of what is left
  mkdir -p "$work"
  pkgs=$work/msi
  if "$root/wine/build-msi-package.sh" --quiet "$pkgs" &&
    { [ -f "$work/inno/viewer-setup.exe" ] || "$root/wine/build-inno-installer.sh" --quiet "$work/inno"; }; then
    head -c 6000 /dev/urandom >"$work/Broken.msi"
    msi=(--pdf "$in/Alpine Atlas.pdf" --any-viewer)
    declare -A runs=(
      [pkg]="--installer $pkgs/LumenReader.msi"
      [boot]="--installer $pkgs/setup.exe --class MsiDialogCloseClass --name DISC"
      [bootnc]="--installer $pkgs/setup.exe --name DISC"
      [inno0]="--installer $work/inno/viewer-setup.exe --class TWizardForm --version 5 --pace 0"
    )
    pids=()
    for k in "${!runs[@]}"; do
      # shellcheck disable=SC2086 # the options above hold no blanks
      ( rc=$(run_make "$work/msi-$k.log" "${msi[@]}" ${runs[$k]} --out "$work/msi-$k"); echo "$rc" >"$work/msi-$k.rc" ) &
      pids+=($!)
    done
    wait "${pids[@]}"
    # Each installing road: the licence ticked, the buttons pressed, the
    # program that got the document, its shot, when it opened.
    roads_of() {
      python3 - "$1/report/report.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["roads"]:
    i = r.get("installer")
    if not i:
        continue
    ticks = [t for w in i["windows"] for t in w.get("ticks", [])]
    presses = [p for w in i["windows"] for p in w["presses"]]
    print("%s | %s | %s | %s | %s | %s" % (r["title"], "; ".join(ticks) or "-", ", ".join(presses) or "-",
                                           r.get("opened_in") or "not opened", "shot" if r.get("document_shot") else "-",
                                           r.get("document_when", {}).get("kind")))
PY
    }
    installed="SumatraPDF.exe, put in place by the installer"
    licence="I accept the terms in the License Agreement"
    for k in pkg boot; do
      expect_eq "packages, $k: exit code, no finding" "0|" "$(cat "$work/msi-$k.rc")|$(findings_of "$work/msi-$k/report/report.md")"
      expect_eq "packages, $k: the licence accepted, Install and Finish pressed, the document in the installed reader at the installer's end" \
        "$(printf '%s\n' "No reader installed | $licence | Install, Finish | $installed | shot | end" \
          "An older reader (3.0) than Version=4 | $licence | Install, Finish | reader | - | end")" \
        "$(roads_of "$work/msi-$k")"
    done
    expect_eq "packages, pkg: the package read with msiinfo, its product in the report, the version not compared" 1 \
      "$(grep -c '^| Install | AppPath | Reader\\LumenReader.msi | line 2 | a Windows Installer package (ProductName Lumen Reader 4, ProductVersion 4.0.0, Manufacturer corvane tests), started with the system.s msiexec /i; it does not say it installs Acrobat Reader: the kit cannot tell which reader version it installs |$' \
        "$work/msi-pkg/report/report.md")"
    expect_eq "packages, pkg: the report says the licence was accepted" 2 \
      "$(grep -c "^- Outcome: .*the licence was accepted (ticked \"$licence\")" "$work/msi-pkg/report/report.md")"
    expect_eq "packages, the bootstrapper without the class: exit code, the proposal" \
      "0|warning | DISC.ini | Class|1" \
      "$(cat "$work/msi-bootnc.rc")|$(findings_of "$work/msi-bootnc/report/report.md")|$(grep -c '^| warning | DISC.ini | Class | .*Proposal: Make the disc again with --class MsiDialogCloseClass (with --version 4 or 5)\. Proposal: Make the disc again with --wnd1 .Lumen Reader 4 Setup. --wnd2 .Lumen Reader 4 Setup. (with --version 6 or more)\. |$' \
        "$work/msi-bootnc/report/report.md")"
    # make-disc refuses a file that is no package (bad input, below); on a
    # disc laid out by hand try-disc finds it, and runs no road.
    cp -a "$work/msi-pkg/disc" "$work/msi-broken-disc"
    mv "$work/Broken.msi" "$work/msi-broken-disc/Reader/Broken.msi"
    rm "$work/msi-broken-disc/Reader/LumenReader.msi"
    sed -i 's/LumenReader\.msi/Broken.msi/' "$work/msi-broken-disc/SETUP.ini"
    rc=0
    "$root/scripts/try-disc.sh" --out "$work/msi-broken/report" "$work/msi-broken-disc" >"$work/msi-broken.log" 2>&1 || rc=$?
    expect_eq "packages, a file that is no package on a disc made by hand: exit code, the problem naming the file and why, no road, no module named" \
      "1|problem | SETUP.ini | AppPath|1|0|0" \
      "$rc|$(findings_of "$work/msi-broken/report/report.md")|$(grep -c '^| problem | SETUP.ini | AppPath | AppPath=Reader\\Broken.msi: the file Reader/Broken.msi is no Windows Installer package: it is not a Windows Installer database: msiinfo cannot open it (it is not an OLE compound file' \
        "$work/msi-broken/report/report.md")|$(grep -c '^### ' "$work/msi-broken/report/report.md")|$(grep -c '[a-z]\.py:' "$work/msi-broken.log")"
    # At --pace 0 the wizard is mostly gone before the launcher's first
    # look, and the installer with it: the document may come at its end,
    # and the road end, before any look. Where 32-bit code runs through
    # qemu-i386 it may still be there at one or more. Each road says what
    # its looks found, and the warning on Class comes exactly when some
    # road's looks never found the wizard (or came too late to).
    looks=$(grep -c "^- The launcher's watch window came at [-0-9.]* s; its looks, every 5 s from then\( (.*), \(never found what it watches for\|found it at [0-9., ]* s\)\|, came after the road's end\)\.$" \
      "$work/msi-inno0/report/report.md")
    never=$(grep -c "^- The launcher's watch window came at .*\(never found what it watches for\|came after the road's end\)\.$" \
      "$work/msi-inno0/report/report.md")
    expect_eq "packages, the Inno disc at --pace 0: exit code, the warning on the class where the looks never found the wizard" \
      "0|$([ "$never" -ge 1 ] && echo "warning | SETUP.ini | Class")" \
      "$(cat "$work/msi-inno0.rc")|$(findings_of "$work/msi-inno0/report/report.md")"
    expect_eq "packages, the Inno disc at --pace 0: each road's looks said; when the document came" \
      "2|No reader installed | - | Next, Install, Finish | $installed | shot | end" \
      "$looks|$(roads_of "$work/msi-inno0" | head -1)"
    # A package of Acrobat Reader 3, on a disc that asks for Version 4
    # (a small package of this machine's wixl, without a wizard).
    mkdir -p "$work/acro" && printf 'x\n' >"$work/acro/readme.txt"
    cat >"$work/acro/acro.wxs" <<'WXS'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Adobe Acrobat Reader 3" Language="1033" Version="3.0.1" Manufacturer="Adobe Systems"
           UpgradeCode="6B1C0E5A-43F2-4C3B-9D8E-2A7F51C0D4A3">
    <Package InstallerVersion="200" Compressed="yes" />
    <Media Id="1" Cabinet="a.cab" EmbedCab="yes" />
    <Directory Id="TARGETDIR" Name="SourceDir"><Directory Id="ProgramFilesFolder"><Directory Id="D" Name="Acro">
      <Component Id="C" Guid="6B1C0E5A-43F2-4C3B-9D8E-2A7F51C0D4A4"><File Id="F" Name="readme.txt" Source="readme.txt" KeyPath="yes" /></Component>
    </Directory></Directory></Directory>
    <Feature Id="All" Level="1"><ComponentRef Id="C" /></Feature>
  </Product>
</Wix>
WXS
    if (cd "$work/acro" && wixl -o AcroRdr3.msi acro.wxs) >/dev/null 2>&1; then
      rc=$(run_make "$work/msi-acro.log" --pdf "$in/Alpine Atlas.pdf" --installer "$work/acro/AcroRdr3.msi" \
        --out "$work/msi-acro" --no-run)
      expect_eq "packages, Acrobat Reader 3.0 for Version=4: the problem from its ProductVersion" \
        "1|problem | SETUP.ini | Version|1" \
        "$rc|$(findings_of "$work/msi-acro/report/report.md")|$(grep -c 'Version=4, but the package AppPath=Reader\\AcroRdr3.msi installs version 3.0 (its ProductVersion)' \
          "$work/msi-acro/report/report.md")"
    else
      kit_fail "packages: wixl could not make the Acrobat Reader package (scripts/install-deps.sh)"
    fi
    rc=$(run_make "$work/msi-pace.log" "${msi[@]}" --installer "$pkgs/LumenReader.msi" --pace 61 --out "$work/msi-pace")
    expect_eq "packages: --pace out of range is bad input, named, nothing made" "2|1|no" \
      "$rc|$(grep -c '^make-disc.sh: --pace 61: give the seconds each page of the installer stays up' "$work/msi-pace.log")|$([ -e "$work/msi-pace" ] && echo yes || echo no)"
  else
    kit_fail "packages: wine/build-msi-package.sh or wine/build-inno-installer.sh could not build the installers"
  fi
}

# The groups with roads under Wine mostly wait: they run beside the others,
# in folders of their own (build/make-disc-test/beside/, where the others'
# checks of what a run left beside its output folder do not look; $in is
# only read), their lines printed at the end.
group "interrupted roads" && kit_bg "$work/bg-stopped-roads" md_stopped_roads
group "roads" && kit_bg "$work/bg-roads" md_roads
group "viewer" && kit_bg "$work/bg-viewer" md_viewer
group "Inno installer" && kit_bg "$work/bg-inno" md_inno
group "packages" && kit_bg "$work/bg-packages" md_packages

# --- a disc made, and read back from its image -------------------------------------------
if group "sample disc"; then
  out=$work/atlas
  rc=$(run_make "$work/atlas.log" "${base[@]}" --version 5 --menu "$in/Start.exe" --add "$in/Extras" \
    --label "Alpine Atlas: the Alps" --out "$out" --no-run)
  expect_eq "sample disc: exit code" 0 "$rc"
  [ "$rc" = 0 ] || sed 's/^/    /' "$work/atlas.log" | tail -5
  image=$out/ALPINE_ATLAS_THE_ALPS.iso
  read_back "$image" "$work/atlas-read" || kit_fail "sample disc: xorriso cannot read $image back"
  expect_eq "sample disc: the Joliet names on the image, the document under its own name" "$(printf '%s\n' \
      'Alpine Atlas.pdf' Extras 'Extras/Read me first.txt' Reader Reader/AcroRdr.cfg Reader/AcroRdr.exe SETUP.EXE SETUP.ini Start.exe autorun.inf)" \
    "$(cd "$work/atlas-read" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort)"
  expect_eq "sample disc: SETUP.ini, CRLF lines, only keys the launcher knows" \
    "$(printf '%s\r\n' '[Install]' 'AppPath=Reader\AcroRdr.exe' 'AppPath95A=Reader\AcroRdr.exe' 'PDF=Alpine Atlas.pdf' \
      'Version=5' 'Language=1' 'Exe=Start.exe' | od -c)" "$(od -c <"$work/atlas-read/SETUP.ini")"
  expect_eq "sample disc: autorun.inf opens the launcher, shows its icon and the label" \
    "$(printf '%s\r\n' '[autorun]' 'open=SETUP.EXE' 'icon=SETUP.EXE,0' 'label=Alpine Atlas: the Alps' | od -c)" \
    "$(od -c <"$work/atlas-read/autorun.inf")"
  for f in "SETUP.EXE|$root/dist/win32/SETUP.EXE" "Alpine Atlas.pdf|$in/Alpine Atlas.pdf" \
           "Reader/AcroRdr.exe|$in/AcroRdr.exe" "Extras/Read me first.txt|$in/Extras/Read me first.txt"; do
    expect_eq "sample disc: ${f%%|*} is the file given" same \
      "$(cmp -s "$work/atlas-read/${f%%|*}" "${f#*|}" && echo same || echo differs)"
  done
  # The ISO 9660 id holds A to Z, 0 to 9 and _; Joliet's 16 characters,
  # where ":" has no place; the date is the document's.
  expect_eq "sample disc: the volume ids and the date" \
    "ALPINE_ATLAS_THE_ALPS|Alpine Atlas_ th|$(date -u -d "@$(stat -c %Y "$in/Alpine Atlas.pdf")" +%Y%m%d%H%M%S)" \
    "$(volume_ids "$image")"
  expect_eq "sample disc: the terminal says what Windows shows" 1 \
    "$(grep -c '^make-disc.sh: Windows shows the disc as Alpine Atlas_ th ' "$work/atlas.log")"
  expect_eq "sample disc: the folder holds what the image holds" "" "$(diff -r "$out/disc" "$work/atlas-read" 2>&1)"
  expect_eq "sample disc: the SHA-256 file checks the image" "ALPINE_ATLAS_THE_ALPS.iso: OK" \
    "$(cd "$out" && sha256sum -c ALPINE_ATLAS_THE_ALPS.iso.sha256 2>&1)"
  expect_eq "sample disc: try-disc's report, no finding" "0 problems, 0 warnings|" \
    "$(grep -c '^| problem' "$out/report/report.md") problems, $(grep -c '^| warning' "$out/report/report.md") warnings|$(findings_of "$out/report/report.md")"
  expect_eq "sample disc: the terminal names the folder, the image and the report" 3 \
    "$(grep -c -e '^make-disc.sh: disc folder: .*/atlas/disc/' -e '^make-disc.sh: image: .*/atlas/ALPINE_ATLAS_THE_ALPS.iso' \
      -e '^make-disc.sh: report: .*/atlas/report/report.html' "$work/atlas.log")"
  expect_eq "sample disc: nothing left beside the output folder" "" "$(leftovers "$out")"
fi

# --- the document's name ---------------------------------------------------------------------
# It keeps its own name (PDF= names it) wherever the disc's code page spells
# it and the disc's names hold it; else it is NAME.pdf, and the terminal and
# the report say why. --rename-pdf asks for NAME.pdf. A label taken from a
# name over 32 characters is said to be cut.
if group "document name"; then
  long="Katalog Müller 2027 mit allen Preisen und Bestellnummern der Sommersaison und Wintersaison, Ausgabe Süd"
  cp "$in/Alpine Atlas.pdf" "$in/Łódź.pdf"
  cp "$in/Alpine Atlas.pdf" "$in/$long.pdf"
  cp "$in/Alpine Atlas.pdf" "$in/Katalog Müller 2027.pdf"
  # what | the arguments | the names at the root of the image | PDF= | what the terminal says of the document
  rows=(
    "its own name|--pdf;$in/Katalog Müller 2027.pdf|Katalog Müller 2027.pdf|Katalog Müller 2027.pdf|"
    "a name code page 1250 spells|--pdf;$in/Łódź.pdf;--language;16|Łódź.pdf|Łódź.pdf|"
    "a name code page 1252 cannot spell|--pdf;$in/Łódź.pdf;--label;Lodz|SETUP.pdf||the document goes on the disc as SETUP.pdf, not under its own name Łódź.pdf: the document's name Łódź.pdf cannot be written in code page 1252 of --language 1 (English); write it in letters of that code page, or give a language whose code page holds it: --language 16 (Polish, code page 1250) (rename the document to keep its name)"
    "a name over Joliet's 103 characters|--pdf;$in/$long.pdf|SETUP.pdf||the document goes on the disc as SETUP.pdf, not under its own name $long.pdf: the name $long.pdf has 107 characters; a CD's Joliet names hold 103 (rename the document to keep its name)"
    "--rename-pdf|--pdf;$in/Katalog Müller 2027.pdf;--rename-pdf|SETUP.pdf||"
  )
  n=0
  for row in "${rows[@]}"; do
    IFS='|' read -r what args names key said <<<"$row"
    IFS=';' read -r -a words <<<"$args"
    n=$((n + 1))
    out=$work/docname-$n
    rc=$(run_make "$work/docname-$n.log" "${words[@]}" --installer "$in/AcroRdr.exe" --out "$out" --no-run)
    read_back "$(ls "$out"/*.iso 2>/dev/null | head -1)" "$work/docname-$n-read"
    expect_eq "document name: $what: exit 0, the document on the image, PDF=, what the terminal and the report say" \
      "0|$names|$key|${said:+1}|${said:+1}" \
      "$rc|$(cd "$work/docname-$n-read" 2>/dev/null && ls -- *.pdf)|$(grep -a '^PDF=' "$out/disc/SETUP.ini" | tr -d '\r' | iconv -f CP1250 -t UTF-8 | sed 's/^PDF=//')|$(
        [ -z "$said" ] || grep -c -x -F "make-disc.sh: $said" "$work/docname-$n.log")|$([ -z "$said" ] || grep -c -F -- "- Made by make-disc.sh: $said" "$out/report/report.md")"
  done
  expect_eq "document name: a label cut from the document's name is said" "1|label=Katalog Müller 2027 mit allen Pr" \
    "$(grep -c '^make-disc.sh: the label is the document.s name cut to 32 characters, Katalog Müller 2027 mit allen Pr; give another with --label$' \
      "$work/docname-4.log")|$(grep -a '^label=' "$work/docname-4/disc/autorun.inf" | tr -d '\r' | iconv -f CP1252 -t UTF-8)"
fi

# --- the same inputs, the same bytes -----------------------------------------------------
if group "same bytes"; then
  args=("${base[@]}" --menu "$in/Start.exe" --no-run)
  rc1=$(run_make "$work/same1.log" "${args[@]}" --out "$work/same1")
  sleep 1.1
  rc2=$(run_make "$work/same2.log" "${args[@]}" --out "$work/same2")
  expect_eq "same bytes: two runs, the same image" "0 0 same" \
    "$rc1 $rc2 $(cmp -s "$work/same1/ALPINE_ATLAS.iso" "$work/same2/ALPINE_ATLAS.iso" && echo same || echo differs)"
  # Copies of every file, made later: other modification times, the date
  # from SOURCE_DATE_EPOCH.
  mkdir -p "$work/copies"
  for f in "Alpine Atlas.pdf" AcroRdr.exe AcroRdr.cfg Start.exe; do cp "$in/$f" "$work/copies/$f"; done
  touch -d '2001-02-03 04:05:06' "$in/Alpine Atlas.pdf"
  epoch=1735689600   # 2025-01-01 00:00:00 UTC
  rc1=$(SOURCE_DATE_EPOCH=$epoch run_make "$work/same3.log" "${args[@]}" --out "$work/same3")
  rc2=$(SOURCE_DATE_EPOCH=$epoch run_make "$work/same4.log" --pdf "$work/copies/Alpine Atlas.pdf" \
    --installer "$work/copies/AcroRdr.exe" --reader-add "$work/copies/AcroRdr.cfg" --menu "$work/copies/Start.exe" \
    --no-run --out "$work/same4")
  expect_eq "same bytes: copies made at another time, SOURCE_DATE_EPOCH: the same image" "0 0 same" \
    "$rc1 $rc2 $(cmp -s "$work/same3/ALPINE_ATLAS.iso" "$work/same4/ALPINE_ATLAS.iso" && echo same || echo differs)"
  read_back "$work/same3/ALPINE_ATLAS.iso" "$work/same3-read"
  expect_eq "same bytes: SOURCE_DATE_EPOCH dates the volume and every file" "20250101000000 $epoch $epoch" \
    "$(volume_ids "$work/same3/ALPINE_ATLAS.iso" | cut -d'|' -f3) $(stat -c %Y "$work/same3-read/SETUP.ini") $(stat -c %Y "$work/same3/disc/Reader")"
  rc1=$(run_make "$work/same5.log" "${args[@]}" --date 2024-06-30T12:00:00 --out "$work/same5")
  expect_eq "same bytes: --date dates the volume" "0 20240630120000" \
    "$rc1 $(volume_ids "$work/same5/ALPINE_ATLAS.iso" | cut -d'|' -f3)"
fi

# --- a Russian disc ---------------------------------------------------------------------
if group "Russian disc"; then
  out=$work/russian
  cp "$in/AcroRdr.exe" "$in/Установка.exe"
  rc=$(run_make "$work/russian.log" --pdf "$in/Alpine Atlas.pdf" --installer "$in/Установка.exe" --language 15 \
    --version 6 --wnd1 'Установка Reader' --wnd2 'Установка Reader' --label 'Атлас Alpen 2025' --out "$out" --no-run)
  expect_eq "Russian disc: exit code" 0 "$rc"
  [ "$rc" = 0 ] || sed 's/^/    /' "$work/russian.log" | tail -5
  read_back "$out/ALPEN_2025.iso" "$work/russian-read"
  expect_eq "Russian disc: SETUP.ini in code page 1251" \
    "$(printf '%s\r\n' '[Install]' 'AppPath=Reader\Установка.exe' 'AppPath95A=Reader\Установка.exe' 'PDF=Alpine Atlas.pdf' 'Version=6' \
      'Language=15' 'Exe=SETUP.EXE' 'Wnd1=Установка Reader' 'Wnd2=Установка Reader' | iconv -f UTF-8 -t CP1251 | od -c)" \
    "$(od -c <"$work/russian-read/SETUP.ini")"
  expect_eq "Russian disc: autorun.inf's label in code page 1251" \
    "$(printf 'label=Атлас Alpen 2025\r\n' | iconv -f UTF-8 -t CP1251 | od -c)" \
    "$(grep -a '^label=' "$work/russian-read/autorun.inf" | od -c)"
  expect_eq "Russian disc: the installer's Joliet name, the volume ids" "Установка.exe|ALPEN_2025|Атлас Alpen 2025" \
    "$(ls "$work/russian-read/Reader")|$(volume_ids "$out/ALPEN_2025.iso" | cut -d'|' -f1,2)"
  expect_eq "Russian disc: try-disc reads it in code page 1251, without a finding" "1|" \
    "$(grep -c '^Settings as the launcher reads them from SETUP.ini (code page 1251)' "$out/report/report.md")|$(findings_of "$out/report/report.md")"
fi

# --- launcher names in double-byte code pages -------------------------------------------------
# A letter whose second byte is 0x5C, the backslash's (表 95 5C in code page
# 932, 乗 81 5C in 936): autorun.inf names the launcher in the disc's code
# page, and the checks must read that name whole.
if group "double-byte names"; then
  for row in "12 CP932 表示" "13 GBK 乗车"; do
    read -r lang cp name <<<"$row"
    out=$work/dbcs-$lang
    rc=$(run_make "$work/dbcs-$lang.log" "${base[@]}" --language "$lang" --name "$name" --rename-pdf --out "$out" --no-run)
    expect_eq "double-byte names: --name $name, Language=$lang: exit code" 0 "$rc"
    [ "$rc" = 0 ] || grep -a -e '^| problem' -e '^| warning' -e '^make-disc.sh:' "$work/dbcs-$lang.log" | sed 's/^/    /' | tail -5
    read_back "$(ls "$out"/*.iso)" "$work/dbcs-$lang-read"
    expect_eq "double-byte names: $name: the launcher, its settings and document on the image" \
      "$name.EXE|$name.ini|$name.pdf" \
      "$(cd "$work/dbcs-$lang-read" && for e in EXE ini pdf; do [ -f "$name.$e" ] && printf '%s' "$name.$e"; [ $e = pdf ] || printf '|'; done)"
    expect_eq "double-byte names: $name: autorun.inf names it in the disc's code page ($cp)" \
      "$(printf '%s\r\n' '[autorun]' "open=$name.EXE" "icon=$name.EXE,0" 'label=Alpine Atlas' | iconv -f UTF-8 -t "$cp" | od -c)" \
      "$(od -c <"$work/dbcs-$lang-read/autorun.inf")"
    expect_eq "double-byte names: $name: try-disc reads the disc without a finding" "1|" \
      "$(grep -c "^## Launcher $name.EXE\$" "$out/report/report.md")|$(findings_of "$out/report/report.md")"
  done
fi

# --- values Windows would trim or unquote ----------------------------------------------------
# A title ending in a blank (an NSIS wizard's) and one in quotes go into
# quotes; read back as the launcher reads them, they are the titles given.
if group "quoted values"; then
  out=$work/quoted
  rc=$(run_make "$work/quoted.log" "${base[@]}" --version 6 --wnd1 'Stand-in Reader Setup ' --wnd2 '"Extracting"' \
    --out "$out" --no-run)
  expect_eq "quoted values: the lines written" "$(printf '%s\n' 'Wnd1="Stand-in Reader Setup "' 'Wnd2=""Extracting""')" \
    "$(grep -a '^Wnd' "$out/disc/SETUP.ini" | tr -d '\r')"
  expect_eq "quoted values: read back as the launcher reads them" "$rc|Stand-in Reader Setup |\"Extracting\"" \
    "0|$(cd "$root/scripts/kit" && python3 -c 'import inifile, sys
p = inifile.Profile(open(sys.argv[1], "rb").read(), 1252)
print(p.string("Install", "Wnd1") + "|" + p.string("Install", "Wnd2"))' "$out/disc/SETUP.ini")"
fi

# --- bad input -----------------------------------------------------------------------------
if group "bad input"; then
  bad=$work/bad
  mkdir -p "$bad"
  printf 'hello\n' >"$bad/notes.pdf"
  cp "$in/AcroRdr.exe" "$bad/Setup.exe"
  cp "$in/AcroRdr.exe" "$bad/ATLAS.EXE"
  printf 'x' >"$bad/a:b.txt"
  printf 'x' >"$bad/setup.PDF"
  cp "$in/Alpine Atlas.pdf" "$bad/Атлас.pdf"
  cp "$in/Alpine Atlas.pdf" "$bad/Łódź.pdf"
  cp "$in/AcroRdr.exe" "$bad/Łódź.exe"
  head -c 6000 /dev/urandom >"$bad/Broken.msi"
  # A compound file cut short, as a download that broke off leaves it.
  { printf '\320\317\021\340\241\261\032\341'; head -c 3000 /dev/zero; } >"$bad/Cut.msi"
  no=$work/no-such
  pdf=$in/Alpine\ Atlas.pdf inst=$in/AcroRdr.exe
  # what | the message (a fixed string, after "make-disc.sh: ") | the
  # arguments but --out, ";" between them
  rows=(
    "a document that is no PDF|--pdf $bad/notes.pdf: not a PDF document: it does not begin with %PDF-|--pdf;$bad/notes.pdf;--installer;$inst"
    "a missing document|--pdf $no/a.pdf: no such file|--pdf;$no/a.pdf;--installer;$inst"
    "a missing installer|--installer $no/AcroRdr.exe: no such file|--pdf;$pdf;--installer;$no/AcroRdr.exe"
    "a missing menu program|--menu $no/Start.exe: no such file|--pdf;$pdf;--installer;$inst;--menu;$no/Start.exe"
    "a missing file to add|--add $no/Extras: no such file or folder|--pdf;$pdf;--installer;$inst;--add;$no/Extras"
    "a missing launcher|--launcher $no/SETUP.EXE: no such file|--pdf;$pdf;--installer;$inst;--launcher;$no/SETUP.EXE"
    "the 64-bit test build as the launcher|--launcher $root/dist/win64/SETUP.EXE: the x86_64 test build|--pdf;$pdf;--installer;$inst;--launcher;$root/dist/win64/SETUP.EXE"
    "a program that is no launcher|--launcher $in/Start.exe: not the corvane setup launcher|--pdf;$pdf;--installer;$inst;--launcher;$in/Start.exe"
    "an installer that is no program|--installer $in/AcroRdr.cfg: not a Windows program|--pdf;$pdf;--installer;$in/AcroRdr.cfg"
    "a pace out of range|--pace 7s: give the seconds each page of the installer stays up|--pdf;$pdf;--installer;$inst;--pace;7s"
    "an installer of the launcher's name|--installer $bad/Setup.exe: the installer's name Setup.exe is the launcher's (SETUP.EXE)|--pdf;$pdf;--installer;$bad/Setup.exe"
    "an installer of the name given with --name|--installer $bad/ATLAS.EXE: the installer's name ATLAS.EXE is the launcher's (Atlas.EXE)|--pdf;$pdf;--installer;$bad/ATLAS.EXE;--name;Atlas"
    "Language 19|--language 19: give a number from 0 to 18|--pdf;$pdf;--installer;$inst;--language;19"
    "Language -1|--language -1: give a number from 0 to 18|--pdf;$pdf;--installer;$inst;--language;-1"
    "Language en|--language en: give a number from 0 to 18|--pdf;$pdf;--installer;$inst;--language;en"
    "Version 0|--version 0: give a number from 1 to 99|--pdf;$pdf;--installer;$inst;--version;0"
    "Class with Version 6|--class MyInstaller: the launcher watches the class only with --version 4 or 5 (this disc: --version 6)|--pdf;$pdf;--installer;$inst;--version;6;--class;MyInstaller"
    "titles with Version 5|--wnd1 Setup: the launcher watches two titles only with a --version other than 4 and 5 (this disc: --version 5)|--pdf;$pdf;--installer;$inst;--version;5;--wnd1;Setup;--wnd2;Setup"
    "titles with the default Version, 4|--wnd1 Setup: the launcher watches two titles only with a --version other than 4 and 5 (this disc: --version 4)|--pdf;$pdf;--installer;$inst;--wnd1;Setup;--wnd2;Setup"
    "one title without the other|--wnd1 Setup: needs --wnd2 too|--pdf;$pdf;--installer;$inst;--version;6;--wnd1;Setup"
    "Class and titles|--class MyInstaller: give either --class or --wnd1 and --wnd2|--pdf;$pdf;--installer;$inst;--version;6;--class;MyInstaller;--wnd1;Setup;--wnd2;Setup"
    "a title the code page cannot hold|--wnd1: the text Установка Reader cannot be written in code page 1252 of --language 1 (English)|--pdf;$pdf;--installer;$inst;--version;6;--wnd1;Установка Reader;--wnd2;Установка Reader"
    "a title outside ASCII with Language 0|--wnd1: the text Instalación cannot be written in ASCII, as --language 0 asks|--pdf;$pdf;--installer;$inst;--version;6;--language;0;--wnd1;Instalación;--wnd2;Instalación"
    "a label over 32 characters|--label ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456: 33 characters; a disc's label holds 32|--pdf;$pdf;--installer;$inst;--label;ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"
    "a label the code page cannot hold|--label Атлас: autorun.inf holds the label, and it cannot be written in code page 1252|--pdf;$pdf;--installer;$inst;--label;Атлас"
    "a label without a Latin letter or digit|--label Атлас: no letter or digit of it goes into an ISO 9660 volume id|--pdf;$pdf;--installer;$inst;--language;15;--label;Атлас"
    "a document whose name gives no label|--pdf $bad/Атлас.pdf: no letter or digit of it goes into an ISO 9660 volume id|--pdf;$bad/Атлас.pdf;--installer;$inst;--language;15"
    "a name Windows cannot hold|--add $bad/a:b.txt: the name a:b.txt holds ':'|--pdf;$pdf;--installer;$inst;--add;$bad/a:b.txt"
    "a second file of the document's name|--add $bad/setup.PDF: its name setup.PDF is taken on the disc by the document|--pdf;$pdf;--installer;$inst;--rename-pdf;--add;$bad/setup.PDF"
    "a launcher name with a blank|--name My Atlas: autorun.inf's open= is a command line|--pdf;$pdf;--installer;$inst;--name;My Atlas"
    "an option given twice|--pdf given twice|--pdf;$pdf;--installer;$inst;--pdf;$pdf"
    "an unknown option|unknown option --fast|--pdf;$pdf;--installer;$inst;--fast"
    "no installer|--installer is required|--pdf;$pdf"
    "a viewer that is no program|--viewer $in/AcroRdr.cfg: not a Windows program|--pdf;$pdf;--installer;$inst;--viewer;$in/AcroRdr.cfg"
    "a missing viewer|--viewer $no/Viewer.exe: no such file|--pdf;$pdf;--installer;$inst;--viewer;$no/Viewer.exe"
    "a viewer of the launcher's name|--viewer $bad/Setup.exe: the viewer's name Setup.exe is the launcher's (SETUP.EXE)|--pdf;$pdf;--installer;$inst;--viewer;$bad/Setup.exe"
    "files beside a viewer without one|--viewer-add $in/AcroRdr.cfg: files beside a viewer need --viewer|--pdf;$pdf;--installer;$inst;--viewer-add;$in/AcroRdr.cfg"
    "a class to watch without an installer|--class TWizardForm: a disc without --installer installs nothing and watches no installer|--pdf;$pdf;--viewer;$inst;--class;TWizardForm"
    "files beside an installer without one|--reader-add $in/AcroRdr.cfg: a disc without --installer has no Reader folder|--pdf;$pdf;--viewer;$inst;--reader-add;$in/AcroRdr.cfg"
    "a file that is no package as the package|--installer $bad/Broken.msi: not a Windows Installer package: it is not a Windows Installer database|--pdf;$pdf;--installer;$bad/Broken.msi"
    "a damaged package|--installer $bad/Cut.msi: not a Windows Installer package: it is not a Windows Installer database: msiinfo cannot open it (a compound file, but damaged|--pdf;$pdf;--installer;$bad/Cut.msi"
    "a label Windows-1252 cannot spell|--label Łódź: autorun.inf holds the label, and it cannot be written in code page 1252 of --language 1 (English); write it in letters of that code page, or give a language whose code page holds it: --language 16 (Polish, code page 1250)|--pdf;$pdf;--installer;$inst;--label;Łódź"
    "an installer name Windows-1252 cannot spell|--installer $bad/Łódź.exe: the installer's name Łódź.exe cannot be written in code page 1252 of --language 1 (English); write it in letters of that code page, or give a language whose code page holds it: --language 16|--pdf;$pdf;--installer;$bad/Łódź.exe"
    "--keep-pdf-name with --rename-pdf|--keep-pdf-name and --rename-pdf: give one of them|--pdf;$pdf;--installer;$inst;--keep-pdf-name;--rename-pdf"
    "--keep-pdf-name for a name the code page cannot spell|--pdf $bad/Łódź.pdf: the document's name Łódź.pdf cannot be written in code page 1252|--pdf;$bad/Łódź.pdf;--installer;$inst;--keep-pdf-name;--label;Lodz"
    "SOURCE_DATE_EPOCH that is no time|SOURCE_DATE_EPOCH yesterday: give seconds since 1970|--pdf;$pdf;--installer;$inst"
  )
  for row in "${rows[@]}"; do
    IFS='|' read -r what message args <<<"$row"
    IFS=';' read -r -a words <<<"$args"
    env=()
    [[ $what == SOURCE_DATE_EPOCH* ]] && env=(SOURCE_DATE_EPOCH=yesterday)
    rc=0
    msg=$(env "${env[@]}" "$make" "${words[@]}" --out "$bad/out" --no-run 2>&1 >/dev/null) || rc=$?
    if [ "$rc" = 2 ] && [ "$(wc -l <<<"$msg")" = 1 ] && [[ $msg == "make-disc.sh: $message"* ]]; then
      kit_ok "bad input: $what: exit 2, $message"
    else
      kit_fail "bad input: $what: exit $rc (expected 2)"
      printf '    expected: make-disc.sh: %s...\n    actual:   %s\n' "$message" "$msg"
    fi
  done
  expect_eq "bad input: nothing made" "no" "$([ -e "$bad/out" ] && echo yes || echo no)$(leftovers "$bad/out" | sed 's/^/ left: /')"
  expect_eq "bad input: --help" "0 1" \
    "$("$make" --help >"$work/help.txt" 2>&1; echo $?) $(grep -c '^Exit codes' "$work/help.txt")"
fi

# --- a folder that holds a disc; nothing half-made ----------------------------------------------
if group "output folder"; then
  out=$work/held
  rc=$(run_make "$work/held1.log" "${base[@]}" --label First --out "$out" --no-run)
  first=$(sha256sum <"$out/FIRST.iso")
  rc2=$(run_make "$work/held2.log" "${base[@]}" --label Second --out "$out" --no-run)
  expect_eq "output folder: a folder that holds a disc is refused, naming it" "0 2 1" \
    "$rc $rc2 $(grep -c "^make-disc.sh: --out $out: already holds a disc this kit made (FIRST.iso, FIRST.iso.sha256, disc, report); give --force" "$work/held2.log")"
  # The publisher's own files beside the disc: never named as the kit's,
  # never touched by --force; one of the name the new image takes is
  # refused even with --force. A folder of an earlier kit, which kept no
  # record, is known by the image named with its volume id.
  printf 'an older catalogue\n' >"$out/Katalog 2026.iso"
  printf 'mine\n' >"$out/notes.txt"
  rc=$(run_make "$work/held-own.log" "${base[@]}" --label First --out "$out" --no-run)
  expect_eq "output folder: the refusal names only what the kit made" "2|1|0" \
    "$rc|$(grep -c "already holds a disc this kit made (FIRST.iso, FIRST.iso.sha256, disc, report)" "$work/held-own.log")|$(grep -c -e Katalog -e notes.txt "$work/held-own.log")"
  printf 'not a disc of the kit\n' >"$out/SECOND.iso"
  rc=$(run_make "$work/held-clash.log" "${base[@]}" --label Second --out "$out" --force --no-run)
  expect_eq "output folder: a file of the publisher's where the new image goes is refused, even with --force" \
    "2|1|not a disc of the kit|$first" \
    "$rc|$(grep -c "^make-disc.sh: --out $out: holds SECOND.iso, which this kit did not make" "$work/held-clash.log")|$(cat "$out/SECOND.iso")|$(sha256sum <"$out/FIRST.iso")"
  rm "$out/SECOND.iso"
  cp -a "$out" "$work/legacy" && rm "$work/legacy/.make-disc.json"
  rc=$(run_make "$work/held-force.log" "${base[@]}" --label Fourth --out "$out" --force --no-run)
  rc2=$(run_make "$work/legacy.log" "${base[@]}" --label Fourth --out "$work/legacy" --force --no-run)
  expect_eq "output folder: --force replaces only the kit's disc, with its record and without (an earlier kit's folder)" \
    "0 0|.make-disc.json FOURTH.iso FOURTH.iso.sha256 Katalog 2026.iso disc notes.txt report|an older catalogue|.make-disc.json FOURTH.iso FOURTH.iso.sha256 Katalog 2026.iso disc notes.txt report" \
    "$rc $rc2|$(ls -A "$out" | LC_ALL=C sort | xargs)|$(cat "$out/Katalog 2026.iso")|$(ls -A "$work/legacy" | LC_ALL=C sort | xargs)"
  rc=$(run_make "$work/held5.log" "${base[@]}" --label First --out "$out" --force --no-run)
  first=$(sha256sum <"$out/FIRST.iso")
  rm "$out/Katalog 2026.iso" "$out/notes.txt"
  # try-disc cannot check the new image (its stand-ins cannot be built):
  # exit 2, the earlier disc, image and report as they were.
  earlier=$(cd "$out" && sha256sum FIRST.iso FIRST.iso.sha256 report/report.md report/report.json disc/SETUP.ini)
  rc=$(KIT_PROGRAMS=/dev/null/programs run_make "$work/held-check.log" "${base[@]}" --label Second --out "$out" --force)
  expect_eq "output folder: try-disc cannot check the image: exit 2, the earlier disc, image and report kept" \
    "2|1|$earlier|.make-disc.json FIRST.iso FIRST.iso.sha256 disc report|" \
    "$rc|$(grep -c '^make-disc.sh: try-disc could not check the image (exit code 2; see above), so nothing in ' "$work/held-check.log")|$(cd "$out" && sha256sum FIRST.iso FIRST.iso.sha256 report/report.md report/report.json disc/SETUP.ini)|$(ls -A "$out" | LC_ALL=C sort | xargs)|$(leftovers "$out")"
  # Interrupted in each phase (the kit's hold, KIT_TEST_HOLD, stops the run
  # there): exit 128 + the signal, "interrupted", the earlier disc as it was.
  for row in "layout INT 130" "mastering TERM 143" "report INT 130"; do
    read -r phase sig code <<<"$row"
    KIT_TEST_HOLD=$phase "$make" "${base[@]}" --label Second --out "$out" --force --no-run >"$work/held-$phase.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do grep -q 'holding in the' "$work/held-$phase.log" && break; sleep 0.1; done
    kill -"$sig" "$pid"
    rc=0
    wait "$pid" || rc=$?
    expect_eq "output folder: SIG$sig in the $phase phase: exit $code, said, the earlier disc kept, nothing left" \
      "$code|1|$earlier|" \
      "$rc|$(grep -c "^make-disc.sh: interrupted (SIG$sig)" "$work/held-$phase.log")|$(cd "$out" && sha256sum FIRST.iso FIRST.iso.sha256 report/report.md report/report.json disc/SETUP.ini)|$(leftovers "$out")"
  done
  # A mastering that fails (a stand-in xorriso writes half an image and
  # ends with 5): exit 2, the earlier disc as it was, nothing beside it.
  mkdir -p "$work/fakebin"
  printf '%s\n' '#!/bin/sh' 'while [ $# -gt 0 ]; do [ "$1" = -o ] && head -c 4096 /dev/zero >"$2"; shift; done' \
    '[ -n "$XORRISO_HANG" ] && exec sleep 60' 'echo "xorriso : FAILURE : out of space" >&2; exit 5' >"$work/fakebin/xorriso"
  chmod +x "$work/fakebin/xorriso"
  rc=$(PATH=$work/fakebin:$PATH run_make "$work/held3.log" "${base[@]}" --label Third --out "$out" --force --no-run)
  expect_eq "output folder: a failed mastering: exit 2, the earlier disc kept, nothing half-made" \
    "2|.make-disc.json FIRST.iso FIRST.iso.sha256 disc report|$first|1|" \
    "$rc|$(ls -A "$out" | LC_ALL=C sort | xargs)|$(sha256sum <"$out/FIRST.iso")|$(grep -c '^make-disc.sh: xorriso could not master the image (exit 5): xorriso : FAILURE : out of space' "$work/held3.log")|$(leftovers "$out")"
  rc=$(PATH=$work/fakebin:$PATH run_make "$work/new.log" "${base[@]}" --out "$work/new" --no-run)
  expect_eq "output folder: a failed mastering into a new folder makes no folder" "2 no" \
    "$rc $([ -e "$work/new" ] && echo yes || echo no)$(leftovers "$work/new" | sed 's/^/ left: /')"
  # Interrupted while mastering: the half image goes, with its folder.
  PATH=$work/fakebin:$PATH XORRISO_HANG=1 "$make" "${base[@]}" --out "$work/stopped" --no-run >"$work/stopped.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    compgen -G "$work/.make-disc-*/ALPINE_ATLAS.iso" >/dev/null && break
    sleep 0.1
  done
  kill -TERM "$pid"
  rc=0
  wait "$pid" || rc=$?
  expect_eq "output folder: interrupted while mastering: exit 143, nothing left" "143 no" \
    "$rc $([ -e "$work/stopped" ] && echo yes || echo no)$(leftovers "$work/stopped" | sed 's/^/ left: /')"
  # --force replaces the disc, its image, its SHA-256 and its report.
  rc=$(run_make "$work/held4.log" "${base[@]}" --label Second --out "$out" --force --no-run)
  expect_eq "output folder: --force replaces the disc" "0|.make-disc.json SECOND.iso SECOND.iso.sha256 disc report|label=Second" \
    "$rc|$(ls -A "$out" | LC_ALL=C sort | xargs)|$(grep -a '^label=' "$out/disc/autorun.inf" | tr -d '\r')"
fi

kit_join
kit_summary make-disc-test
