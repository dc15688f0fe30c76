# shellcheck shell=bash
# The watch: the installer followed by its class or titles, on the
# launcher's own timer or on ticks handed to it, to the document or the
# watch's limits.
# Sourced by tests/e2e/run.sh; the language is tests/e2e/lang.sh.

sc_typical_road_ok() {
  desc "missing reader, English, OK: installer watched by its class on the real 5 s timer, then the document"
  missing_reader_layout
  cfg "D:\\$INST" Show=class "Register=$R_NEW"
  warning_box ok
  step wait_event installer-shown
  step watch "$WATCH_SEEN"
  # No tick but the launcher's own: two of them see the installer's window,
  # the launcher stays; once the installer has ended, the next one, at most
  # 5 s later, finds it gone and opens the document.
  step real_ticks 2
  step no_event reader
  step alive
  step release
  step wait_event reader
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
  limit 180
}

sc_outdated_ok() {
  desc "reader 4.5 against Version 5, OK: installer watched by class, then the new reader"
  put reader-45 "$R_OLD"; appkey AcroRd32.exe "$R_OLD"
  put reader-60 "$R_NEW"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5'
  cfg "D:\\$INST" Show=class "Register=$R_NEW"
  answers ok
  box Note "$(fill "$EN_M3" 5)" question 1,2 ok
  step wait_event installer-shown
  ticks_past_installer
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}

sc_titles_version6() {
  desc "Version 6: installer detected by the two default titles"
  missing_reader_layout
  ini 'Version=6'
  cfg "D:\\$INST" Show=titles "Register=$R_NEW"
  warning_box ok
  step wait_event installer-shown
  step watch "$WATCH_SEEN"
  ticks_past_installer
  event installer "\"D:\\$INST\""
  event installer-shown "titles=InstallShield Wizard/Netopsystems FEAD Optimizer"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}

sc_titles_custom() {
  desc "Version 7 with Wnd1/Wnd2 set: detected by those titles"
  missing_reader_layout
  ini 'Version=7' 'Wnd1=Reader Installer' 'Wnd2=Reader Unpacker'
  cfg "D:\\$INST" Show=titles 'Title1=Reader Installer' 'Title2=Reader Unpacker' "Register=$R_NEW"
  warning_box ok
  step wait_event installer-shown
  ticks_past_installer
  event installer "\"D:\\$INST\""
  event installer-shown "titles=Reader Installer/Reader Unpacker"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}

sc_titles_one_only() {
  desc "Version 6, only the first title shown: never counted as the installer; the end of its family ends the watch at once"
  missing_reader_layout
  ini 'Version=6'
  cfg "D:\\$INST" Show=titles Title2=- "Register=$R_NEW"
  warning_box ok
  follow
  ends_by family
  step wait_event installer-shown
  # ticks while only the first title is up (the log shows them between
  # installer-shown and installer-exit): the watch goes on ...
  step poke 5 logged
  step no_event reader
  step release
  # ... until the installer's family has ended: no window of both titles
  # is left, and the document opens then, not at a later look.
  step wait_event reader
  event installer "\"D:\\$INST\""
  event installer-shown "titles=InstallShield Wizard/-"
  event poke "$WATCH_SEEN, ticks=5, after=present"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}

sc_class_custom() {
  desc "Class set in the settings: the watcher looks for that class, not the default"
  missing_reader_layout
  ini 'Class=ReaderSetupFrame'
  cfg "D:\\$INST" Show=class Class=ReaderSetupFrame "Register=$R_NEW"
  warning_box ok
  step wait_event installer-shown
  ticks_past_installer
  event installer "\"D:\\$INST\""
  event installer-shown "class=ReaderSetupFrame title=Reader Setup"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
}

