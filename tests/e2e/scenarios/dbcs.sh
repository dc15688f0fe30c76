# shellcheck shell=bash
# Double-byte names: a launcher whose name holds the backslash's byte.
# Sourced by tests/e2e/run.sh; the language is tests/e2e/lang.sh.

# A launcher whose name holds a letter whose second byte in the system's
# double-byte code page is 0x5C, the backslash's byte (表 is 95 5C in code
# page 932, 乗 81 5C in 936): its own path must be cut at the real
# backslash, not inside the letter. Each row, one scenario dbcs_LANG_ROAD:
#   LANG      ja, zh: the scenario's name
#   LOCALE    the Unix locale, which gives Wine's ANSI code page
#   CODEPAGE  that code page, for the description
#   NAME      the launcher's file name, beside NAME.ini
#   ROAD    install: no reader, OK: the installer of AppPath starts and the
#           document of PDF= opens after it; reader: a new enough reader
#           opens the document of PDF=
DBCS_ROWS=(
  # LANG LOCALE      CODEPAGE NAME
  "ja    ja_JP.UTF-8 932      表示.EXE"
  "zh    zh_CN.UTF-8 936      乗车.EXE"
)
dbcs_row() { # dbcs_row LOCALE CODEPAGE NAME ROAD
  local cp=$2 name=$3 road=$4
  locale "$1"
  launcher_name "$name"
  report_document
  put reader-60 "$R_NEW"
  put installer 'D:\Reader\Setup.exe'
  ini '[Install]' 'AppPath=Reader\Setup.exe' 'PDF=Manual.pdf'
  text_file 'D:\Manual.pdf' '%PDF-1.1' '%%EOF'
  case $road in
    install)
      desc "launcher named $name on a system of code page $cp: the install road starts D:\\Reader\\Setup.exe, then opens D:\\Manual.pdf"
      cfg 'D:\Reader\Setup.exe' Show=class "Register=$R_NEW"
      warning_box ok
      step wait_event installer-shown
      ticks_past_installer
      event installer '"D:\Reader\Setup.exe"'
      event installer-shown "class=InstallShield_Win title=Reader Setup"
      event installer-registered "$R_NEW"
      event installer-exit "" ;;
    reader)
      desc "launcher named $name on a system of code page $cp: the reader opens D:\\Manual.pdf, as PDF= names it"
      appkey AcroRd32.exe "$R_NEW" ;;
  esac
  event reader "\"@SHORT($R_NEW)@\" \"D:\\Manual.pdf\""
  event reader-args 1
  event reader-document 'D:\Manual.pdf|exists'
}
for row in "${DBCS_ROWS[@]}"; do
  read -r d_lang d_loc d_cp d_name <<<"$row"
  for d_road in install reader; do
    eval "sc_dbcs_${d_lang}_$d_road() { dbcs_row $d_loc $d_cp $d_name $d_road; }"
    SCENARIOS+=("dbcs_${d_lang}_$d_road")
  done
done
unset row d_lang d_loc d_cp d_name d_road
