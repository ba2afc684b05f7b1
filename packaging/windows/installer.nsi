; The setup program of ORVI Tickora for Windows: a per-user installation
; (no administrator rights) of the deploy folder into
; %LOCALAPPDATA%\Programs\ORVI Tickora, with a Start-menu shortcut, an entry
; in Apps & features and an uninstaller. scripts/windows.sh (package) makes
; it with Debian's makensis:
;
;   makensis -INPUTCHARSET UTF8 -DPRODUCT_NSH=<product.nsh> -DFILES_NSH=<files.nsh>
;            -DICON=<orvi-tickora.ico> -DOUT_FILE=<setup.exe> installer.nsi
;
; product.nsh (written by CMake) defines PRODUCT_VERSION and
; PRODUCT_VERSION_QUAD; files.nsh (written by the package step from the
; deploy folder) the macros TICKORA_INSTALL_FILES and TICKORA_REMOVE_FILES,
; one line per file, so that the uninstaller removes exactly what was
; installed and never a folder the user chose with other things in it.
;
; Command line (besides NSIS's own /S and /D=<folder>):
;   setup.exe /S /AUTOSTART      a silent installation that also starts the
;                                widget at logon (the finish page's first box)
;   uninstall.exe /S /DELETESETTINGS
;                                a silent removal that also deletes the
;                                settings ("設定も削除する")
; A silent run while a widget runs exits with 3 and changes nothing. A
; silent uninstaller hands over to a copy of itself in %TEMP% and returns at
; once; `uninstall.exe /S _?=<folder>` runs in place and returns its own exit
; code (and leaves uninstall.exe and the folder behind).

Unicode true
; Debian's Wine, like every 64-bit Windows, runs the 64-bit stubs.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef PRODUCT_NSH | FILES_NSH | ICON | OUT_FILE
  !error "Give -DPRODUCT_NSH=, -DFILES_NSH=, -DICON= and -DOUT_FILE= (see the top of installer.nsi)"
!endif
!include "${PRODUCT_NSH}"
!include "${FILES_NSH}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define APP_NAME "ORVI Tickora"
!define PRODUCT_NAME "ORVI Tickora for Windows"
!define PUBLISHER "ORIVEX"
!define EXE "orvi-tickora.exe"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"
; The program's own names (src/core/app_constants.h, src/platform/win/run_key.h,
; src/platform/win/running_mutex.h).
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "ORVI Tickora"
!define SETTINGS_PARENT_KEY "Software\ORIVEX"
!define SETTINGS_KEY "${SETTINGS_PARENT_KEY}\${PRODUCT_NAME}"
; QStandardPaths::AppLocalDataLocation of organisation ORIVEX and
; application "ORVI Tickora for Windows": the single-instance lock, Qt's
; caches.
!define LOCAL_DATA_PARENT "$LOCALAPPDATA\ORIVEX"
!define LOCAL_DATA "${LOCAL_DATA_PARENT}\${PRODUCT_NAME}"
!define RUNNING_MUTEX "Local\ORVI Tickora for Windows"
; The exit code of a run that found the widget running.
!define EXIT_WIDGET_RUNNING 3

Name "${APP_NAME}"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP_NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT_NAME} ${PRODUCT_VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

Var Upgrade ; "1" when an installation is already in $INSTDIR
Var WelcomeText
Var DeleteSettings ; "1" when the uninstaller also deletes the settings
Var DeleteSettingsBox

; Pages of the setup program: welcome, folder (not for an upgrade, which
; stays where it is), copying, finish with the two choices.
!define MUI_WELCOMEPAGE_TEXT "$WelcomeText"
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_NOREBOOTSUPPORT
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "今すぐ起動"
!define MUI_FINISHPAGE_RUN_FUNCTION DoNothing
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Windows起動時に自動起動"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION DoNothing
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE FinishLeave
!insertmacro MUI_PAGE_FINISH

; Pages of the uninstaller: whether the settings go too, confirmation,
; removal.
UninstPage custom un.OptionsPage un.OptionsLeave
; The Japanese language file's own wording here is ungrammatical; said
; plainly instead (its label column is narrow: one word).
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${APP_NAME} を次のフォルダからアンインストールします。「アンインストール」をクリックすると始まります。"
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "フォルダ:"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion "${PRODUCT_VERSION_QUAD}"
VIFileVersion "${PRODUCT_VERSION_QUAD}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${APP_NAME} セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "Copyright (C) ${PUBLISHER}"

; Waits until no widget runs: the program holds the mutex RUNNING_MUTEX from
; its start to its end. Asks the user to quit it from the tray (retry or
; cancel); a silent run, or a cancel, ends the whole program with
; EXIT_WIDGET_RUNNING. Called at the start (before any page) and again just
; before anything is copied or removed: NSIS copies file by file, and a
; widget's open files could not be replaced.
!macro TICKORA_WAIT_UNTIL_QUIT prefix action
  Function ${prefix}WaitUntilWidgetQuits
    ${Do}
      ; SYNCHRONIZE access is enough to open it.
      System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
      ${If} $0 == 0
        Return
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p r0)'
      DetailPrint "${APP_NAME} が起動しています。"
      ${If} ${Silent}
        SetErrorLevel ${EXIT_WIDGET_RUNNING}
        Quit
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${APP_NAME} が起動しています。$\r$\n$\r$\nタスクトレイの ${APP_NAME} のアイコンを右クリックして「Tickoraを終了」を選び、終了してから「再試行」を押してください。$\r$\n「キャンセル」を押すと${action}を中止します（何も変更しません）。" \
        /SD IDCANCEL IDRETRY retry
      SetErrorLevel ${EXIT_WIDGET_RUNNING}
      Quit
      retry:
    ${Loop}
  FunctionEnd
