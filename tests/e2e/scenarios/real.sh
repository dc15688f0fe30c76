# shellcheck shell=bash
# The real programs (win32 only): SumatraPDF, its Inno Setup installer,
# Windows Installer packages and their bootstrappers.
# Sourced by tests/e2e/run.sh; the language is tests/e2e/lang.sh.

# With the real programs (win32 only: both are 32-bit; win64 keeps its
# stand-ins): SumatraPDF 3.4.6 as the disc's viewer, and a real Inno Setup
# installer of it (wine/inno/viewer-setup.iss), from scripts/real-programs.sh
# and wine/build-inno-installer.sh.  The document is a real one-page PDF;
# each scenario ends with the viewer's own window showing its page, the
# title naming the document, photographed into the results (viewer.png).
V_DISC='D:\Viewer\SumatraPDF.exe'
V_INSTALLED='C:\Program Files (x86)\SumatraPDF\SumatraPDF.exe'
V_CLASS=SUMATRA_PDF_FRAME
V_TITLE='SETUP.pdf - SumatraPDF'
INNO_CLASS=TWizardForm
INNO_TITLE='Setup - SumatraPDF version 3.4.6'

# The disc's viewer on each road that would otherwise end without the
# document.  Each row, one scenario real_viewer_ROAD:
#   cancel             no reader, the warning answered Cancel
#   only               Viewer and no AppPath: no box, nothing installed
#   no_installer       no reader, OK, the installer's file is not there
#   installer_gone     no reader, OK, the installer shows, installs
#                      nothing and goes: the watch's end
#   timeout_stays      no reader, OK, the installer stays on the screen
#                      and installs nothing: the watch's time limit
#   timeout_unseen     no reader, OK, the installer never shows a window
#                      the watch knows, stays and installs nothing: the same
#   unseen_ended       no reader, OK, the installer shows no window, installs
#                      nothing and ends: at its end, not at a later tick
REAL_VIEWER_ROADS=(cancel only no_installer installer_gone timeout_stays timeout_unseen unseen_ended)
real_viewer_row() { # real_viewer_row ROAD
  real page 'D:\SETUP.pdf'
  real viewer "$V_DISC"
  ini '[Install]' 'Viewer=Viewer\SumatraPDF.exe'
  case $1 in
    cancel)
      desc "real viewer on the disc, no reader, Cancel: SumatraPDF from the disc shows the document"
      put installer "D:\\$INST"
      ini "AppPath=$INST"
      warning_box cancel ;;
    only)
      desc "real viewer on the disc and no AppPath: no box, SumatraPDF from the disc shows the document" ;;
    no_installer)
      desc "real viewer on the disc, no reader, OK, no installer file: SumatraPDF from the disc shows the document"
      ini 'AppPath=Install\NotThere.exe'
      warning_box ok ;;
    installer_gone)
      desc "real viewer on the disc, the installer installs nothing and goes: SumatraPDF from the disc shows the document"
      put installer "D:\\$INST"
      ini "AppPath=$INST"
      cfg "D:\\$INST" Show=class
      warning_box ok
      step wait_event installer-shown
      ticks_past_installer
      event installer "\"D:\\$INST\""
      event installer-shown "class=InstallShield_Win title=Reader Setup"
      event installer-exit "" ;;
    unseen_ended)
      desc "real viewer on the disc, the installer shows no window, installs nothing and ends: at its end SumatraPDF from the disc shows the document"
      put installer "D:\\$INST"
      ini "AppPath=$INST"
      cfg "D:\\$INST" Show=none
      warning_box ok
      follow
      ends_by family
      step wait_event installer-exit 15
      event installer "\"D:\\$INST\""
      event installer-exit "" ;;
    timeout_stays|timeout_unseen)
      put installer "D:\\$INST"
      ini "AppPath=$INST"
      warning_box ok
      event installer "\"D:\\$INST\""
      case $1 in
        timeout_stays)
          desc "real viewer on the disc, the installer stays and installs nothing: at tick 180 SumatraPDF from the disc shows the document"
          cfg "D:\\$INST" Show=class
          step wait_event installer-shown
          event installer-shown "class=InstallShield_Win title=Reader Setup"
          step poke 170 ;;
        timeout_unseen)
          desc "real viewer on the disc, the installer never shows a watched window and stays: at tick 180 SumatraPDF from the disc shows the document"
          cfg "D:\\$INST" Show=class Class=E2EOtherSetup
          step wait_event installer-shown
          event installer-shown "class=E2EOtherSetup title=Reader Setup"
          step poke 160 ;;
      esac
      # Not while the installer may still be at work.
      step no_window "$V_CLASS"
      step alive
      step poke_to_end 30 ;;
  esac
  step viewer "$V_CLASS" SETUP.pdf
  # One viewer only.
  step no_window "$V_CLASS"
  event viewer "$V_DISC|$V_TITLE"
  # the staying installer is released once the launcher has ended
  case $1 in timeout_stays|timeout_unseen) event installer-exit ""; absent_at_exit installer-exit ;; esac
}
REAL_SCENARIOS=()
for r_road in "${REAL_VIEWER_ROADS[@]}"; do
  eval "sc_real_viewer_$r_road() { real_viewer_row $r_road; }"
  REAL_SCENARIOS+=("real_viewer_$r_road")
