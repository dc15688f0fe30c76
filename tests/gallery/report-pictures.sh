#!/usr/bin/env bash
# The report pictures of docs/publishing.md, rendered from real reports of
# scripts/try-disc.sh:
#   try-disc-report.png            the sample disc (tests/lib/sample-disc.sh,
#                                  with the shipped dist/win32/SETUP.EXE): its
#                                  road with no reader and its road with a new
#                                  enough reader;
#   try-disc-unseen-installer.png  the sample disc with an installer whose two
#                                  windows are of class MsiDialogCloseClass,
#                                  which the settings do not match: the
#                                  verdict, the warning and the installer's
#                                  windows of the first road;
#   try-disc-package.png           the sample disc with a real Windows
#                                  Installer package (LumenReader.msi of
#                                  wine/build-msi-package.sh) as AppPath and
#                                  AnyViewer=1: the package as msiinfo reads
#                                  it, and the first road's wizard pages as
#                                  the report shows them (the licence box
#                                  ticked, Install, Finish, the launcher's
#                                  looks, when the document opened).
#
#   tests/gallery/report-pictures.sh [--out DIR] [--keep]
#
#   --out DIR   where the pictures go (default docs)
#   --keep      keep the work folder build/report-pictures
#
# try-disc.sh runs from the repository's root on discs named relative to it,
# and each page shows the disc's path relative to the root, so a picture
# shows no folder of the machine it was made on. The page is the report
# writer's own (scripts/kit/report.py), from the model try-disc wrote, left
# to the parts each picture is about; wkhtmltoimage (Debian package
# wkhtmltopdf) renders it 900 pixels wide, ImageMagick reduces it to 256
# colours.
#
# Needs a built dist/win32/SETUP.EXE and what try-disc.sh needs to run its
# roads (the root of scripts/wow64-root.sh, made on first use).
#
# Exit code: 0 the pictures written; 1 a report was not what the picture
# shows (a problem, a path of this machine); 2 it could not run.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/wine/wine.sh"
. "$ROOT/tests/lib/sample-disc.sh"

OUTDIR=$ROOT/docs
KEEP=0
while [ $# -gt 0 ]; do
  case $1 in
    --out) [ $# -ge 2 ] || wine_die "--out needs a folder"; OUTDIR=$2; shift 2 ;;
    --keep) KEEP=1; shift ;;
    -h|--help) sed -n '2,/^set -uo/p' "$0" | sed -e '/^set -uo/d' -e 's/^# \{0,1\}//'; exit 0 ;;
    *) wine_die "unknown argument $1 (see --help)" ;;
  esac
done
[ -f "$ROOT/dist/win32/SETUP.EXE" ] || wine_die "no dist/win32/SETUP.EXE (run scripts/build.sh)"
command -v wkhtmltoimage >/dev/null || wine_die "no wkhtmltoimage (apt-get install wkhtmltopdf)"
command -v convert >/dev/null || wine_die "no convert (run scripts/install-deps.sh)"
mkdir -p "$OUTDIR" || wine_die "$OUTDIR: cannot be made"
OUTDIR=$(cd "$OUTDIR" && pwd)

# Everything below runs from the root, with paths relative to it.
cd "$ROOT" || exit 2
work=build/report-pictures
tools=build/wine-programs
rm -rf "$work"
mkdir -p "$work/out"
[ "$KEEP" = 1 ] || trap 'rm -rf "$ROOT/$work"' EXIT
wine_build_programs "$tools" || wine_die "the stand-in programs could not be built"

# The discs. The 32-bit launcher reads the 32-bit registry view, so the
# installer is the 32-bit build of the stand-in, as a real one would be.
sample=$work/sample-disc
unseen=$work/unseen-installer
sample_disc_write "$sample" dist/win32/SETUP.EXE "$tools" || wine_die "the sample disc could not be laid out"
i686-w64-mingw32-gcc -O2 -static -s -mwindows -o "$sample/Reader/AcroRdr.exe" wine/programs/installer.c ||
  wine_die "the 32-bit installer stand-in could not be built"
