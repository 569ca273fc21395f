; The Windows installer: Consistra for the current user, no administrator rights asked.
; scripts/build-windows.sh runs it as
;   makensis -DVERSION=1.1 -DEXE=consistra.exe -DREADME=README.txt -DLICENSE=LICENSE.txt -DICON=consistra.ico
;            "-DCOPYRIGHT=(the About dialog's line)" -DOUTFILE=consistra-1.1-win32-setup.exe consistra.nsi
; It installs into %LOCALAPPDATA%\Programs\Consistra (the per-user programs folder), adds a Start
; menu shortcut, lists the uninstaller under the user's installed programs and offers Consistra
; under "Open with" for .db, .sqlite and .sqlite3 files, leaving their default program alone.
; Everything it writes is under HKEY_CURRENT_USER; the uninstaller takes exactly that away.
; Neither of them changes anything while Consistra runs from the installation folder: they ask
; the user to close it (Retry, Cancel), and a silent run ends with error level 2 instead.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
; A file that cannot be written stops the installation (Retry, Cancel): no Ignore, which would
; report an installation that did not happen.
AllowSkipFiles off

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Consistra"
!define APPLICATION_KEY "Software\Classes\Applications\consistra.exe"
!define PROGID "Consistra.Catalogue"
!define PUBLISHER "the Consistra authors"
; The outermost folder of the installation folder's path that the installer made (for example
; %LOCALAPPDATA%\Programs on a fresh account), so that the uninstaller removes it once empty.
!define CREATED_FOLDER_VALUE "ConsistraCreatedFolder"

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
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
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

; The running program: Windows lets no one write the file of a program that runs, so an
; installed consistra.exe that cannot be opened for writing is one in use. No plugin needed.
!macro RunningCheck UN WHAT
  ; Asks the user to close Consistra: returns on Retry, stops the whole run on Cancel. A silent
  ; run cannot ask, so it stops at once with error level 2.
  Function ${UN}AskToCloseConsistra
    IfSilent 0 ask
      SetErrorLevel 2
      Abort "Consistra is running from $INSTDIR: nothing was changed."
    ask:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Consistra is running from $INSTDIR.$\r$\n$\r$\nClose Consistra, then choose Retry. Cancel stops the ${WHAT} and changes nothing." \
      /SD IDCANCEL IDRETRY retry
      Abort "Consistra is running from $INSTDIR: nothing was changed."
    retry:
  FunctionEnd

  ; Returns once the installed consistra.exe can be written, or when there is none.
  Function ${UN}WaitUntilConsistraCloses
    loop:
      IfFileExists "$INSTDIR\consistra.exe" 0 done
      ClearErrors
      ; "a" opens the file as it is, for writing, without changing it.
      FileOpen $0 "$INSTDIR\consistra.exe" a
      IfErrors 0 writable
      Call ${UN}AskToCloseConsistra
      Goto loop
    writable:
      FileClose $0
    done:
  FunctionEnd
!macroend
!insertmacro RunningCheck "" "installation"
!insertmacro RunningCheck "un." "removal"

Var createdFolder

Section "Consistra"
  Call WaitUntilConsistraCloses

  ; The outermost folder of $INSTDIR that SetOutPath is about to make, if any.
  StrCpy $createdFolder ""
  StrCpy $0 "$INSTDIR"
  findCreated:
    IfFileExists "$0\*.*" foundCreated
    StrCpy $createdFolder "$0"
    ${GetParent} "$0" $0
    StrCmp $0 "" foundCreated findCreated
  foundCreated:

  SetOutPath "$INSTDIR"
  File "/oname=consistra.exe" "${EXE}"
  File "/oname=README.txt" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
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
  ; An installation over an earlier one made no folder: the earlier one's record stays.
  StrCmp $createdFolder "" +2
    WriteRegStr HKCU "${UNINSTALL_KEY}" "${CREATED_FOLDER_VALUE}" "$createdFolder"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Explorer reads the file types again.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  ; The program first: while it cannot go, nothing else goes either.
  closed:
  Call un.WaitUntilConsistraCloses
  ClearErrors
  Delete "$INSTDIR\consistra.exe"
  IfErrors 0 deleted
    ; Started again since the check.
    Call un.AskToCloseConsistra
    Goto closed
  deleted:
  Delete "$SMPROGRAMS\Consistra.lnk"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"

  ; The folders above it that the installer made, each only when empty, and only when the
  ; record names a folder that holds this one.
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "${CREATED_FOLDER_VALUE}"
  StrCmp $1 "" keptParents
  StrCpy $0 "$INSTDIR"
  findRecorded:
    StrCmp $0 $1 removeParents
    ${GetParent} "$0" $0
    StrCmp $0 "" keptParents findRecorded
  removeParents:
  StrCpy $0 "$INSTDIR"
  removeParent:
    StrCmp $0 $1 keptParents
    ${GetParent} "$0" $0
    ClearErrors
    RMDir "$0"
    IfErrors keptParents removeParent
  keptParents:

  !insertmacro ForEachType WithdrawType
  DeleteRegKey HKCU "${APPLICATION_KEY}"
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; The uninstaller runs as a copy of itself in a folder of its own in Temp (~nsu*.tmp), which
; cannot go while that copy runs. A hidden command interpreter takes the folder away once the
; copy has ended. Run in the installation folder (_?=) there is none.
Var tempCopyHandled

Function un.RemoveTempCopy
  StrCmp $tempCopyHandled "1" done
  StrCpy $tempCopyHandled "1"
  ${GetFileName} "$EXEDIR" $0
  StrCpy $1 $0 4
  StrCmp $1 "~nsu" 0 done
  StrCpy $1 $0 4 -4
  StrCmp $1 ".tmp" 0 done
  ; About 2 s, then again after 2 s and 5 s more while the folder is still there.
  StrCpy $1 'rmdir /s /q "$EXEDIR" 2>nul'
  StrCpy $2 'ping -n 3 127.0.0.1 >nul'
  ExecShell "" "$SYSDIR\cmd.exe" '/d /c $2 & $1 & if exist "$EXEDIR" ($2 & $1) & if exist "$EXEDIR" (ping -n 6 127.0.0.1 >nul & $1)' SW_HIDE
  done:
FunctionEnd

Function un.onUninstSuccess
  Call un.RemoveTempCopy
FunctionEnd

Function un.onUninstFailed
  Call un.RemoveTempCopy
FunctionEnd

Function un.onGUIEnd
  Call un.RemoveTempCopy
FunctionEnd