!macroend
!insertmacro TICKORA_WAIT_UNTIL_QUIT "" "インストール"
!insertmacro TICKORA_WAIT_UNTIL_QUIT "un." "アンインストール"

; $0: "1" when the Run value names this installation's executable (as the
; program writes it: the quoted native path, then " --autostart").
!macro TICKORA_RUN_VALUE_IS_OURS prefix
  Function ${prefix}RunValueIsOurs
    Push $1
    Push $2
    Push $3
    ReadRegStr $1 HKCU "${RUN_KEY}" "${RUN_VALUE}"
    StrCpy $2 '"$INSTDIR\${EXE}"'
    StrLen $3 $2
    StrCpy $0 0
    ; NSIS compares case-insensitively, as Windows compares paths.
    StrCpy $3 $1 $3
    ${If} $3 == $2
      StrLen $3 $2
      StrCpy $3 $1 1 $3
      ${If} $3 == ""
      ${OrIf} $3 == " "
        StrCpy $0 1
      ${EndIf}
    ${EndIf}
    Pop $3
    Pop $2
    Pop $1
  FunctionEnd
!macroend
!insertmacro TICKORA_RUN_VALUE_IS_OURS ""
!insertmacro TICKORA_RUN_VALUE_IS_OURS "un."

Function .onInit
  StrCpy $Upgrade 0
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
      StrCpy $Upgrade 1
    ${EndIf}
  ${EndIf}
  ${If} $Upgrade == 1
    StrCpy $WelcomeText "このコンピュータの ${APP_NAME} を ${PRODUCT_VERSION} に更新します。ウォッチリスト、保有数、設定はそのまま引き継がれます。$\r$\n$\r$\n更新する場所: $INSTDIR$\r$\n$\r$\n起動中の ${APP_NAME} は、タスクトレイのアイコンから終了しておいてください。$\r$\n$\r$\n「次へ」をクリックすると更新を始めます。"
  ${Else}
    StrCpy $WelcomeText "${APP_NAME} ${PRODUCT_VERSION} をインストールします。$\r$\n$\r$\nこのユーザーのフォルダーにインストールするので、管理者の権限は要りません。$\r$\n$\r$\n「次へ」をクリックして続けてください。"
  ${EndIf}
  Call WaitUntilWidgetQuits
FunctionEnd

Function SkipFolderOnUpgrade
  ${If} $Upgrade == 1
    Abort
  ${EndIf}
FunctionEnd

Function DoNothing
FunctionEnd

Function WriteRunValue
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\${EXE}" --autostart'
FunctionEnd

; An upgrade shows autostart as it is.
Function FinishShow
  Call RunValueIsOurs
  ${If} $0 == 1
    ${NSD_Check} $mui.FinishPage.ShowReadme
  ${EndIf}
FunctionEnd

; The Run value first, so that a widget started now finds it in place.
Function FinishLeave
  ${NSD_GetState} $mui.FinishPage.ShowReadme $0
  ${If} $0 == ${BST_CHECKED}
    Call WriteRunValue
  ${Else}
    Call RunValueIsOurs
    ${If} $0 == 1
      DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${EndIf}
  ${EndIf}
  ${NSD_GetState} $mui.FinishPage.Run $0
  ${If} $0 == ${BST_CHECKED}
    Exec '"$INSTDIR\${EXE}"'
  ${EndIf}
FunctionEnd

Section "${APP_NAME}" SecMain
  SectionIn RO
  Call WaitUntilWidgetQuits
  SetOutPath "$INSTDIR"
  !insertmacro TICKORA_INSTALL_FILES
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortCut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" \
    "${PRODUCT_NAME}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ${If} ${Silent}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AUTOSTART" $1
    ${IfNot} ${Errors}
      Call WriteRunValue
    ${EndIf}
  ${EndIf}
SectionEnd

Function un.onInit
  StrCpy $DeleteSettings 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DELETESETTINGS" $1
  ${IfNot} ${Errors}
    StrCpy $DeleteSettings 1
  ${EndIf}
  Call un.WaitUntilWidgetQuits
FunctionEnd

Function un.OptionsPage
  !insertmacro MUI_HEADER_TEXT "設定の扱い" "${APP_NAME} の設定を残すかどうかを選んでください。"
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 40u "「設定も削除する」を選ばなければ、ウォッチリスト、保有数・取得単価、価格アラートなどの設定はこのコンピュータに残り、もう一度インストールするとそのまま使えます。選ぶと、それらもこのコンピュータから削除します。"
  Pop $0
  ${NSD_CreateCheckbox} 0 48u 100% 12u "設定も削除する"
  Pop $DeleteSettingsBox
  ${If} $DeleteSettings == 1
    ${NSD_Check} $DeleteSettingsBox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function un.OptionsLeave
  ${NSD_GetState} $DeleteSettingsBox $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $DeleteSettings 1
  ${Else}
    StrCpy $DeleteSettings 0
  ${EndIf}
FunctionEnd

Section "un.${APP_NAME}"
  Call un.WaitUntilWidgetQuits
  !insertmacro TICKORA_REMOVE_FILES
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Autostart only when it starts this installation; another copy's (the
  ; zip's, say) stays.
  Call un.RunValueIsOurs
  ${If} $0 == 1
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
  ${If} $DeleteSettings == 1
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT_KEY}"
    RMDir /r "${LOCAL_DATA}"
    RMDir "${LOCAL_DATA_PARENT}"
  ${EndIf}
SectionEnd
