; A silent bootstrapper of a Windows Installer package, as the free readers
; offered to companies come: setup.exe unpacks the package into a folder of
; the user's temporary folder and runs the system's msiexec /i on it,
; showing no window of its own.  wine/build-msi-package.sh compiles it with
; makensis -DPACKAGE=<the .msi> -DOUTFILE=<the .exe>, and with -DNOWAIT for
; the bootstrapper that starts msiexec and ends at once (the package's first
; dialog then comes a moment after its end); without it, it waits for
; msiexec (ExecWait) and ends with it.
!ifndef PACKAGE
  !error "PACKAGE (the .msi to unpack and install) is not given"
!endif
!ifndef OUTFILE
  !error "OUTFILE (the bootstrapper to write) is not given"
!endif

Name "Lumen Reader 4"
OutFile "${OUTFILE}"
SilentInstall silent
RequestExecutionLevel admin
Unicode true
SetCompressor /SOLID lzma

Section
  ; Not $PLUGINSDIR: it goes when the bootstrapper ends, and the
  ; bootstrapper that does not wait ends before msiexec has read it.
  SetOutPath "$TEMP\LumenReader4Setup"
  File "/oname=LumenReader.msi" "${PACKAGE}"
!ifdef NOWAIT
  Exec '"$SYSDIR\msiexec.exe" /i "$TEMP\LumenReader4Setup\LumenReader.msi"'
!else
  ExecWait '"$SYSDIR\msiexec.exe" /i "$TEMP\LumenReader4Setup\LumenReader.msi"' $0
  SetOutPath "$TEMP"
  RMDir /r "$TEMP\LumenReader4Setup"
  SetErrorLevel $0
!endif
SectionEnd
