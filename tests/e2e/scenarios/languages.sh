# shellcheck shell=bash
# The languages of the boxes: the restart notice, the combined warning, the
# user's own language, a language the catalogue lacks.
# Sourced by tests/e2e/run.sh; the language is tests/e2e/lang.sh.

# Languages whose OK brings the restart notice and no watch.
lang_restart() { # lang_restart LANGUAGE LOCALE MENU_EXE [SETTING]
  local l=$1 base=$(( ($1 - 1) * 100 )) cap q n
  locale "$2"
  missing_reader_layout
  ini "Language=${4:-$l}" "Exe=$3"
  cfg "D:\\$INST" Show=class
  cap=$(wine_cat_text $((base + 2))) && q=$(wine_cat_text $((base + 1))) && n=$(wine_cat_text $((base + 11))) ||
    CATALOGUE_ERROR=1
  [ "$l" = 12 ] && [ "$n" != "$JA_M11" ] && CATALOGUE_ERROR=1
  answers ok,ok
  box "$cap" "$q" question 1,2 ok
  box "$cap" "$(fill "$n" "$3")" exclamation 1 ok
  step wait_event installer
  event installer "\"D:\\$INST\""
  event installer-shown "class=InstallShield_Win title=Reader Setup"
  # released once the launcher has ended
  event installer-exit ""
  absent_at_exit installer-exit
}
sc_lang12_ok() { desc "Japanese (cp932), OK: question, restart notice, installer started, launcher ends unwatched"; lang_restart 12 ja_JP.UTF-8 Start.exe; }
sc_lang13_ok() { desc "Simplified Chinese (cp936), OK: question, restart notice naming MENU.EXE, no watch"; lang_restart 13 zh_CN.UTF-8 MENU.EXE; }

sc_lang12_cancel() {
  desc "Japanese, Cancel: the question only, nothing started"
  local cap q
  locale ja_JP.UTF-8
  missing_reader_layout
  ini 'Language=12'
  cap=$(wine_cat_text 1102) && q=$(wine_cat_text 1101) || CATALOGUE_ERROR=1
  answers cancel
  box "$cap" "$q" question 1,2 cancel
}

# The combined warning of languages whose restart text has a continuation.
combined_warning() { # combined_warning LANGUAGE LOCALE WITH_MESSAGE_12 [SETTING]
  local base=$(( ($1 - 1) * 100 )) cap q n c=""
  locale "$2"
  missing_reader_layout
  ini "Language=${4:-$1}"
  cap=$(wine_cat_text $((base + 2))) && q=$(wine_cat_text $((base + 1))) && n=$(wine_cat_text $((base + 11))) ||
    CATALOGUE_ERROR=1
  if [ "$3" = yes ]; then c=$(wine_cat_text $((base + 12))) || CATALOGUE_ERROR=1; fi
  answers cancel
  box "$cap" "$q"$'\n\n'"$(fill "$n$c" Start.exe)" exclamation 1,2 cancel
}
sc_lang15_warning() { desc "Russian (cp1251): combined warning with message 12 joined to 11"; combined_warning 15 ru_RU.UTF-8 yes; }
sc_lang2_warning() { desc "German: combined warning without message 12"; combined_warning 2 de_DE.UTF-8 no; }

# Discs of other scripts on a Western system (ANSI code page 1252), whose
# code page has none of their letters: the boxes still read in the disc's
# language.
sc_lang15_on_english() { desc "Russian disc on an English system (cp1252): the combined warning in Russian"; combined_warning 15 en_US.UTF-8 yes; }
sc_lang12_on_english() { desc "Japanese disc on an English system (cp1252): question and restart notice in Japanese"; lang_restart 12 en_US.UTF-8 Start.exe; }

# Language 0: the user's own language, here that of the Unix locale.
sc_lang0_german() { desc "Language 0 for a German user: the German combined warning"; combined_warning 2 de_DE.UTF-8 no 0; }
sc_lang0_japanese() {
  desc "Language 0 for a Japanese user: Japanese question, restart notice, installer started, no watch"
  lang_restart 12 ja_JP.UTF-8 Start.exe 0
}

sc_lang19_empty() {
  desc "Language 19, which the catalogue lacks: empty caption, the warning holds only the blank line"
  missing_reader_layout
  ini 'Language=19'
  answers cancel
  box '' $'\n\n' exclamation 1,2 cancel
}

# The question for a reader older than the disc's Version 5, in a
# language; Cancel opens the document with the older reader.
outdated_question() { # outdated_question LANGUAGE LOCALE [SETTING]
  local base=$(( ($1 - 1) * 100 )) cap q
  locale "$2"
  put reader-45 "$R_OLD"; appkey AcroRd32.exe "$R_OLD"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5' "Language=${3:-$1}"
  cap=$(wine_cat_text $((base + 2))) && q=$(wine_cat_text $((base + 3))) || CATALOGUE_ERROR=1
  answers cancel
  box "$cap" "$(fill "$q" 5)" question 1,2 cancel
  event reader "\"@SHORT($R_OLD)@\" \"D:\\SETUP.pdf\""
}

sc_lang9_outdated() {
  desc "Danish (cp1252), outdated reader: message 3 with its one placeholder shows the version once"
  outdated_question 9 da_DK.UTF-8
  [ "$(wine_cat_text 803)" = "Vil du installere Adobe Acrobat Reader %s?" ] || CATALOGUE_ERROR=1
}

SCENARIOS+=(
  lang12_ok lang13_ok lang12_cancel lang15_warning lang2_warning lang15_on_english lang12_on_english
  lang0_german lang0_japanese lang19_empty lang9_outdated
)
