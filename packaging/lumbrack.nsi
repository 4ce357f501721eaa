; Lumbrack's installer: per user, without administrator rights.
;
;   makensis -DVERSION=1.0.0.1 -DSTAGE=DIR [-DOUTFILE=FILE] [-DICON=FILE] packaging/lumbrack.nsi
;
; STAGE holds the files the zip holds (the three programs, README.txt, LICENSE,
; NOTICES.txt). The installer copies them into %LOCALAPPDATA%\Programs\Lumbrack,
; adds a Start-menu shortcut, offers Lumbrack under "Open with" for sheets and
; descriptors through a ProgID of its own (values under each extension's
; OpenWithProgids: no type's default program changes), and registers itself
; under "Apps & features". The uninstaller removes exactly those files, the
; shortcut, the ProgID, the OpenWithProgids values and the uninstall entry. The
; PATH is not touched. /S runs either silently.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!ifndef VERSION
  !error "VERSION is not defined (makensis -DVERSION=...)"
!endif
!ifndef STAGE
  !error "STAGE is not defined (makensis -DSTAGE=...)"
!endif
!ifndef ICON
  !define ICON "..\res\lumbrack.ico"
!endif
!ifndef OUTFILE
  !define OUTFILE "Lumbrack-${VERSION}-setup.exe"
!endif

!define PRODUCT "Lumbrack"
!define PUBLISHER "The Lumbrack authors"
!define PROGID "Lumbrack.SpriteSheet"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumbrack"
!define UNINSTALLER "Uninstall.exe"

; The extensions of the files Lumbrack opens: the sheet and every descriptor
; format it reads. The one list: installing and uninstalling both walk it.
!macro ForEachExtension MACRO
  !insertmacro ${MACRO} ".png"
  !insertmacro ${MACRO} ".plist"
  !insertmacro ${MACRO} ".json"
  !insertmacro ${MACRO} ".xml"
  !insertmacro ${MACRO} ".atlas"
  !insertmacro ${MACRO} ".tpsheet"
  !insertmacro ${MACRO} ".tpset"
  !insertmacro ${MACRO} ".paper2dsprites"
  !insertmacro ${MACRO} ".css"
!macroend

; The files installed, the same list for copying and for removing.
!macro ForEachFile MACRO
  !insertmacro ${MACRO} "Lumbrack.exe"
  !insertmacro ${MACRO} "lumbrack-list.exe"
  !insertmacro ${MACRO} "lumbrack-unpack.exe"
  !insertmacro ${MACRO} "README.txt"
  !insertmacro ${MACRO} "LICENSE"
  !insertmacro ${MACRO} "NOTICES.txt"
!macroend

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro InstallFile NAME
  File "${STAGE}\${NAME}"
!macroend

!macro OfferToOpen EXT
  WriteRegNone HKCU "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}"
!macroend

Section "Lumbrack"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  !insertmacro ForEachFile InstallFile
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Lumbrack.exe" "" "$INSTDIR\Lumbrack.exe" 0

  ; The ProgID: what "Open with Lumbrack" runs.
  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "Sprite sheet (Lumbrack)"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\Lumbrack.exe,0"
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\Lumbrack.exe" "%1"'
  !insertmacro ForEachExtension OfferToOpen

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lumbrack.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ; Tell the shell the associations changed (SHCNE_ASSOCCHANGED).
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

!macro RemoveFile NAME
  Delete "$INSTDIR\${NAME}"
!macroend

; Only our value goes; the keys go too when nothing else is left in them (then
; they were made for it), otherwise they stay as they were.
!macro StopOfferingToOpen EXT
  DeleteRegValue HKCU "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXT}"
!macroend

Section "Uninstall"
  SetShellVarContext current
  !insertmacro ForEachFile RemoveFile
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Folders and keys go only when empty: made for Lumbrack, nothing else is in them.
  RMDir "$INSTDIR"
  RMDir "$LOCALAPPDATA\Programs"

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  !insertmacro ForEachExtension StopOfferingToOpen
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
