; The Windows installer: Consistra for the current user, no administrator rights asked.
; scripts/build-windows.sh runs it as
;   makensis -DVERSION=1.1 -DEXE=consistra.exe -DREADME=README.txt -DICON=consistra.ico
;            "-DCOPYRIGHT=(the About dialog's line)" -DOUTFILE=consistra-1.1-win32-setup.exe consistra.nsi
; It installs into %LOCALAPPDATA%\Programs\Consistra (the per-user programs folder), adds a Start
; menu shortcut, lists the uninstaller under the user's installed programs and offers Consistra
; under "Open with" for .db, .sqlite and .sqlite3 files, leaving their default program alone.
; Everything it writes is under HKEY_CURRENT_USER; the uninstaller takes exactly that away.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Consistra"
!define APPLICATION_KEY "Software\Classes\Applications\consistra.exe"
!define PROGID "Consistra.Catalogue"
!define PUBLISHER "the Consistra authors"

Name "Consistra"
Caption "Consistra ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Consistra"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Consistra ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Consistra"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Consistra ${VERSION} Setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\consistra.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Consistra"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The file types under whose "Open with" Consistra is offered.
!macro ForEachType MACRO
  !insertmacro ${MACRO} ".db"
  !insertmacro ${MACRO} ".sqlite"
  !insertmacro ${MACRO} ".sqlite3"
!macroend

!macro OfferType TYPE
  WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" "${TYPE}" ""
  ; A value named after the ProgID, as Windows asks: the type's default value is not touched.
  WriteRegNone HKCU "Software\Classes\${TYPE}\OpenWithProgids" "${PROGID}"
!macroend

!macro WithdrawType TYPE
  DeleteRegValue HKCU "Software\Classes\${TYPE}\OpenWithProgids" "${PROGID}"
  ; Only when nothing else is left in them: another program's entries stay.
  DeleteRegKey /ifempty HKCU "Software\Classes\${TYPE}\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\${TYPE}"
!macroend

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Consistra"
  SetOutPath "$INSTDIR"
  File "/oname=consistra.exe" "${EXE}"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Consistra.lnk" "$INSTDIR\consistra.exe" "" \
    "$INSTDIR\consistra.exe" 0 SW_SHOWNORMAL "" "Keep a catalogue of model-railway rolling stock"

  ; "Open with": the program, and a file type of its own that the extensions list.
  WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "Consistra"
  WriteRegStr HKCU "${APPLICATION_KEY}\DefaultIcon" "" '"$INSTDIR\consistra.exe",0'
  WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\consistra.exe" "%1"'
  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "Consistra catalogue"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" '"$INSTDIR\consistra.exe",0'
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\consistra.exe" "%1"'
  !insertmacro ForEachType OfferType

  ; The entry under Settings > Apps (Programs and Features).
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Consistra"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\consistra.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Explorer reads the file types again.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Consistra.lnk"
  Delete "$INSTDIR\consistra.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"

  !insertmacro ForEachType WithdrawType
  DeleteRegKey HKCU "${APPLICATION_KEY}"
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