done
unset r_road

# The real Inno Setup installer of the viewer, pressed through its pages as
# a user accepting every default would; AnyViewer=1: once its wizard is
# gone, the system's program for PDF documents, the viewer it has just
# installed and registered, shows the document.  Class=TWizardForm with
# the default Version 4: the watch follows the wizard by its class.  Each
# row, one scenario real_inno_DISC:
#   anyviewer          the disc holds only the installer; a tick handed
#                      to the watch sees the wizard, then the launcher's
#                      own timer
#   with_disc_viewer   the disc's viewer too (Viewer=): the system's
#                      program comes first, the disc's viewer stays shut
#   quick              the disc holds only the installer; its wizard
#                      pressed at once on the launcher's own timer (nothing
#                      poked), gone before the watch's first look: the
#                      document still within a minute
# Every row: the viewer starts at the installer's family's end, not at a
# tick (ends_by family).
REAL_INNO_DISCS=(anyviewer with_disc_viewer quick)
real_inno_row() { # real_inno_row DISC
  real page 'D:\SETUP.pdf'
  real viewer-setup 'D:\Viewer\ViewerSetup.exe'
  ini '[Install]' 'AppPath=Viewer\ViewerSetup.exe' 'AnyViewer=1' "Class=$INNO_CLASS"
  case $1 in
    with_disc_viewer)
      desc "real Inno Setup installer of SumatraPDF and the disc's viewer, AnyViewer 1: the viewer it installed shows the document, not the disc's"
      real viewer "$V_DISC"
      ini 'Viewer=Viewer\SumatraPDF.exe' ;;
    anyviewer)
      desc "real Inno Setup installer of SumatraPDF, pressed through, AnyViewer 1: the viewer it installed shows the document" ;;
    quick)
      desc "real Inno Setup installer of SumatraPDF pressed through at once, AnyViewer 1, real timer: the document within a minute"
      within 60 ;;
  esac
  # Nothing opens .pdf documents before the installer has run.
  pdfviewer -
  warning_box ok
  follow
  ends_by family
  if [ "$1" = quick ]; then
    step wizard "$INNO_CLASS" 0
  else
    step wizard_shows "$INNO_CLASS"
    # The watch sees the wizard.
    step poke 1
    step wizard "$INNO_CLASS"
  fi
  step viewer "$V_CLASS" SETUP.pdf
  # One viewer only.
  step no_window "$V_CLASS"
  event wizard "$INNO_TITLE|&Next"
  event wizard "$INNO_TITLE|&Install"
  event wizard "$INNO_TITLE|&Finish"
  event viewer "$V_INSTALLED|$V_TITLE"
}
for r_disc in "${REAL_INNO_DISCS[@]}"; do
  eval "sc_real_inno_$r_disc() { real_inno_row $r_disc; }"
  REAL_SCENARIOS+=("real_inno_$r_disc")
done
unset r_disc