cp -a "$sample" "$unseen" && rm -f "$unseen/Reader/AcroRdr.cfg" &&
  mv "$unseen/Reader/AcroRdr.exe" "$unseen/Reader/Setup.exe" &&
  printf '%s\r\n' '[Installer]' 'Show=titles' 'Class=MsiDialogCloseClass' 'Title1=Sample Reader Setup' \
    'Title2=Preparing to install' "ShowMs=$SAMPLE_INSTALLER_SHOW_MS" "Register=$SAMPLE_READER_WIN" \
    >"$unseen/Reader/Setup.cfg" &&
  sed -i 's/^\(AppPath[^=]*=\).*\r$/\1Reader\\Setup.exe\r/' "$unseen/SETUP.ini" ||
  wine_die "the disc with the unseen installer could not be laid out"
package=$work/package
wine/build-msi-package.sh --quiet "$work/msi" || wine_die "the Windows Installer packages could not be built"
cp -a "$sample" "$package" && rm -f "$package/Reader/"* && cp "$work/msi/LumenReader.msi" "$package/Reader/" &&
  sed -i -e 's/^\(AppPath[^=]*=\).*\r$/\1Reader\\LumenReader.msi\r/' -e 's/^Version=5\r$/Version=4\r\nAnyViewer=1\r/' \
    "$package/SETUP.ini" || wine_die "the disc with the package could not be laid out"

# picture DISC PNG KEEP: try-disc.sh on DISC, its page left to KEEP (a
# Python expression over the model m), rendered as PNG in OUTDIR.
failed=0
picture() {
  local disc=$1 png=$2 keep=$3 out=$work/out/${1##*/} rc=0
  echo "try-disc.sh $disc ..."
  scripts/try-disc.sh --out "$out" "$disc" >"$out.log" 2>&1 || rc=$?
  [ "$rc" != 2 ] || { tail -n 20 "$out.log"; wine_die "$disc: try-disc.sh could not run"; }
  [ "$rc" = 0 ] || { echo "report-pictures: $disc: try-disc.sh found problems (see $out/report.md)"; failed=1; return; }
  python3 - "$out/report.json" "$out/picture.json" "$disc" "$keep" <<'PY' || wine_die "the model of $disc could not be read"
import json, sys
m = json.load(open(sys.argv[1], encoding="utf-8"))
m["disc"]["source"] = sys.argv[3]
exec(sys.argv[4])
json.dump(m, open(sys.argv[2], "w", encoding="utf-8"))
PY
  # report.py's exit code is the verdict: 1 with problems, which no
  # picture here shows.
  scripts/kit/report.py "$out/picture.json" "$out/picture.html" "$out/picture.md" ||
    { echo "report-pictures: $disc: the page has problems or could not be written"; failed=1; return; }
  if grep -F -e "$ROOT" -e "$HOME/" "$out/picture.html" >/dev/null; then
    grep -F -o -e "$ROOT" -e "$HOME/" "$out/picture.html" | sort -u | sed 's/^/    /'
    echo "report-pictures: $disc: the page shows a path of this machine"
    failed=1
    return
  fi
  wkhtmltoimage --quiet --enable-local-file-access --width 900 \
    "$out/picture.html" "$out/picture.png" 2>"$out/wkhtmltoimage.log" ||
    { cat "$out/wkhtmltoimage.log"; wine_die "$png could not be rendered"; }
  convert "$out/picture.png" -colors 256 -strip -define png:exclude-chunks=date,time "PNG8:$OUTDIR/$png" ||
    wine_die "$png could not be reduced to 256 colours"
  echo "  $OUTDIR/$png"
}

picture "$sample" try-disc-report.png \
  'm["roads"] = [r for r in m["roads"] if not r["title"].startswith("An older reader")]'
picture "$unseen" try-disc-unseen-installer.png \
  'm["launchers"] = []; m["roads"] = [dict(m["roads"][0], boxes=[], commands=[])]'
picture "$package" try-disc-package.png \
  'm["findings"] = []; l = m["launchers"][0]
l["settings"] = [s for s in l["settings"] if s["key"] in ("AppPath", "Class")]; l["paths"] = l["paths"][:1]
m["roads"] = [dict(m["roads"][0], boxes=[], commands=[])]'
exit "$failed"
