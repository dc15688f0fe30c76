# shellcheck shell=bash
# The launcher's own folder: blanks, letters the ANSI code page cannot
# spell, a look-alike folder beside it, a start by the short name.
# Sourced by tests/e2e/run.sh; the language is tests/e2e/lang.sh.

sc_disc_with_blanks() {
  desc "disc folder with blanks, program planted at the unquoted prefix: it must not run"
  disc_dir 'My Disc'
  put reader-60 "$R_NEW"
  put installer "D:\\My Disc\\$INST"
  put planted 'D:\My.exe'
  ini '[Install]' "AppPath=$INST" 'Exe=CDMENU.EXE'
  cfg "D:\\My Disc\\$INST" Show=class "Register=$R_NEW"
  warning_box ok CDMENU.EXE
  step wait_event installer-shown
  ticks_past_installer
  event installer "\"D:\\My Disc\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"D:\\My Disc\\SETUP.pdf\""
}

# The launcher where today's copies live: a folder of the user's profile
# whose name the system's ANSI code page cannot spell (the ANSI calls spell
# it by look-alikes: the Polish L with stroke as L, the full-width quotation
# mark as a real one, umlauts as plain vowels on a Russian system, Cyrillic
# as '?'). The launcher must read its own settings, start its own installer
# and open its own document, each with exactly one argument; with a
# look-alike folder beside it, that folder's planted installer never runs.
F_POLISH='C:\users\Łukasz\Atlas'
F_LOOKALIKE='C:\users\Lukasz\Atlas'
F_CYRILLIC='C:\users\Атлас\Диск'
F_GERMAN='C:\users\Müller'
F_QUOTE='C:\users\Disc＂ -x＂'

# own_folder_reader FOLDER: a new enough reader opens the document.
own_folder_reader() {
  launcher_dir "$1"
  report_document
  put reader-60 "$R_NEW"; appkey AcroRd32.exe "$R_NEW"
  put installer "$1\\$INST"
  ini '[Install]' "AppPath=$INST"
  event reader "\"@SHORT($R_NEW)@\" \"@SHORT($1)@\\SETUP.pdf\""
  event reader-args 1
  event reader-document "$1\\SETUP.pdf|exists"
}

# own_folder_install FOLDER: no reader; the installer starts, is watched,
# and the document opens.
own_folder_install() {
  launcher_dir "$1"
  report_document
  put reader-60 "$R_NEW"
  put installer "$1\\$INST"
  ini '[Install]' "AppPath=$INST"
  cfg "$1\\$INST" Show=class "Register=$R_NEW"
  warning_box ok
  step wait_event installer-shown
  ticks_past_installer
  event installer "\"@SHORT($1)@\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  event installer-registered "$R_NEW"
  event installer-exit ""
  event reader "\"@SHORT($R_NEW)@\" \"@SHORT($1)@\\SETUP.pdf\""
  event reader-args 1
  event reader-document "$1\\SETUP.pdf|exists"
}

# The look-alike folder of F_POLISH, with settings of its own and a planted
# program where they point.
lookalike_folder() {
  put planted "$F_LOOKALIKE\\Evil\\Setup.exe"
  put planted "$F_LOOKALIKE\\Evil\\Reader.exe"
  text_file "$F_LOOKALIKE\\SETUP.ini" '[Install]' 'AppPath=Evil\Setup.exe' 'PDF=Evil\Reader.exe'
}

sc_folder_polish_reader() {
  desc "in C:\\users\\Łukasz\\Atlas, English system: the reader opens the launcher's own document"
  own_folder_reader "$F_POLISH"
}
sc_folder_polish_install() {
  desc "in C:\\users\\Łukasz\\Atlas, English system: its own installer, watched, then its own document"
  own_folder_install "$F_POLISH"
}
sc_folder_lookalike_reader() {
  desc "Łukasz with a Lukasz folder beside it: that folder's settings and programs are never used"
  lookalike_folder
  own_folder_reader "$F_POLISH"
}
sc_folder_lookalike_install() {
  desc "Łukasz with a Lukasz folder beside it: its planted installer never runs"
  lookalike_folder
  own_folder_install "$F_POLISH"
}
sc_folder_cyrillic_reader() {
  desc "in a Cyrillic folder, English system: the reader opens the launcher's own document"
  own_folder_reader "$F_CYRILLIC"
}
sc_folder_cyrillic_install() {
  desc "in a Cyrillic folder, English system: its own installer, watched, then its own document"
  own_folder_install "$F_CYRILLIC"
}
sc_folder_german_reader() {
  desc "in C:\\users\\Müller, Russian system: the reader opens the launcher's own document"
  locale ru_RU.UTF-8
  own_folder_reader "$F_GERMAN"
}
sc_folder_german_install() {
  desc "in C:\\users\\Müller, Russian system: its own installer, watched, then its own document"
  locale ru_RU.UTF-8
  own_folder_install "$F_GERMAN"
}
sc_folder_quote_reader() {
  desc "folder name with full-width quotation marks: the reader gets one argument, the document"
  own_folder_reader "$F_QUOTE"
}
sc_folder_quote_install() {
  desc "folder name with full-width quotation marks: the installer command stays one path"
  own_folder_install "$F_QUOTE"
}
# Started through its short (8.3) name, a launcher with a long name reads
# the settings and opens the document that bear its long name.
sc_short_name_start() {
  desc "'Atlas Reader Setup.exe' started by its short name: its settings and document are found under the long name"
  launcher_name 'Atlas Reader Setup.exe'
  start_short
  report_document
  put reader-60 "$R_NEW"; appkey AcroRd32.exe "$R_NEW"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST"
  event reader "\"@SHORT($R_NEW)@\" \"D:\\Atlas Reader Setup.pdf\""
  event reader-args 1
  event reader-document 'D:\Atlas Reader Setup.pdf|exists'
}

SCENARIOS+=(
  disc_with_blanks folder_polish_reader folder_polish_install folder_lookalike_reader
  folder_lookalike_install folder_cyrillic_reader folder_cyrillic_install folder_german_reader
  folder_german_install folder_quote_reader folder_quote_install short_name_start
)
