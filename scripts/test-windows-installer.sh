#!/usr/bin/env bash
# Tests the Windows installer (made by scripts/build-windows.sh in build-windows/) under wine,
# in a wine prefix of its own made afresh, on an Xvfb display of its own:
#   1. a silent install (/S) for the current user: the files, the Start menu shortcut, the
#      uninstall entry and the "Open with" keys, with the default program of .db (another
#      program's, set up first) left as it was;
#   2. the installed program, started from its Start menu shortcut, shows its window with the
#      icon, and closes again;
#   3. with the installed program running from the installation folder: the installer, run as
#      a user runs it, asks to close it and changes nothing meanwhile, then installs on Retry
#      once it is closed; the uninstaller asks too, and on Cancel ends with error level 2 and
#      has changed nothing; a silent install and a silent uninstall each end with error level
#      2 at once and change nothing;
#   4. a silent uninstall: the files, the shortcut and every key it wrote are gone, the other
#      program's entries for .db stay, and so does no folder the installer made (the
#      per-user programs folder, which a fresh account lacks);
#   5. an install and uninstall when that programs folder was there before: it stays.
# Screenshots and the wine output go to build-windows/installer-test/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
version=$(sed -n 's/^project(Consistra VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
setup="$build/consistra-$version-win32-setup.exe"
[ -f "$setup" ] || { echo "no $setup: run scripts/build-windows.sh first" >&2; exit 1; }
for tool in xdotool xprop; do
    command -v "$tool" >/dev/null \
        || { echo "$tool is missing: scripts/build-windows.sh installs it" >&2; exit 1; }
done
out="$build/installer-test"
rm -rf "$out"
mkdir -p "$out"

# shellcheck source-path=SCRIPTDIR source=wine-session.sh
. "$root/scripts/wine-session.sh"
trap wine_session_end EXIT
rm -rf "$build/wine-installer"
wine_session_start "$build/wine-installer"
# The services that wineboot started end before anything else runs, so that wineserver -w
# below waits for exactly the program started before it.
wineserver -w

failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}
step() { echo "test-windows-installer: $*"; }
# Waits until every program of the prefix has ended, at most 2 minutes; then ends them.
settle() {
    timeout 120 wineserver -w || { fail "$1 still running after 2 minutes"; wineserver -k; }
}
# run_beside PROGRAM ARGS...: a Windows program, its output in the log; sets status to its
# exit status (its error level).
run_beside() {
    echo "+ $*" >>"$out/wine.log"
    status=0
    wine "$@" </dev/null >>"$out/wine.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || echo "  exit status $status" >>"$out/wine.log"
}
# run PROGRAM ARGS...: the same, then waits until it and what it started have ended (the
# uninstaller copies itself and returns at once).
run() {
    run_beside "$@"
    settle "$(basename "$1")"
}
# A registry tree as `reg query /s` prints it, line ends made Unix ones.
# Nothing when there is no such key.
tree() {
    local text
    if text=$(wine reg query "$1" /s </dev/null 2>/dev/null); then
        tr -d '\r' <<<"$text"
    fi
}
# value TREE KEY NAME: the data of value NAME ("(Default)" for the key's own) of KEY in TREE;
# fails when there is no such value.
value() {
    awk -v key="$2" -v name="$3" '
        /^HKEY_/ { inside = (tolower($0) == tolower(key)); next }
        inside && index($0, "    " name "    REG_") == 1 {
            line = substr($0, length(name) + 9); sub(/^REG_[A-Z_]+ */, "", line); print line
            found = 1
        }
        END { exit !found }' <<<"$1"
}
# expect TREE KEY NAME DATA: the value is there with exactly DATA.
expect() {
    local data
    if ! data=$(value "$1" "$2" "$3"); then
        fail "no value $3 in $2"
    elif [ "$data" != "$4" ]; then
        fail "$2 $3 is \"$data\", not \"$4\""
    fi
}

