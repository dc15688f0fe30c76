# shellcheck shell=bash
# The launch decision: the settings, the readers found, their versions, the
# question and its answers, AnyViewer.
# Sourced by tests/e2e/run.sh; the language is tests/e2e/lang.sh.

sc_ini_missing() {
  desc "no settings file: fixed English error box, nothing started"
  put reader-60 "$R_NEW"; appkey AcroRd32.exe "$R_NEW"
  put installer "D:\\$INST"
  answers ok
  box Error "$INI_ERROR" none 1 ok
}

sc_ini_without_apppath() {
  desc "settings file without AppPath: the same error box, nothing started"
  put reader-60 "$R_NEW"; appkey AcroRd32.exe "$R_NEW"
  put installer "D:\\$INST"
  ini '[Install]' 'Version=5' 'PDF=Other.pdf' 'AppPath='
  answers ok
  box Error "$INI_ERROR" none 1 ok
}

sc_reader_new_enough() {
  desc "reader 5.0 against Version 5: document opened with the short path, no box"
  put reader-50 "$R_BLANK"; appkey AcroRd32.exe "$R_BLANK"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5'
  event reader "\"@SHORT($R_BLANK)@\" \"D:\\SETUP.pdf\""
}

sc_arguments_ignored() {
  desc "arguments given to the launcher change nothing"
  put reader-50 "$R_BLANK"; appkey AcroRd32.exe "$R_BLANK"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5'
  args /S -Version=9 'C:\Other Disc\Other.pdf' '/AppPath=Evil.exe'
  event reader "\"@SHORT($R_BLANK)@\" \"D:\\SETUP.pdf\""
}

sc_second_entry() {
  desc "AcroRd32.exe names a missing file, Acrobat.exe an existing one: that one opens the document named by PDF"
  put reader-60 'C:\Acrobat\Acrobat.exe'
  appkey AcroRd32.exe 'C:\Gone\AcroRd32.exe'
  appkey Acrobat.exe 'C:\Acrobat\Acrobat.exe'
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'PDF=Docs\Manual.pdf'
  event reader "\"@SHORT(C:\\Acrobat\\Acrobat.exe)@\" \"D:\\Docs\\Manual.pdf\""
}

sc_version_zero() {
  desc "Version 0: a reader without a version record is new enough"
  put reader-nover "$R_NOVER"; appkey AcroRd32.exe "$R_NOVER"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=0'
  event reader "\"@SHORT($R_NOVER)@\" \"D:\\SETUP.pdf\""
}

sc_missing_cancel() {
  desc "missing reader, Cancel: nothing started"
  missing_reader_layout
  cfg "D:\\$INST" Show=class "Register=$R_NEW"
  warning_box cancel
}

sc_outdated_cancel() {
  desc "reader 4.5 against Version 5, Cancel: the document opens with the older reader"
  put reader-45 "$R_OLD"; appkey AcroRd32.exe "$R_OLD"
  put reader-60 "$R_NEW"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5'
  answers cancel
  box Note "$(fill "$EN_M3" 5)" question 1,2 cancel
  event reader "\"@SHORT($R_OLD)@\" \"D:\\SETUP.pdf\""
}

sc_outdated_dotted_version() {
  desc "reader 4.5 against Version=5.05, read as 5: the update question, Cancel opens it"
  put reader-45 "$R_OLD"; appkey AcroRd32.exe "$R_OLD"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5.05'
  answers cancel
  box Note "$(fill "$EN_M3" 5)" question 1,2 cancel
  event reader "\"@SHORT($R_OLD)@\" \"D:\\SETUP.pdf\""
}

sc_no_version_record() {
  desc "reader without a version record against the default Version 4: question, Cancel opens it"
  put reader-nover "$R_NOVER"; appkey AcroRd32.exe "$R_NOVER"
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST"
  answers cancel
  box Note "$(fill "$EN_M3" 4)" question 1,2 cancel
  event reader "\"@SHORT($R_NOVER)@\" \"D:\\SETUP.pdf\""
}

R_VIEWER='C:\Viewer\Viewer.exe'

sc_anyviewer_opens() {
  desc "AnyViewer 1, no reader, a program for .pdf: the shell opens the document in it, no box, no installer"
  missing_reader_layout
  ini 'AnyViewer=1'
  put reader-60 "$R_VIEWER"
  pdfviewer "$R_VIEWER"
  event reader "\"$R_VIEWER\" \"D:\\SETUP.pdf\""
}

sc_anyviewer_older_reader() {
  desc "AnyViewer 1, reader 4.5 against Version 5, a program for .pdf: that program opens the document, no box"
  put reader-45 "$R_OLD"; appkey AcroRd32.exe "$R_OLD"
  put installer "D:\\$INST"
  put reader-60 "$R_VIEWER"
  pdfviewer "$R_VIEWER"
  ini '[Install]' "AppPath=$INST" 'Version=5' 'AnyViewer=1'
  event reader "\"$R_VIEWER\" \"D:\\SETUP.pdf\""
}

sc_anyviewer_none() {
  desc "AnyViewer 1, no reader and no program for .pdf: the install question as without the key"
  missing_reader_layout
  ini 'AnyViewer=1'
  pdfviewer -
  warning_box cancel
}

sc_anyviewer_off() {
  desc "AnyViewer 0 with a program for .pdf: the install question, the program is not used"
  missing_reader_layout
  ini 'AnyViewer=0'
  put reader-60 "$R_VIEWER"
  pdfviewer "$R_VIEWER"
  warning_box cancel
}

sc_both_entries() {
  desc "both application-path entries name readers: AcroRd32.exe wins"
  put reader-50 "$R_BLANK"; appkey AcroRd32.exe "$R_BLANK"
  put reader-60 'C:\Acrobat\Acrobat.exe'; appkey Acrobat.exe 'C:\Acrobat\Acrobat.exe'
  put installer "D:\\$INST"
  ini '[Install]' "AppPath=$INST" 'Version=5'
  event reader "\"@SHORT($R_BLANK)@\" \"D:\\SETUP.pdf\""
}

sc_installer_missing() {
  desc "missing reader, OK, but no installer file: its start is tried, the launcher ends quietly"
  put reader-60 "$R_NEW"
  ini '[Install]' 'AppPath=Install\NotThere.exe'
  warning_box ok
  # The platform reports a missing program only to the caller (code 2), but
  # to find that out it has looked for the file in its folder.
  searched 'D:\Install'
}

# An older reader, and the user agreed to install a new one.
outdated_ok_layout() {
  put reader-45 "$R_OLD"; appkey AcroRd32.exe "$R_OLD"
  ini '[Install]' 'Version=5'
  answers ok
  box Note "$(fill "$EN_M3" 5)" question 1,2 ok
}

sc_outdated_ok_installer_missing() {
  desc "reader 4.5 against Version 5, OK, but no installer file: the document opens with the older reader"
  outdated_ok_layout
  ini 'AppPath=Install\NotThere.exe'
  searched 'D:\Install'
  event reader "\"@SHORT($R_OLD)@\" \"D:\\SETUP.pdf\""
}

SCENARIOS+=(
  ini_missing ini_without_apppath reader_new_enough arguments_ignored second_entry version_zero
  missing_cancel outdated_cancel outdated_dotted_version no_version_record anyviewer_opens anyviewer_older_reader anyviewer_none
  anyviewer_off both_entries installer_missing outdated_ok_installer_missing
)
