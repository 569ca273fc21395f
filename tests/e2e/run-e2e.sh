#!/usr/bin/env bash
# End-to-end test: installs Consistra into a temporary prefix, starts the installed program
# with no arguments on a private Xvfb display and works it with mouse and keyboard as a user
# would: creates a catalogue, adds three records, types a cost into one, deletes another, opens
# and closes the About dialog and leaves through File, Exit. Then checks the exit status and,
# with the sqlite3 shell, what the file holds, and starts the program again on the file.
# Everything is reached from the keyboard (menu and button mnemonics, the table's arrow keys),
# so no step depends on where the style and the fonts put a widget.
#
#   run-e2e.sh <cmake> <build dir> <output dir>
#
# The output dir receives a numbered screenshot per step, the program's output and the
# catalogue file as the program left it.
# Needs: Xvfb (xvfb), xdotool, xprop (x11-utils), sqlite3, import (imagemagick).
set -euo pipefail

cmake=$1
build=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=xdriver.sh
source "$here/xdriver.sh"

xdriver_require Xvfb xdotool xprop sqlite3 import

rm -rf "$out"
mkdir -p "$out"
XDRIVER_SHOTS=$out
tmp=$(mktemp -d "${TMPDIR:-/tmp}/consistra-e2e.XXXXXX")
catalogue=$tmp/work/catalogue.db

finish()
{
    xdriver_stop
    [ -f "$catalogue" ] && cp "$catalogue" "$out/"
    rm -rf "$tmp"
}
trap finish EXIT

# sqlite3 on the catalogue. Its busy timeout lets it wait out the program's own write; the
# program waits out a reader the same way.
query()
{
    sqlite3 -batch -bail -cmd '.timeout 5000' "$catalogue" "$1"
}

row_count_is()
{
    [ "$(query 'SELECT count(*) FROM Trains' 2>/dev/null)" = "$1" ]
}

# Waits for the file itself to hold <n> rows: a key press is handled some time after xdotool
# sends it, and nothing on the screen says when the write has been committed.
wait_for_rows()
{
    wait_for "the file to hold $1 rows" row_count_is "$1"
}