# ico_pixels SIZE: the SIZE x SIZE image of src/icons/consistra.ico as X holds icons, one
# 0xAARRGGBB number a pixel, top row first. The .ico's images are bitmaps (a 40-byte header,
# then BGRA pixels, bottom row first), but for the 256 px one.
ico=$root/src/icons/consistra.ico
ico_pixels() {
    local size=$1 count i width offset
    count=$(od -An -tu2 -j4 -N2 "$ico" | tr -d ' ')
    for ((i = 0; i < count; i++)); do
        width=$(od -An -tu1 -j$((6 + 16 * i)) -N1 "$ico" | tr -d ' ')
        [ "$width" -eq "$size" ] || continue
        offset=$(od -An -tu4 -j$((6 + 16 * i + 12)) -N4 "$ico" | tr -d ' ')
        [ "$(od -An -tu4 -j"$offset" -N4 "$ico" | tr -d ' ')" -eq 40 ] || return 1
        od -An -tu4 -v -w$((4 * size)) -j$((offset + 40)) -N$((4 * size * size)) "$ico" | tac \
            | tr -s ' ' '\n' | sed '/^$/d'
        return 0
    done
    return 1
}
# window_icon_pixels SIZE < numbers: the SIZE x SIZE image of an _NET_WM_ICON given as one
# number a line (width, height, then width x height pixels, for each image).
window_icon_pixels() {
    awk -v size="$1" '
        left == 0 { if (width == "") { width = $1; next } height = $1; left = width * height
                    take = (width == size && height == size); width = ""; next }
        { if (take) print; left--; if (left == 0 && take) { found = 1; exit } }
        END { exit !found }'
}

hkcu='HKEY_CURRENT_USER'
uninstall_key="$hkcu\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Consistra"
classes="$hkcu\\Software\\Classes"
application_key="$classes\\Applications\\consistra.exe"
progid_key="$classes\\Consistra.Catalogue"

# Another program that owns .db: its default and its "Open with" entry must outlive Consistra.
wine reg add "$classes\\.db" /ve /d Other.Database /f </dev/null >/dev/null 2>&1
wine reg add "$classes\\.db\\OpenWithProgids" /v Other.Database /d "" /f </dev/null >/dev/null 2>&1
wineserver -w

appdata_local=$(wine cmd /c echo %LOCALAPPDATA% </dev/null 2>/dev/null | tr -d '\r')
appdata_roaming=$(wine cmd /c echo %APPDATA% </dev/null 2>/dev/null | tr -d '\r')
wineserver -w
install_dir_win="$appdata_local\\Programs\\Consistra"
install_dir=$(winepath -u "$install_dir_win" 2>/dev/null)
shortcut=$(winepath -u "$appdata_roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Consistra.lnk" 2>/dev/null)
exe_win="$install_dir_win\\consistra.exe"

# The per-user programs folder: a fresh account has none, so the installer makes it.
programs_win="$appdata_local\\Programs"
programs=$(winepath -u "$programs_win" 2>/dev/null)
rmdir "$programs" 2>/dev/null || true
[ ! -e "$programs" ] || fail "$programs_win is there before the install and not empty"

step "silent install"
run "$setup" /S
[ "$status" -eq 0 ] || fail "the installer ended with error level $status"

# The files: the program and the README as built, the uninstaller, nothing else.
[ -d "$install_dir" ] || fail "nothing installed in $install_dir_win"
listing=$(if cd "$install_dir" 2>/dev/null; then find . -mindepth 1 | sort | tr '\n' ' '; fi)
[ "$listing" = "./LICENSE.txt ./README.txt ./consistra.exe ./uninstall.exe " ] \
    || fail "$install_dir_win holds: $listing"
cmp -s "$install_dir/LICENSE.txt" "$build/LICENSE.txt" || fail "LICENSE.txt is not the one built"
cmp -s "$install_dir/consistra.exe" "$build/src/consistra.exe" || fail "consistra.exe is not the one built"
cmp -s "$install_dir/README.txt" "$build/README.txt" || fail "README.txt is not the one built"
# The shortcut: a shell link (its header's first bytes) to the installed program.
[ -f "$shortcut" ] || fail "no Start menu shortcut Consistra.lnk"
[ "$(od -An -tx1 -N4 "$shortcut" 2>/dev/null | tr -d ' ')" = 4c000000 ] \
    || fail "Consistra.lnk is not a shell link"
link_texts=$({ strings -a "$shortcut"; strings -a -e l "$shortcut"; } 2>/dev/null || true)
grep -qiF 'Programs\Consistra\consistra.exe' <<<"$link_texts" || fail "Consistra.lnk does not lead to $exe_win"

