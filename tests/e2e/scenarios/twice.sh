# shellcheck shell=bash
# One launcher a disc: the disc started again while its launcher runs, in
# each phase, and two discs' launchers side by side.
# Sourced by tests/e2e/run.sh; the language is tests/e2e/lang.sh.

# A window of the installer's kind that no launcher started (a program
# outside the installer's family), and another disc's folder.
OUTSIDER='C:\Outside\Install.exe'
DISC2='C:\Disc2'

# Each row, one scenario twice_PHASE; the second start shows no box,
# starts nothing, opens nothing and ends with exit code 0:
#   asking     while the first asks its question (held unanswered, another
#              program's window in front): the first's box comes to the
#              front; answered OK afterwards, the first goes on alone
#   watching   while the first watches the installer: the first goes on,
#              the document once, at the installer's end
#   at_end     the installer has ended, but a window of its kind (shown by
#              a program outside its family) kept the watch on until it
#              went between two ticks: the second start gets the document
#              at once, not at the next tick
#   other_disc a launcher in another folder (another disc) while the first
#              watches: not a second start, it opens its own document
TWICE_PHASES=(asking watching at_end other_disc)
twice_row() { # twice_row PHASE
  missing_reader_layout
  follow
  ends_by family
  case $1 in
    asking)
      desc "disc started again while the first asks: one box only, in front; the second starts nothing and exits 0"
      cfg "D:\\$INST" Show=class "Register=$R_NEW"
      put installer "$OUTSIDER"
      cfg "$OUTSIDER" Show=class Class=E2EOtherSetup
      answers none
      box Note "$EN_M1"$'\n\n'"$(fill "$EN_M11" Start.exe)" exclamation 1,2 none no
      step box_read 1
      step outsider "$OUTSIDER"
      step front E2EOtherSetup 'Reader Setup'
      step second_start
      step front '#32770' Note
      step outsider_release
      step press '#32770' Note 1
      step wait_event installer-shown
      step release
      step wait_event reader
      event installer "\"$OUTSIDER\" outsider"
      event installer-shown "class=E2EOtherSetup title=Reader Setup"
      event installer-exit "" ;;
    watching)
      desc "disc started again while the first watches: no box, nothing started or opened, exit 0; the document once at the installer's end"
      cfg "D:\\$INST" Show=class "Register=$R_NEW"
      warning_box ok
      step wait_event installer-shown
      step second_start
      step no_event reader
      step alive
      step release
      step wait_event reader ;;
    at_end)
      desc "disc started again after the installer's end, a window of its kind gone between two ticks: the document at once, not at the next tick"
      ends_by second
      cfg "D:\\$INST" Show=class "Register=$R_NEW"
      put installer "$OUTSIDER"
      cfg "$OUTSIDER" Show=class Title=Other\ Setup
      warning_box ok
      step wait_event installer-shown
      step watch "$WATCH_SEEN"
      step outsider "$OUTSIDER"
      step release
      # A second past a tick, the outsider's window goes: the watch would
      # see it gone at the next tick only.
      step real_ticks 2
      step no_event reader
      step outsider_release
      step second_start
      step wait_event reader
      event installer "\"D:\\$INST\""
      event installer-shown "class=InstallShield_Win title=Reader Setup"
      event installer "\"$OUTSIDER\" outsider"
      event installer-shown "class=InstallShield_Win title=Other Setup"
      event installer-registered "$R_NEW"
      event installer-exit ""
      event installer-exit ""
      event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
      return ;;
    other_disc)
      desc "another disc's launcher while the first watches: not blocked, it opens its own document; the first goes on"
      cfg "D:\\$INST" Show=class "Register=$R_NEW"
      put launcher "$DISC2\\SETUP.EXE"
      text_file "$DISC2\\SETUP.ini" '[Install]' 'Viewer=View.exe'
      text_file "$DISC2\\SETUP.pdf" '%PDF-1.1'
      put reader-60 "$DISC2\\View.exe"
      warning_box ok
      step wait_event installer-shown
      step second_start "$DISC2\\SETUP.EXE"
      step wait_event reader
      step alive
      step release
      step wait_event installer-exit
      event installer "\"D:\\$INST\""
      event installer-shown "class=InstallShield_Win title=Reader Setup"
      event reader "\"@SHORT($DISC2\\View.exe)@\" \"$DISC2\\SETUP.pdf\""
      event installer-registered "$R_NEW"
      event installer-exit ""
      event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
      return ;;
  esac
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}
for t_phase in "${TWICE_PHASES[@]}"; do
  eval "sc_twice_$t_phase() { twice_row $t_phase; }"
  SCENARIOS+=("twice_$t_phase")
done
unset t_phase
