#!/usr/bin/env bash
# The setup program and the zip as a Windows user gets them, under Wine on a
# virtual X server, for a user named "山田 太郎". Four cases, each in a
# prefix of its own (copies of one freshly booted prefix), run side by side:
#
#   install    a silent installation: the files (the deploy folder's and the
#              uninstaller), the Start-menu shortcut, the Apps & features
#              entry; the installed widget starts and reaches the sample
#              service; a setup program and the uninstaller started while it
#              runs end with 3 and change nothing
#   upgrade    installing the same version again over a changed
#              installation puts it back in place, one entry, autostart kept
#   uninstall  the entry's QuietUninstallString removes the files, the
#              shortcut, the entry and the Run value naming this program;
#              the settings stay
#   settings   the zip unpacked under a Japanese folder name holds the deploy
#              folder and its widget runs; an installation removed with
#              /DELETESETTINGS takes the settings key and the local
#              application data with it, and leaves the zip copy's Run value
#
# Usage: installer_check.sh <setup.exe> <zip> <deploy folder> <orivex-sample-service> <version>
# The setup program and the zip come from `bash scripts/windows.sh package`,
# the sample service from the Linux build (scripts/lib/build.sh). About 25 s
# (10 of them booting the prefix).
set -euo pipefail
setup=$1 zip=$2 deploy=$3 service=$4 version=$5

fail_early() { echo "FAIL: $*"; exit 1; }
for file in "$setup" "$zip" "$deploy/orvi-tickora.exe"; do
    [[ -f $file ]] || fail_early "$file is missing (bash scripts/windows.sh makes it)"
done
[[ -x $service ]] || fail_early "$service is missing (the Linux build makes it: bash scripts/lib/build.sh)"
for tool in Xvfb unzip iconv python3 x86_64-w64-mingw32-objdump strings; do
    command -v "$tool" >/dev/null || fail_early "$tool is missing"
done
loader=/usr/lib/wine/wine64
[[ -x $loader ]] || loader=$(command -v wine64) || fail_early "wine64 is missing"
wineserver=$(dirname "$loader")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver) || fail_early "wineserver is missing"
setup=$(realpath "$setup") zip=$(realpath "$zip") deploy=$(realpath "$deploy")

# Wine reads names (the user's, paths) in the locale's character set; the
# test command's offscreen platform is not for Wine's programs.
export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset QT_QPA_PLATFORM
export USER="山田 太郎" LOGNAME="山田 太郎"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    local prefix
    for prefix in "$work"/template "$work"/prefix-*; do
        [[ -d $prefix ]] && WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
    done
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
started=$SECONDS

# What the program itself holds: its resources.
resources=$(x86_64-w64-mingw32-objdump -p "$deploy/orvi-tickora.exe")
for type in 0x000003 0x00000e 0x000010 0x000018; do # icon, icon group, version, manifest
    grep -q "^0[0-9a-f]*   Entry: ID: $type," <<<"$resources" ||
        fail_early "orvi-tickora.exe has no resource of type $type"
done
version_strings=$(strings -el -n 3 "$deploy/orvi-tickora.exe" | tr '\n' '|')
for pair in "CompanyName|ORIVEX" "ProductName|ORVI Tickora for Windows" "ProductVersion|$version" \
    "FileVersion|$version"; do
    [[ $version_strings == *"|$pair|"* ]] || fail_early "the version resource lacks $pair"
done
for part in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' 'level="asInvoker"'; do
    strings "$deploy/orvi-tickora.exe" | grep -qF "$part" || fail_early "the manifest lacks $part"
done
echo "ok: orvi-tickora.exe has its icon, version $version and manifest"

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
read -r -t 30 display <"$work/display" || fail_early "Xvfb did not start"
export DISPLAY=:$display

# One prefix booted for "山田 太郎" and copied for each case.
template=$work/template
WINEPREFIX=$template "$loader" wineboot -i >/dev/null 2>&1 || true
WINEPREFIX=$template "$wineserver" -w
[[ -d "$template/drive_c/users/$USER" ]] || fail_early "wineboot made no C:\\users\\$USER"
echo "ok: a Wine prefix for $USER ($((SECONDS - started)) s)"

profile="C:\\users\\$USER"
install_win="$profile\\AppData\\Local\\Programs\\ORVI Tickora"
exe_win="$install_win\\orvi-tickora.exe"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ORVI Tickora'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
settings_key='HKCU\Software\ORIVEX\ORVI Tickora for Windows'
program_run_value="\"$exe_win\" --autostart" # as the program writes it

# ---- helpers of one case; each case runs in its own subshell with
# WINEPREFIX, $case_dir and $log set.