entry=$(tree "$uninstall_key")
expect "$entry" "$uninstall_key" DisplayName Consistra
expect "$entry" "$uninstall_key" DisplayVersion "$version"
expect "$entry" "$uninstall_key" Publisher "the Consistra authors"
expect "$entry" "$uninstall_key" DisplayIcon "\"$exe_win\",0"
expect "$entry" "$uninstall_key" InstallLocation "$install_dir_win"
expect "$entry" "$uninstall_key" UninstallString "\"$install_dir_win\\uninstall.exe\""
expect "$entry" "$uninstall_key" QuietUninstallString "\"$install_dir_win\\uninstall.exe\" /S"
expect "$entry" "$uninstall_key" NoModify 0x1
expect "$entry" "$uninstall_key" NoRepair 0x1
expect "$entry" "$uninstall_key" ConsistraCreatedFolder "$programs_win"
# EstimatedSize in KiB: the installed files' size, rounded.
size=$(value "$entry" "$uninstall_key" EstimatedSize || echo 0)
kib=$(($(du -sb "$install_dir" 2>/dev/null | cut -f1 || echo 0) / 1024))
((size >= kib - 4 && size <= kib + 4)) \
    || fail "EstimatedSize is $((size)) KiB, the files $kib KiB"

open_command="\"$exe_win\" \"%1\""
application=$(tree "$application_key")
expect "$application" "$application_key" FriendlyAppName Consistra
expect "$application" "$application_key\\shell\\open\\command" "(Default)" "$open_command"
progid=$(tree "$progid_key")
expect "$progid" "$progid_key\\shell\\open\\command" "(Default)" "$open_command"
for type in .db .sqlite .sqlite3; do
    expect "$application" "$application_key\\SupportedTypes" "$type" ""
    types=$(tree "$classes\\$type")
    expect "$types" "$classes\\$type\\OpenWithProgids" Consistra.Catalogue ""
done
db=$(tree "$classes\\.db")
expect "$db" "$classes\\.db" "(Default)" Other.Database
expect "$db" "$classes\\.db\\OpenWithProgids" Other.Database ""
for type in .sqlite .sqlite3; do
    types=$(tree "$classes\\$type")
    # No default program taken: the key's own value is not set.
    ! data=$(value "$types" "$classes\\$type" "(Default)") || [ "$data" = "(value not set)" ] \
        || fail "the installer set $type's default to $data"
done

# The program's window, once it shows (at most 30 s); nothing when it does not.
wait_for_window() {
    local window
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name '^Consistra$' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && { echo "$window"; return 0; }
        sleep 0.1
    done
    return 1
}
# Closes the program as the user would (taskkill without /f asks its windows to close) and
# waits for its window to go, at most 15 s.
close_program() {
    wine taskkill /im consistra.exe </dev/null >>"$out/wine.log" 2>&1 || true
    for _ in $(seq 150); do
        [ -z "$(xdotool search --onlyvisible --name '^Consistra$' 2>/dev/null || true)" ] && return 0
        sleep 0.1
    done
    fail "the window did not close within 15 s"
    wineserver -k
}

step "start the installed program from its Start menu shortcut"
wine start /unix "$shortcut" </dev/null >>"$out/wine.log" 2>&1 &
starter=$!
if ! window=$(wait_for_window); then
    fail "no window titled Consistra within 30 s"
    wineserver -k
else
    # The title bar's icon: Qt's Windows platform gives each window IDI_ICON1, which wine
    # passes on to X as _NET_WM_ICON. Its small (16) and large (32) images are those of the .ico.
    xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON 2>/dev/null \
        | sed 's/^[^=]*=//' | tr -d ' ' | tr ',' '\n' >"$out/window-icon.txt" || true
    for size in 16 32; do
        window_pixels=$(window_icon_pixels "$size" <"$out/window-icon.txt" || true)
        [ -n "$window_pixels" ] || { fail "the window has no $size x $size icon"; continue; }
        [ "$window_pixels" = "$(ico_pixels "$size")" ] \
            || fail "the window's $size x $size icon is not that of src/icons/consistra.ico"
    done
    if command -v import >/dev/null; then
        import -window root "$out/installed-program.png" 2>/dev/null || true
    fi
    close_program
