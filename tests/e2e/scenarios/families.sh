# shellcheck shell=bash
# Every Windows family, one row of FAMILY_ROWS each.
# Sourced by tests/e2e/run.sh; the language is tests/e2e/lang.sh.

# Every Windows family.  Wine reports the Windows a row names
# (GetVersionExA); on Windows 95, 98 and Me the launcher loads, composes and
# shows its texts through the ANSI calls, which carry only the letters of
# the system's code page, on NT 4 and later through the wide calls.  Each
# row, one scenario family_VERSION_langSETTING_LOCALE[_ROAD]:
#   VERSION   Windows as Wine reports it (HKCU\Software\Wine Version)
#   SETTING   the disc's Language (0: the user's language)
#   LOCALE    the Unix locale, and so the system's code page
#   SHOWN     the catalogue language the boxes must be in
#   ROAD      warning: no reader, the combined warning, Cancel;
#             outdated: reader 4.5 against Version 5, Cancel: the question
#             with the version in both places, the older reader opens it;
#             restart: no reader (Japanese), OK: the question, the restart
#             notice naming the menu program, the installer unwatched
#   VIEW      text: the language's text as the catalogue has it;
#             cp1252: as a Western Windows 95, 98 or Me shows it, every
#             letter outside code page 1252 a question mark: the platform's
#             own limit
# Wine keeps GetUserDefaultUILanguage under every version and gives it the
# language of the locale, so a SETTING of 0 gives the locale's language on
# every row, as the real system would.
FAMILY_ROWS=(
  # VERSION SETTING LOCALE    SHOWN ROAD     VIEW
  "win95    15      en_US.UTF-8 15  warning  cp1252"
  "win98    15      en_US.UTF-8 15  warning  cp1252"
  "winme    15      en_US.UTF-8 15  warning  cp1252"
  "nt40     15      en_US.UTF-8 15  warning  text"
  "win2k    15      en_US.UTF-8 15  warning  text"
  "winxp    15      en_US.UTF-8 15  warning  text"
  "win7     15      en_US.UTF-8 15  warning  text"
  "win10    15      en_US.UTF-8 15  warning  text"
  "win98    15      ru_RU.UTF-8 15  warning  text"
  "win98    15      en_US.UTF-8 15  outdated cp1252"
  "nt40     15      en_US.UTF-8 15  outdated text"
  "winme    12      en_US.UTF-8 12  restart  cp1252"
  "win98    0       ja_JP.UTF-8 12  restart  text"
  "win98    0       de_DE.UTF-8 2   warning  text"
  "nt40     0       ru_RU.UTF-8 15  warning  text"
)
FAMILY_WINDOWS=(win95 "Windows 95" win98 "Windows 98" winme "Windows Me" nt40 "Windows NT 4.0"
  win2k "Windows 2000" winxp "Windows XP" win7 "Windows 7" win10 "Windows 10")
FAMILY_LANGUAGES=(2 German 12 Japanese 15 Russian)

# What GetVersionExA gives a program without a manifest under each version:
# platform id (1 Windows 95/98/Me, 2 NT) and version; Windows 10 reports
# itself as 6.2 to such a program, as Windows 8.1 and later do.
declare -A FAMILY_OSVER=([win95]="1 4.0" [win98]="1 4.10" [winme]="1 4.90" [nt40]="2 4.0"
  [win2k]="2 5.0" [winxp]="2 5.1" [win7]="2 6.1" [win10]="2 6.2")

family_name() { # family_name KEY PAIR...: the value after KEY in the pairs
  local k=$1; shift
  while [ $# -gt 1 ]; do [ "$1" = "$k" ] && { printf '%s' "$2"; return; }; shift 2; done
  printf '%s' "$k"
}

family_row() { # family_row VERSION SETTING LOCALE SHOWN ROAD VIEW
  local v=$1 setting=$2 loc=$3 lang=$4 road=$5 view=$6 more=no what
  what="$(family_name "$lang" "${FAMILY_LANGUAGES[@]}") text"
  [ "$view" = cp1252 ] && what="$what as code page 1252 shows it (question marks)"
  desc "$(family_name "$v" "${FAMILY_WINDOWS[@]}"), Language $setting, $loc, $road: the $what"
  windows "$v"
  # Windows 95 to 2000 read no manifest and show bevelled buttons; Wine
  # reads it whatever Windows it reports, so their look is not compared.
  case $v in win95|win98|winme|nt40|win2k) look - ;; esac
  [ "$view" = cp1252 ] && boxes_cp1252
  [ "$lang" -ge 15 ] && more=yes
  case $road in
    warning) combined_warning "$lang" "$loc" "$more" "$setting" ;;
    outdated) outdated_question "$lang" "$loc" "$setting" ;;
    restart) lang_restart "$lang" "$loc" Start.exe "$setting" ;;
  esac
}

for row in "${FAMILY_ROWS[@]}"; do
  read -r f_v f_set f_loc f_lang f_road f_view <<<"$row"
  f_name=family_${f_v}_lang${f_set}_${f_loc%%_*}
  [ "$f_road" = warning ] || f_name+=_$f_road
  eval "sc_$f_name() { family_row $f_v $f_set $f_loc $f_lang $f_road $f_view; }"
  SCENARIOS+=("$f_name")
done
unset row f_v f_set f_loc f_lang f_road f_view f_name