# Windows Installer packages (wine/build-msi-package.sh) on the launcher's
# own 5-second timer, nothing poked: what matters is how long the user
# waits.  Every row: the document comes at the installer's family's end
# (for a bootstrapper, msiexec's too: nowait's family is msiexec alone
# once the bootstrapper has ended), not at a tick (ends_by family).  Each row, one scenario real_msi_ROAD, the document shown within a
# minute of the launcher's start:
#   ROAD  WHAT ON THE DISC (D:\Reader\)  SETTINGS  USER  PACE
# USER presses the wizard through (wizard) or gives up (giveup), each page
# PACE seconds on the screen (0: at once).  The roads:
#   bootstrap      the silent bootstrapper, which waits for msiexec, with the
#                  class: the watch follows msiexec's wizard, though the
#                  bootstrapper never waits for input
#   package        AppPath names the package, no class: the system's
#                  msiexec installs it, the watch knows its dialogs
#   planted        the same, with an msiexec.exe beside the launcher and one
#                  beside the package: neither may run
#   nowait         a bootstrapper that starts msiexec and ends at once: the
#                  package's first dialog comes after its end, and the
#                  watch still follows the wizard to its end
#   package_quick  the package's wizard pressed at once
#   giveup         the user cancels the package's wizard: the disc's viewer
#   acrobat        reader 5.0 against Version 6, OK: a package installs a
#                  7.0 Acrobat Reader stand-in, which gets the document
REAL_MSI_TABLE=(
  "bootstrap     msi-setup:setup.exe              AnyViewer=1,Class=MsiDialogCloseClass wizard 7"
  "package       msi-package:LumenReader.msi      AnyViewer=1                           wizard 5"
  "planted       msi-package:LumenReader.msi      AnyViewer=1                           wizard 3"
  "nowait        msi-setup-nowait:setup.exe       AnyViewer=1,Class=MsiDialogCloseClass wizard 7"
  "package_quick msi-package:LumenReader.msi      AnyViewer=1                           wizard 0"
  "giveup        msi-package:LumenReader.msi      Viewer=Viewer\\SumatraPDF.exe          giveup 4"
  "acrobat       acro-package:AcroReader.msi      Version=6                             wizard 3"
)
MSI_CLASS=$PACKAGE_CLASS
MSI_TITLE='Lumen Reader 4 Setup'
ACRO_TITLE='Acro Reader 7 Setup'
V_LUMEN='C:\Program Files (x86)\Lumen Reader 4\SumatraPDF.exe'
R_ACRO7='C:\Program Files (x86)\Acro Reader 7\Reader\AcroRd32.exe'
real_msi_row() { # real_msi_row ROAD WHAT SETTINGS USER PACE
  local road=$1 kind=${2%%:*} file=${2#*:} user=$4 pace=$5 title=$MSI_TITLE set
  real page 'D:\SETUP.pdf'
  real "$kind" "D:\\Reader\\$file"
  ini '[Install]' "AppPath=Reader\\$file"
  IFS=, read -ra set <<<"$3"
  ini "${set[@]}"
  within 60
  follow
  ends_by family
  # Nothing opens .pdf documents before the package has run.
  pdfviewer -
  case $road in
    bootstrap) desc "real bootstrapper (NSIS, waits for msiexec), Class MsiDialogCloseClass, AnyViewer 1, wizard read: the document within a minute" ;;
    package) desc "AppPath names the package, no Class, AnyViewer 1, wizard read: the system's msiexec, the document within a minute" ;;
    planted)
      desc "AppPath names the package, msiexec.exe planted beside the launcher and the package: neither runs, the document within a minute"
      put planted 'D:\msiexec.exe'
      put planted 'D:\Reader\msiexec.exe' ;;
    nowait) desc "bootstrapper that ends at once, the package's dialog a moment later: followed to the end, the document within a minute" ;;
    package_quick) desc "AppPath names the package, its wizard pressed at once: the document within a minute" ;;
    giveup)
      desc "AppPath names the package, the user cancels its wizard (Cancel, Yes, Finish): the disc's viewer, within a minute"
      real viewer "$V_DISC" ;;
    acrobat)
      desc "reader 5.0 against Version 6, OK, AppPath names a package of reader 7.0: the new reader gets the document within a minute"
      title=$ACRO_TITLE
      put reader-50 "$R_OLD"; appkey AcroRd32.exe "$R_OLD" ;;
  esac
  if [ "$road" = acrobat ]; then
    answers ok
    box Note "$(fill "$EN_M3" 6)" question 1,2 ok
  else
    warning_box ok
  fi
  step "$user" "$MSI_CLASS" "$pace"
  if [ "$user" = giveup ]; then
    event wizard "$title|Cancel"
    event wizard "$title|Yes"
  else
    event wizard "$title|[x] I accept the terms in the License Agreement"
    event wizard "$title|Install"
  fi
  event wizard "$title|Finish"
  if [ "$road" = acrobat ]; then
    step shown_event reader
    event reader "\"@INSTALLED($R_ACRO7)@\" \"D:\\SETUP.pdf\""
  else
    step viewer "$V_CLASS" SETUP.pdf
    # One viewer only.
    step no_window "$V_CLASS"
    if [ "$road" = giveup ]; then event viewer "$V_DISC|$V_TITLE"; else event viewer "$V_LUMEN|$V_TITLE"; fi
  fi
}
table_scenarios real_msi real_msi_row "${REAL_MSI_TABLE[@]}"
REAL_SCENARIOS+=("${TABLE_NAMES[@]}")

SCENARIOS+=("${REAL_SCENARIOS[@]}")