expect_rows()
{
    local expected=$1 actual
    actual=$(query "SELECT train_id, quote(Reporting_Mark), quote(Road_Num), quote(Type),
                           quote(Cost), quote(Notes) FROM Trains ORDER BY train_id") \
        || xdriver_fail "sqlite3 could not read $catalogue"
    if [ "$actual" != "$expected" ]; then
        xdriver_fail "the file holds other rows than expected.
expected:
$expected
actual:
$actual"
    fi
}

step "install into a temporary prefix"
"$cmake" --install "$build" --prefix "$tmp/prefix" >"$out/install.log" \
    || xdriver_fail "cmake --install failed: $(cat "$out/install.log")"
app=$tmp/prefix/bin/consistra
[ -x "$app" ] || xdriver_fail "the install did not put an executable at bin/consistra"

step "start the X server"
xdriver_clean_environment "$tmp/home"
# In a sanitizer build: leave the system libraries' own leaks out of the verdict.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"
xdriver_start_x 1024x768 "$tmp"

step "start the program"
mkdir -p "$tmp/work"
start_program "$app" "$tmp/work" "$out/consistra.log"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
if [ "$WIDTH" != 1024 ] || [ "$HEIGHT" != 768 ]; then
    xdriver_fail "the main window is ${WIDTH}x$HEIGHT, not 1024x768"
fi
wait_until_idle
shot started

step "File, New Database"
open_menu alt+f
shot file-menu
# A menu opened from the keyboard starts on its first entry, Open Database.
xdotool key Down Return
wait_for_window "Choose File"
dialog=$(visible_window "Choose File")
# Without a desktop the toolkit's own file dialog opens, a window of the program itself.
xdotool search --class '^consistra$' | grep -qx "$dialog" \
    || xdriver_fail "the file dialog is not the program's own window"
shot choose-file-dialog

step "type the new file's path and confirm"
focus_window "$dialog"
xdotool type --delay 40 "$catalogue"
shot path-typed
xdotool key Return
wait_until_gone "Choose File"
wait_until_idle
[ -f "$catalogue" ] || xdriver_fail "no file at $catalogue"
expect_rows ""
shot database-created

step "New Record three times"
# Ctrl+N, New Record's own shortcut, adds at once; the button's Alt+N is an animated click
# that a second press in its 100 ms restarts, so three quick presses may add only one.
for n in 1 2 3; do
    focus_window "$MAIN"
    xdotool key ctrl+n
    wait_for_rows "$n"
    wait_until_idle
done
expect_rows "1|'NEW'|NULL|NULL|NULL|NULL
2|'NEW'|NULL|NULL|NULL|NULL
3|'NEW'|NULL|NULL|NULL|NULL"
shot three-records

step "open the Cost cell of the second row"
# New Record leaves the new row's first cell current; Cost is the third column.
focus_window "$MAIN"
xdotool key Up Right Right F2
shot cost-editor

step "type a cost and press Enter"
xdotool key ctrl+a
xdotool type --delay 40 250
xdotool key Return
wait_until_idle
expect_rows "1|'NEW'|NULL|NULL|NULL|NULL
2|'NEW'|NULL|NULL|250|NULL
3|'NEW'|NULL|NULL|NULL|NULL"
shot cost-entered

step "select the third row"
focus_window "$MAIN"
xdotool key Down
shot third-row-selected

step "Delete Selected"
xdotool key alt+d
wait_for_window "Delete?"
question=$(visible_window "Delete?")
shot delete-question

step "answer Yes"
focus_window "$question"
xdotool key y
wait_until_gone "Delete?"
wait_for_rows 2
wait_until_idle
expect_rows "1|'NEW'|NULL|NULL|NULL|NULL
2|'NEW'|NULL|NULL|250|NULL"
shot record-deleted

step "About, About This Program"
open_menu alt+a
shot about-menu
xdotool key Return
wait_for_window About
about=$(visible_window About)
eval "$(xdotool getwindowgeometry --shell "$about")"
if [ "$WIDTH" != 400 ] || [ "$HEIGHT" != 300 ]; then
    xdriver_fail "the About dialog is ${WIDTH}x$HEIGHT, not 400x300"
fi
shot about-dialog

step "close the About dialog with OK"
# OK has the keyboard focus.
focus_window "$about"
xdotool key Return
wait_until_gone About
wait_until_idle
shot about-closed

step "File, Exit"
open_menu alt+f
shot exit-menu
# Up from the first entry wraps round to the last, Exit.
xdotool key Up Return
wait_for_exit
[ "$EXIT_STATUS" = 0 ] || xdriver_fail "the program ended with status $EXIT_STATUS, not 0 (its output: $out/consistra.log)"
shot exited

step "check the file with sqlite3"
[ "$(query 'PRAGMA integrity_check')" = ok ] || xdriver_fail "the file fails sqlite3's integrity check"
[ ! -e "$catalogue-journal" ] || xdriver_fail "a rollback journal was left beside the file"
expect_rows "1|'NEW'|NULL|NULL|NULL|NULL
2|'NEW'|NULL|NULL|250|NULL"
leftovers=$(find "$tmp/work" -mindepth 1 ! -path "$catalogue")
[ -z "$leftovers" ] || xdriver_fail "the program left other files beside the catalogue: $leftovers"

step "start the program on the file"
start_program "$app" "$tmp/work" "$out/consistra-file.log" "$catalogue"
wait_until_idle
held=$(find "/proc/$APP_PID/fd" -lname "$catalogue" 2>/dev/null | wc -l)
[ "$held" = 1 ] || xdriver_fail "the program started on $catalogue does not hold it open"
shot opened-at-start
open_menu alt+f
xdotool key Up Return
wait_for_exit
[ "$EXIT_STATUS" = 0 ] || xdriver_fail "the program ended with status $EXIT_STATUS, not 0"
expect_rows "1|'NEW'|NULL|NULL|NULL|NULL
2|'NEW'|NULL|NULL|250|NULL"

echo "PASSED; screenshots in $out"
