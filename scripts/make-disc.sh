#!/usr/bin/env bash
# Makes a disc from the publisher's files in one command: the disc folder
# (for a USB stick), an ISO 9660 image with Joliet names (for the pressing
# plant) with its SHA-256, and the report of scripts/try-disc.sh on the image.
#
#   scripts/make-disc.sh --pdf DOCUMENT.pdf --installer READER-INSTALLER.exe --out DIR
#                        [--language N|0] [--version N] [--any-viewer]
#                        [--viewer VIEWER.exe [--viewer-add FILE-OR-FOLDER]...]
#                        [--class C | --wnd1 T --wnd2 T] [--menu PROGRAM.exe]
#                        [--add FILE-OR-FOLDER]... [--reader-add FILE-OR-FOLDER]...
#                        [--installer95 FILE] [--label TEXT] [--launcher SETUP.EXE]
#                        [--name NAME] [--rename-pdf | --keep-pdf-name] [--date DATE]
#                        [--force] [--no-run] [--times] [--pace SECONDS]
#
# What it lays out in DIR/disc/ (NAME is SETUP unless --name says otherwise):
#   NAME.EXE        the launcher: --launcher, default dist/win32/SETUP.EXE (a
#                   branded or signed copy of it will do; the x86_64 test
#                   build is refused)
#   NAME.ini        its settings (below)
#   DOCUMENT.pdf    the document given with --pdf, under its own name, which
#                   the settings name (PDF=), wherever the disc's code page
#                   spells it and the names hold it; else (and with
#                   --rename-pdf) NAME.pdf, and the terminal and the report
#                   say why
#   Reader\         the installer given with --installer, under its own name,
#                   what --installer95 and --reader-add name beside it
#   Viewer\         the viewer given with --viewer, under its own name, with
#                   its licence files and what --viewer-add names
#   PROGRAM.exe     the menu program given with --menu, under its own name
#   autorun.inf     open=NAME.EXE, icon=NAME.EXE,0 and label=TEXT
#   ...             each file or folder given with --add, under its own name
#
# The settings file is written as the launcher reads it: CRLF lines, in the
# ANSI code page of the disc's language (1252 for languages 1 to 11, 932
# Japanese, 936 Chinese, 949 Korean, 1251 Russian, 1250 Polish, Hungarian,
# Czech; plain ASCII for 0, the user's own language), [Install] with only
# keys the launcher knows:
#   AppPath=Reader\INSTALLER, AppPath95A= the same (or --installer95),
#   Version=N, Language=N, Exe= the menu program (NAME.EXE without --menu:
#   the restart notice then tells the user to start the disc again),
#   PDF= (the document's own name), Class= or Wnd1= and Wnd2=, AnyViewer=1,
#   Viewer=Viewer\VIEWER.exe (--viewer). A disc with --viewer and no
#   --installer has no AppPath: it asks nothing and installs nothing.
#
# Then it masters DIR/VOLUME_ID.iso with xorriso: ISO 9660 with Joliet names
# (the names Windows reads), no Rock Ridge, every date the disc's date, so
# that the same files give the same bytes; DIR/VOLUME_ID.iso.sha256 beside it
# (sha256sum -c checks it). Last it runs scripts/try-disc.sh on the image,
# with the report in DIR/report/ (report.html, report.md, report.json), whose
# proposals name this command's options (--class TWizardForm).
#
# Options:
#   --pdf FILE          the document; it must begin with %PDF-
#   --installer FILE    the reader installer: a Windows program, or a
#                       Windows Installer package (.msi, which the launcher
#                       starts with the system's msiexec /i, and which
#                       try-disc reads with msiinfo), whose name is not the
#                       launcher's (NAME.EXE); needed unless --viewer is
#                       given
#   --out DIR           where the disc goes; a folder that already holds a
#                       disc the kit made is refused unless --force
#   --language N        the language of the boxes, 1 to 18 (1 English, 2
#                       German, 3 French, 4 Dutch, 5 Italian, 6 Spanish, 7
#                       Norwegian, 8 Swedish, 9 Danish, 10 Portuguese, 11
#                       Finnish, 12 Japanese, 13 Simplified Chinese, 14
#                       Korean, 15 Russian, 16 Polish, 17 Hungarian, 18
#                       Czech), or 0 for the user's own language (default 1)
#   --version N         the reader's required major version, 1 to 99 (default 4)
#   --any-viewer        any PDF viewer of the system will do (AnyViewer=1)
#   --viewer FILE       a PDF viewer that runs without being installed
#                       (SumatraPDF's portable build is one), put in Viewer\
#                       under its own name, and Viewer= naming it: the
#                       launcher starts it on the document where nothing
#                       else would (the user declines, the installer cannot
#                       start, no reader after it). Its licence goes with
#                       it: every file beside FILE named COPYING, LICENSE,
#                       LICENCE or NOTICE (any case, any extension) is put
#                       beside it; make-disc says which, or that it found
#                       none
#   --viewer-add PATH   a file or folder more beside the viewer in Viewer\
#                       (repeatable): its licence when it lies elsewhere,
#                       its own data files
#   --class C           the installer window's class the launcher watches
#                       for; only with --version 4 or 5, or for a package
#                       (whose dialogs the launcher watches by their class,
#                       MsiDialogCloseClass unless --class says otherwise,
#                       whatever the version)
#   --wnd1 T --wnd2 T   the titles of the installer's two windows the
#                       launcher watches for (the same title twice for an
#                       installer of one window); only with another
#                       --version, or for a package
#   --menu FILE         the disc's menu program (Exe=)
#   --add PATH          a file or folder more on the disc, at its root
#                       (repeatable)
#   --reader-add PATH   a file or folder more beside the installer in Reader\
#                       (repeatable): the installer's own data files
#   --installer95 FILE  the installer for the first release of Windows 95
#                       (AppPath95A=; default the --installer)
#   --label TEXT        the disc's label, up to 32 characters (default: the
#                       document's name, its first 32, which make-disc
#                       says when it cuts it). autorun.inf's label= holds it
#                       whole (Explorer shows it from Windows XP on); the
#                       Joliet volume name, which Windows shows otherwise,
#                       its first 16 characters; the ISO 9660 volume id,
#                       also the image's file name, holds only A to Z, 0 to
#                       9 and _: letters are upper-cased and lose their
#                       accents, any other character becomes _. A label
#                       that leaves no letter or digit there is refused.
#   --launcher FILE     the launcher (default dist/win32/SETUP.EXE)
#   --name NAME         the launcher's name on the disc (default SETUP): the
#                       settings and the document follow it
#   --rename-pdf        the document goes on the disc as NAME.pdf, without
#                       PDF= (what earlier kits did by default)
#   --keep-pdf-name     the document keeps its own name, and a name that
#                       cannot be kept is bad input (the default keeps it
#                       where it can, else gives NAME.pdf)
#   --date DATE         the date of every file and of the image:
#                       YYYY-MM-DD or YYYY-MM-DDThh:mm:ss, UTC (default
#                       SOURCE_DATE_EPOCH when set, else the document's
#                       modification time)
#   --force             replace what the kit made in DIR: what its record
#                       DIR/.make-disc.json names (for an earlier kit's
#                       folder, the image named by its volume id, its
#                       .sha256, disc/ and report/); nothing else in DIR is
#                       touched, and a file of the name the new image takes
#                       is refused
#   --no-run            try-disc checks the layout only, without running
#                       the disc under Wine
#   --times             try-disc prints how long each road took, and the
#                       roads' total (try-disc.sh --times)
#   --pace SECONDS      how long each page of the installer stays on the
#                       screen before the roads press it, as a reading user
#                       would: 0 to 60, default 6; 0 presses at once
#                       (try-disc.sh --pace)
#   -h, --help          this text
#
# Names on the disc must be Windows file names of up to 103 characters
# (Joliet's limit), without \ / : * ? " < > | ; and not ending in a dot or
# blank; the names the settings hold (NAME, the installer, the menu program,
# the document under its own name), the class, titles and label must be
# writable in the disc's code page; a text that is not is refused with the
# languages whose code page spells it.
#
# Nothing of the publisher's is lost: the disc, the image and the report are
# made in a folder beside DIR and swapped in only when the report is whole.
# A run that fails, or is interrupted (SIGINT, SIGTERM) in any phase, leaves
# DIR as it was, byte for byte. A package (.msi) is read with msiinfo first:
# a file that is none is bad input, before anything is made.
#
# Exit codes (those of try-disc.sh): 0 the disc is made and try-disc found no
# problem (warnings allowed); 1 the disc is made, and try-disc found problems
# (see the report); 2 bad input (the message names the option and the file),
# the disc could not be made, or try-disc could not check it (DIR as it
# was); 130 interrupted by SIGINT, 143 by SIGTERM (DIR as it was).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ -x /usr/bin/python3 ] || { echo "make-disc.sh: no /usr/bin/python3 (scripts/install-deps.sh)" >&2; exit 2; }
exec /usr/bin/python3 "$ROOT/scripts/kit/makedisc.py" --usage-from "$0" "$@"