fi
wait "$starter" 2>/dev/null || true
settle "the program started from the shortcut"

# Everything the installation is: the files with their contents, the shortcut, the keys.
installed_state() {
    (cd "$install_dir" 2>/dev/null && find . -type f -exec sha256sum {} + | sort -k 2) || true
    sha256sum <"$shortcut" 2>/dev/null || echo "no shortcut"
    local key
    for key in "$uninstall_key" "$application_key" "$progid_key" "$classes\\.db" \
        "$classes\\.sqlite" "$classes\\.sqlite3"; do
        tree "$key"
    done
}
# The installed files marked as an earlier installation's (a PE file runs with bytes after its
# end), so that a new copy would show.
mark_installed() {
    printf 'earlier installation\r\n' >>"$install_dir/consistra.exe"
    printf 'earlier installation\r\n' >>"$install_dir/README.txt"
    installed=$(installed_state)
}
# The installed program, started from the installation folder; sets running to its wine.
start_installed() {
    wine "$exe_win" </dev/null >>"$out/wine.log" 2>&1 &
    running=$!
    wait_for_window >/dev/null || { fail "the installed program showed no window within 30 s"; return 1; }
}
# unchanged WHAT: the installation is as it was before WHAT.
unchanged() {
    [ "$(installed_state)" = "$installed" ] \
        || fail "$1 changed the installation while Consistra ran:
$(diff <(echo "$installed") <(installed_state) || true)"
}
mark_installed

# The windows of the installer and the uninstaller: their texts read and their buttons pressed
# from inside wine (scripts/windows-dialog.c), since wine draws the controls itself.
dialog_exe="$out/dialog.exe"
i686-w64-mingw32-gcc -municode -O2 -s -Wall -o "$dialog_exe" "$root/scripts/windows-dialog.c" -luser32
# dialog text TITLE | dialog press TITLE BUTTON
dialog() { wine "$dialog_exe" "$@" </dev/null 2>>"$out/wine.log" | tr -d '\r'; }
# wait_for_text TITLE TEXT: waits until a window titled TITLE shows TEXT, at most 30 s.
wait_for_text() {
    local texts
    for _ in $(seq 100); do
        texts=$(dialog text "$1" || true)
        grep -qF "$2" <<<"$texts" && return 0
        sleep 0.2
    done
    fail "no window \"$1\" showed \"$2\" within 30 s; it showed: $texts"
    return 1
}
# press TITLE BUTTON: presses the button once it is there and enabled, at most 30 s.
press() {
    for _ in $(seq 100); do
        dialog press "$1" "$2" >/dev/null && return 0
        sleep 0.2
    done
    fail "no button \"$2\" to press in a window \"$1\" within 30 s"
    return 1
}
# await PID: sets status to the exit status of the program started as PID once it ends; at
# most 60 s, then ends every program of the prefix.
await() {
    for _ in $(seq 600); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$1" 2>/dev/null; then
        fail "a program still ran 60 s later"
        wineserver -k
    fi
    status=0
    wait "$1" || status=$?
}
setup_title="Consistra $version Setup"
uninstall_title="Consistra Uninstall"
running_text="Consistra is running from $install_dir_win."

step "install while Consistra runs, as a user: asked to close it; Retry once it is closed"
if start_installed; then
    wine "$setup" </dev/null >>"$out/wine.log" 2>&1 &
    installer=$!
    # The licence on a page of its own first.
    wait_for_text "$setup_title" "License Agreement" && press "$setup_title" "I Agree"
    wait_for_text "$setup_title" "Choose Install Location" && press "$setup_title" Install
    if wait_for_text "$setup_title" "$running_text"; then
        unchanged "the installer asking to close Consistra"
        ! command -v import >/dev/null || import -window root "$out/asked-to-close.png" 2>/dev/null || true
        close_program
        wait "$running" 2>/dev/null || true
        press "$setup_title" Retry
        # Finish starts the new program ("Start Consistra" is ticked).
        wait_for_text "$setup_title" "Consistra has been installed on your computer." \
            && press "$setup_title" Finish
    fi
    await "$installer"
    [ "$status" -eq 0 ] || fail "the installer ended with error level $status after Retry"
    cmp -s "$install_dir/consistra.exe" "$build/src/consistra.exe" \
        || fail "after Retry, consistra.exe is not the one built"
    if wait_for_window >/dev/null; then close_program; else fail "Finish did not start Consistra"; fi