# The installer that stays, or never shows the watched window.  Each row,
# one scenario installer_NAME:
#   SHOWS   class: the watched window (InstallShield_Win) until the end of
#           the scenario; other: only a window of another class
#           (E2EOtherSetup), the same; none: no window, the installer ends
#           at once
#   READER  yes: the installer registers the new reader (at its start
#           when it stays, at its end when it shows none); no: nothing
#   POKES   ticks handed to the watch before the checks that it goes on;
#           then ticks until it ends (30); -: none (the installer that
#           shows none ends at once, and so does the watch: at the end of
#           its family, not at a later look)
# An installer that stays is let go only once the launcher has ended.
INSTALLER_ROWS=(
  # NAME                   SHOWS READER POKES DESCRIPTION
  "stays                   class yes    35    installer stays: no document before 40 ticks in state 1, the cyclic check opens it"
  "stays_no_reader         class no     170   installer stays and registers nothing: the watch gives up at tick 180 without a document"
  "unseen                  none  yes    -     installer never shows a watched window, registers the reader and ends: at its end the document opens"
  "unseen_no_reader        none  no     -     installer never shows a watched window, registers nothing and ends: the launcher ends at its end without a document"
  "unseen_running          other yes    30    installer shows only a window of another class and keeps running, reader registered: the first try at tick 40 opens the document"
  "unseen_running_no_reader other no    160   installer shows only a window of another class, keeps running and registers nothing: the launcher ends at tick 180 without a document"
)
installer_row() { # installer_row NAME SHOWS READER POKES DESCRIPTION...
  local shows=$2 reader=$3 pokes=$4 show=(Show=class) shown="class=InstallShield_Win title=Reader Setup" reg=()
  shift 4
  desc "$*"
  missing_reader_layout
  case $shows in
    none) show=(Show=none) ;;
    other) show=(Show=class Class=E2EOtherSetup) shown="class=E2EOtherSetup title=Reader Setup" ;;
  esac
  if [ "$reader" = yes ]; then
    reg=("Register=$R_NEW")
    [ "$shows" = none ] || reg=(RegisterAt=start "${reg[@]}")
  fi
  cfg "D:\\$INST" "${show[@]}" "${reg[@]}"
  warning_box ok
  event installer "\"D:\\$INST\""
  [ "$reader" = yes ] && event installer-registered "$R_NEW"
  if [ "$shows" = none ]; then
    step wait_event installer-exit 15
    event installer-exit ""
    if [ "$reader" = yes ]; then
      follow
      ends_by family
      step wait_event reader
      event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
    fi
    return 0
  fi
  step wait_event installer-shown
  step poke "$pokes"
  [ "$reader" = yes ] && step no_event reader
  step alive
  step poke_to_end 30
  event installer-shown "$shown"
  if [ "$reader" = yes ]; then
    # The launcher no longer waits for the reader it starts: the staying
    # installer is let go only once the reader has logged.
    step wait_event reader
    event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
  fi
  # released once the launcher has ended
  event installer-exit ""
  absent_at_exit installer-exit
}
table_scenarios installer installer_row "${INSTALLER_ROWS[@]}"
SCENARIOS+=("${TABLE_NAMES[@]}")

sc_outdated_ok_installer_stays() {
  desc "reader 4.5, OK, the installer stays and installs nothing: no cyclic check starts the older reader; at tick 180 it gets the document"
  outdated_ok_layout
  put installer "D:\\$INST"
  ini "AppPath=$INST"
  cfg "D:\\$INST" Show=class
  step wait_event installer-shown
  # The checks at 40, 44, ... 56 find only the older reader: it must not
  # be started while its installer may still be replacing it.
  step poke 60
  step no_event reader
  step alive
  step poke 100
  step no_event reader
  step alive
  # The time limit: whatever reader is there gets the document.
  step poke_to_end 40
  # The launcher no longer waits for the reader it starts: the staying
  # installer is let go only once the reader has logged.
  step wait_event reader
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event reader "\"@SHORT($R_OLD)@\" \"D:\\SETUP.pdf\""
  # released once the launcher has ended
  event installer-exit ""
  absent_at_exit installer-exit
}

sc_outdated_ok_new_reader_later() {
  desc "reader 4.5, OK, the installer stays: the checks at 40 and 44 start nothing; once 6.0 is registered the next check opens it"
  outdated_ok_layout
  put reader-60 "$R_NEW"
  put installer "D:\\$INST"
  ini "AppPath=$INST"
  cfg "D:\\$INST" Show=class
  step wait_event installer-shown
  step poke 45
  step no_event reader
  step alive
  step register "$R_NEW"
  step poke_to_end 12
  # The launcher no longer waits for the reader it starts: the staying
  # installer is let go only once the reader has logged.
  step wait_event reader
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event reader "\"@SHORT($R_NEW)@\" \"D:\\SETUP.pdf\""
  event installer-exit ""
  absent_at_exit installer-exit
}

SCENARIOS+=(
  typical_road_ok outdated_ok titles_version6 titles_custom titles_one_only class_custom
  outdated_ok_installer_stays outdated_ok_new_reader_later
)