fail() {
    echo "FAIL [$case_name]: $*" >>"$log"
    exit 1
}
ok() { echo "ok [$case_name]: $*" >>"$log"; }
wine() { "$loader" "$@"; }
unix_path() { # C:\… → the prefix's own file
    local path=${1#C:\\}
    echo "$WINEPREFIX/drive_c/${path//\\//}"
}
# A command line through cmd, given in the environment: Wine would quote an
# argument with a space, and the uninstaller's _?= wants its folder bare.
run_command() {
    TICKORA_COMMAND=$1 wine cmd /c 'C:\tickora-run.bat'
}
# The key as a .reg file's text, or nothing when it does not exist.
reg_text() {
    local file=$case_dir/export.reg
    rm -f "$file"
    wine reg export "$1" "$(winepath_of "$file")" /y >/dev/null 2>&1 || return 0
    iconv -f UTF-16LE -t UTF-8 "$file" | tr -d '\r' | sed '1s/^\xEF\xBB\xBF//'
}
winepath_of() { echo "Z:${1//\//\\}"; }
# A value's line in a .reg file: "name"="data", backslashes and quotes escaped.
reg_line() {
    local data=${2//\\/\\\\}
    printf '"%s"="%s"' "$1" "${data//\"/\\\"}"
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
run_value() { reg_text "$run_key" | sed -n 's/^"ORVI Tickora"=//p'; }
set_run_value() { wine reg add "$run_key" /v "ORVI Tickora" /d "$1" /f >/dev/null 2>&1; }
# Every file of a folder with its size, time and checksum.
snapshot() {
    (cd "$1" && find . -printf '%P %y %s %T@\n' | LC_ALL=C sort &&
        find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}
install_silently() { wine "$setup" /S "$@"; }
# Waits for a condition, polling: seconds, then the command.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.5
    done
}
# The widget from a Windows path, its working folder its own (as the
# shortcut starts it), against a sample service of the case's own; returns
# once the service has answered its first feed poll (the IR baseline is
# then in its settings).
start_widget() {
    local exe_win=$1
    "$service" --port 0 --log-requests >"$case_dir/service.out" 2>"$case_dir/service.err" &
    service_pid=$!
    wait_for 30 grep -q '^PORT ' "$case_dir/service.out" || fail "the sample service did not start"
    local port
    port=$(awk '/^PORT / {print $2}' "$case_dir/service.out")
    local folder
    folder=$(dirname "$(unix_path "$exe_win")")
    (cd "$folder" && TICKORA_SERVICE_ORIGIN=http://127.0.0.1:$port exec "$loader" "$exe_win") \
        >"$case_dir/widget.out" 2>&1 &
    widget_pid=$!
    wait_for 120 widget_answered || fail "the widget at $exe_win did not reach the service in 120 s"
}
widget_answered() {
    kill -0 "$widget_pid" 2>/dev/null || fail "the widget ended: $(tail -n 5 "$case_dir/widget.out")"
    grep -q 'GET /api/' "$case_dir/service.err" &&
        wine reg query "$settings_key\\ir" /v baseline_initialized >/dev/null 2>&1
}
stop_widget() {
    local pid
    for pid in $widget_pid $service_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    widget_pid= service_pid=
}
# The silent uninstaller hands over to a copy of itself and returns; Wine
# ends when that copy has.
uninstall_and_wait() {
    run_command "$1" || fail "\"$1\" ended with $?"
    WINEPREFIX=$WINEPREFIX "$wineserver" -w
}
check_installed_files() {
    local folder
    folder=$(unix_path "$install_win")
    [[ -f $folder/uninstall.exe ]] || fail "no uninstall.exe in $install_win"
    diff -r -x uninstall.exe "$deploy" "$folder" >"$case_dir/files.diff" ||
        fail "the installed files differ from the deploy folder: $(head -n 5 "$case_dir/files.diff")"
}

shortcut=
check_shortcut() {
    shortcut=$(unix_path "$profile\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\ORVI Tickora.lnk")
    [[ -f $shortcut ]] || fail "no ORVI Tickora.lnk in the Start menu's Programs"
    # The target as the link stores it, in UTF-16.
    python3 -c 'import sys; sys.exit(sys.argv[2].encode("utf-16-le").lower() not in open(sys.argv[1], "rb").read().lower())' \
        "$shortcut" "$exe_win" || fail "the shortcut does not start $exe_win"
}

# ---- the cases

case_install() {
    install_silently || fail "the silent installation ended with $?"
    check_installed_files
    ok "the files of the deploy folder and uninstall.exe in $install_win"
    check_shortcut
    ok "the Start-menu shortcut starts the installed program"

    local entry expected size
    entry=$(reg_text "$uninstall_key")
    for expected in \
        "$(reg_line DisplayName "ORVI Tickora")" \
        "$(reg_line DisplayVersion "$version")" \
        "$(reg_line Publisher ORIVEX)" \
        "$(reg_line DisplayIcon "$exe_win,0")" \
        "$(reg_line InstallLocation "$install_win")" \
        "$(reg_line UninstallString "\"$install_win\\uninstall.exe\"")" \
        "$(reg_line QuietUninstallString "\"$install_win\\uninstall.exe\" /S")" \
        '"NoModify"=dword:00000001' '"NoRepair"=dword:00000001'; do
        grep -qxF "$expected" <<<"$entry" || fail "the Apps entry lacks $expected: $entry"
    done
    size=$(sed -n 's/^"EstimatedSize"=dword:\([0-9a-f]*\)$/\1/p' <<<"$entry")
    local kib=$(($(du -sk --apparent-size "$(unix_path "$install_win")" | cut -f1)))
    [[ -n $size ]] && (($((16#$size)) > kib * 9 / 10 && $((16#$size)) < kib * 11 / 10)) ||
        fail "EstimatedSize ${size:-missing} is not about $kib KiB"
    ok "the Apps & features entry (DisplayName, DisplayVersion $version, Publisher, DisplayIcon, sizes, uninstall commands)"
    [[ -z $(run_value) ]] || fail "a silent installation without /AUTOSTART wrote a Run value"

    start_widget "$exe_win"
    ok "the installed widget runs and reached the sample service (its settings are in $settings_key)"

    # Changed, so that any copying would show.
    local folder before entry_before
    folder=$(unix_path "$install_win")
    printf '{}' >"$folder/data/companies.json"
    wine reg add "$uninstall_key" /v DisplayVersion /d 0.0 /f >/dev/null 2>&1
    before=$(snapshot "$folder")
    entry_before=$(reg_text "$uninstall_key")
    local status=0
    install_silently || status=$?
    ((status == 3)) || fail "a silent installation over the running widget ended with $status, not 3"
    [[ $(snapshot "$folder") == "$before" ]] || fail "the installation over the running widget changed files"
    [[ $(reg_text "$uninstall_key") == "$entry_before" ]] || fail "it changed the Apps entry"
    ok "a silent installation over the running widget ends with 3, nothing changed"
    status=0
    run_command "\"$install_win\\uninstall.exe\" /S _?=$install_win" || status=$?
    ((status == 3)) || fail "the silent uninstaller over the running widget ended with $status, not 3"
    [[ $(snapshot "$folder") == "$before" ]] || fail "the uninstaller over the running widget changed files"
    [[ $(reg_text "$uninstall_key") == "$entry_before" ]] || fail "the uninstaller changed the Apps entry"
    [[ -f $shortcut ]] || fail "the uninstaller over the running widget removed the shortcut"
    ok "the silent uninstaller over the running widget ends with 3, nothing changed"
    stop_widget
}

case_upgrade() {
    install_silently || fail "the first installation ended with $?"
    local folder
    folder=$(unix_path "$install_win")
    printf '{}' >"$folder/data/companies.json"
    rm "$folder/translations/qtbase_ja.qm"
    wine reg add "$uninstall_key" /v DisplayVersion /d 0.7 /f >/dev/null 2>&1
    set_run_value "$program_run_value"
    install_silently || fail "the installation over the earlier one ended with $?"
    check_installed_files
    reg_text "$uninstall_key" | grep -qxF "$(reg_line DisplayVersion "$version")" ||
        fail "the Apps entry still says $(reg_text "$uninstall_key" | grep DisplayVersion)"
    local entries
    entries=$(reg_text 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' | grep -c '^\[.*Uninstall\\' || true)
    ((entries == 1)) || fail "$entries Apps entries after the upgrade"
    [[ $(run_value) == "$(reg_line x "$program_run_value" | sed 's/^"x"=//')" ]] ||
        fail "the upgrade changed the Run value to $(run_value)"
    [[ $(find "$(unix_path "$profile\\AppData\\Local\\Programs")" -mindepth 1 -maxdepth 1 | wc -l) == 1 ]] ||
        fail "the upgrade made another folder in Programs"
    check_shortcut
    ok "installing $version again puts the installation back in place: files, one Apps entry, shortcut, Run value kept"
}

case_uninstall() {
    install_silently || fail "the installation ended with $?"
    check_shortcut
    set_run_value "$program_run_value"
    wine reg add "$settings_key\\watchlist" /v codes /d '["7203"]' /f >/dev/null 2>&1
    local quiet
    quiet=$(reg_text "$uninstall_key" | sed -n 's/^"QuietUninstallString"="\(.*\)"$/\1/p')
    quiet=${quiet//\\\"/\"}
    quiet=${quiet//\\\\/\\}
    uninstall_and_wait "$quiet"
    local folder
    folder=$(unix_path "$install_win")
    [[ ! -e $folder ]] || fail "left behind: $(cd "$folder" && find . | head -n 5)"
    [[ ! -e $shortcut ]] || fail "the shortcut is still there"
    ! has_key "$uninstall_key" || fail "the Apps entry is still there"
    [[ -z $(run_value) ]] || fail "the Run value naming the program is still there: $(run_value)"
    reg_text "$settings_key\\watchlist" | grep -qxF "$(reg_line codes '["7203"]')" ||
        fail "the settings went with the program"
    ok "QuietUninstallString removes the files, the shortcut, the Apps entry and the Run value; the settings stay"
}

case_settings() {
    # The zip, unpacked under a Japanese folder name, runs from there.
    local portable_win="$profile\\持ち運び" portable
    portable=$(unix_path "$portable_win")
    mkdir -p "$portable"
    unzip -q "$zip" -d "$portable"
    diff -r "$deploy" "$portable/ORVI Tickora" >"$case_dir/zip.diff" ||
        fail "the zip's folder ORVI Tickora differs from the deploy folder: $(head -n 5 "$case_dir/zip.diff")"
    start_widget "$portable_win\\ORVI Tickora\\orvi-tickora.exe"
    stop_widget
    ok "the zip holds the deploy folder in \"ORVI Tickora\", and its widget runs from $portable_win"
    # The zip copy's autostart, as that copy would write it.
    local zip_run_value="\"$portable_win\\ORVI Tickora\\orvi-tickora.exe\" --autostart"
    set_run_value "$zip_run_value"

    install_silently || fail "the installation ended with $?"
    # AppLocalDataLocation, where the program keeps its own files (the
    # single-instance lock): a file stands there for them whether or not
    # this run left one.
    local local_data
    local_data=$(unix_path "$profile\\AppData\\Local\\ORIVEX\\ORVI Tickora for Windows")
    mkdir -p "$local_data/cache"
    printf 'x' >"$local_data/cache/data"
    uninstall_and_wait "\"$install_win\\uninstall.exe\" /S /DELETESETTINGS"
    [[ ! -e $(unix_path "$install_win") ]] || fail "the installation is still there"
    ! has_key "$settings_key" || fail "the settings key is still there"
    ! has_key 'HKCU\Software\ORIVEX' || fail "the empty HKCU\\Software\\ORIVEX is still there"
    [[ ! -e $local_data ]] || fail "$local_data is still there"
    [[ ! -e $(dirname "$local_data") ]] || fail "the empty ORIVEX folder in AppData\\Local is still there"
    [[ $(run_value) == "$(reg_line x "$zip_run_value" | sed 's/^"x"=//')" ]] ||
        fail "the zip copy's Run value changed: $(run_value)"
    [[ -f "$portable/ORVI Tickora/orvi-tickora.exe" ]] || fail "the zip copy went too"
    ok "/DELETESETTINGS also removes the settings key and AppData\\Local\\ORIVEX; the zip copy's Run value stays"
}

run_case() {
    case_name=$1
    case_dir=$work/case-$case_name
    log=$work/$case_name.log
    export WINEPREFIX=$work/prefix-$case_name
    mkdir -p "$case_dir"
    cp -a "$template" "$WINEPREFIX"
    printf '@%%TICKORA_COMMAND%%\r\n@exit /b %%ERRORLEVEL%%\r\n' >"$WINEPREFIX/drive_c/tickora-run.bat"
    local begun=$SECONDS
    service_pid= widget_pid=
    trap stop_widget EXIT
    "case_$case_name"
    WINEPREFIX=$WINEPREFIX "$wineserver" -k 2>/dev/null || true
    echo "   [$case_name] $((SECONDS - begun)) s" >>"$log"
}

cases=(install upgrade uninstall settings)
pids=()
for name in "${cases[@]}"; do
    (run_case "$name") &
    pids+=($!)
done
failed=0
for i in "${!cases[@]}"; do
    wait "${pids[i]}" || failed=1
    cat "$work/${cases[i]}.log" 2>/dev/null || echo "FAIL [${cases[i]}]: no log"
done
echo "$((SECONDS - started)) s in all"
exit $failed