fi
settle "the installer and the program it started"
mark_installed

step "uninstall while Consistra runs, as a user: asked to close it; Cancel"
if start_installed; then
    # In the folder itself (_?=), as the uninstaller's copy of itself runs: wine returns its
    # error level.
    wine "$install_dir/uninstall.exe" "_?=$install_dir_win" </dev/null >>"$out/wine.log" 2>&1 &
    uninstaller=$!
    wait_for_text "$uninstall_title" "Remove Consistra from your computer." \
        && press "$uninstall_title" Uninstall
    if wait_for_text "$uninstall_title" "$running_text"; then
        press "$uninstall_title" Cancel
        wait_for_text "$uninstall_title" "Uninstallation Aborted" && press "$uninstall_title" Cancel
    fi
    await "$uninstaller"
    [ "$status" -eq 2 ] || fail "the uninstaller ended with error level $status after Cancel, not 2"
    unchanged "the uninstaller"
fi

step "install and uninstall silently while Consistra runs"
if [ -n "$(xdotool search --onlyvisible --name '^Consistra$' 2>/dev/null || true)" ]; then
    run_beside "$setup" /S
    [ "$status" -eq 2 ] || fail "the silent installer ended with error level $status while Consistra ran, not 2"
    unchanged "the silent installer"
    run_beside "$install_dir/uninstall.exe" /S "_?=$install_dir_win"
    [ "$status" -eq 2 ] || fail "the silent uninstaller ended with error level $status while Consistra ran, not 2"
    unchanged "the silent uninstaller"
    [ -n "$(xdotool search --onlyvisible --name '^Consistra$' 2>/dev/null || true)" ] \
        || fail "Consistra no longer runs"
    close_program
else
    fail "Consistra does not run"
fi
wait "$running" 2>/dev/null || true
settle "the installed program"

step "silent uninstall"
run "$install_dir/uninstall.exe" /S
[ ! -e "$install_dir" ] || fail "$install_dir_win is still there: $(ls -A "$install_dir")"
[ ! -e "$shortcut" ] || fail "the Start menu shortcut is still there"
for key in "$uninstall_key" "$application_key" "$progid_key" "$classes\\.sqlite" "$classes\\.sqlite3"; do
    left=$(tree "$key")
    [ -z "$left" ] || fail "$key is still there"
done
db=$(tree "$classes\\.db")
expect "$db" "$classes\\.db" "(Default)" Other.Database
expect "$db" "$classes\\.db\\OpenWithProgids" Other.Database ""
! value "$db" "$classes\\.db\\OpenWithProgids" Consistra.Catalogue >/dev/null \
    || fail ".db still offers Consistra.Catalogue"
[ ! -e "$programs" ] || fail "$programs_win, which the installer made, is still there"
# The uninstaller's copy of itself and its folder in Temp are gone too.
temp=$(winepath -u "$(wine cmd /c echo %TEMP% </dev/null 2>/dev/null | tr -d '\r')" 2>/dev/null)
wineserver -w
left=$(find "$temp" -maxdepth 1 -name '~nsu*' 2>/dev/null || true)
[ -z "$left" ] || fail "the uninstaller left in Temp: $left"

step "install and uninstall when $programs_win was there before"
# Empty, as another program's uninstaller may leave it: it is not the installer's to remove.
mkdir -p "$programs"
run "$setup" /S
[ "$status" -eq 0 ] || fail "the installer ended with error level $status"
[ -f "$install_dir/consistra.exe" ] || fail "nothing installed in $install_dir_win"
run "$install_dir/uninstall.exe" /S
[ ! -e "$install_dir" ] || fail "$install_dir_win is still there: $(ls -A "$install_dir")"
[ -d "$programs" ] || fail "the uninstaller took $programs_win away, which the installer did not make"

if [ "$failed" -ne 0 ]; then
    echo "test-windows-installer: FAILED; wine's output is in $out/wine.log" >&2
    exit 1
fi
echo "test-windows-installer: install, start from the shortcut, install and uninstall while it runs, uninstall OK"
