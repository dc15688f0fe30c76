; A real Inno Setup installer of a free PDF viewer: SumatraPDF, installed
; into Program Files and registered as the program for PDF documents.
; The tests build it with wine/build-inno-installer.sh, which passes the
; folder of the viewer's files as ViewerDir and the output as /O and /F.
; Its wizard (class TWizardForm, titled "Setup - SumatraPDF version 3.4.6")
; shows the destination page, the ready page and the last page, and takes
; every default: a user who presses Enter on each page installs it.
#ifndef ViewerDir
  #error ViewerDir (the folder of SumatraPDF-3.4.6-32.exe) is not given
#endif

[Setup]
AppName=SumatraPDF
AppVersion=3.4.6
DefaultDirName={autopf}\SumatraPDF
PrivilegesRequired=admin
ChangesAssociations=yes
DisableProgramGroupPage=yes
Compression=zip
Uninstallable=no

[Files]
Source: "{#ViewerDir}\SumatraPDF-3.4.6-32.exe"; DestDir: "{app}"; DestName: "SumatraPDF.exe"
Source: "{#ViewerDir}\COPYING"; DestDir: "{app}"
Source: "{#ViewerDir}\LICENSE.txt"; DestDir: "{app}"

; What the shell's FindExecutable and ShellExecute look up for a .pdf: the
; extension's class and that class's open command.
[Registry]
Root: HKA; Subkey: "Software\Classes\.pdf"; ValueType: string; ValueName: ""; ValueData: "SumatraPDF.PDF"
Root: HKA; Subkey: "Software\Classes\SumatraPDF.PDF"; ValueType: string; ValueName: ""; ValueData: "PDF Document"
Root: HKA; Subkey: "Software\Classes\SumatraPDF.PDF\shell\open\command"; ValueType: string; ValueName: ""; ValueData: """{app}\SumatraPDF.exe"" ""%1"""
