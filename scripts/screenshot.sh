#!/usr/bin/env bash
# Makes docs/screenshot.png: the main window with a small catalogue open, on a private Xvfb
# display. The program creates the file itself (File, New Database), the records go in with
# the sqlite3 shell, and the program opens it again (File, Open Database) for the picture.
#   scripts/screenshot.sh [build dir]      (default: build/, built with the consistra target)
# Needs: Xvfb (xvfb), xdotool, xprop (x11-utils), sqlite3, import (imagemagick).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
app=$build/src/consistra
output=$root/docs/screenshot.png
# shellcheck source-path=SCRIPTDIR source=../tests/e2e/xdriver.sh
source "$root/tests/e2e/xdriver.sh"

xdriver_require Xvfb xdotool xprop sqlite3 import
[ -x "$app" ] || { echo "No program at $app: build the consistra target first" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/consistra-shot.XXXXXX")
trap 'xdriver_stop; rm -rf "$tmp"' EXIT
catalogue=$tmp/work/rolling-stock.db
mkdir -p "$tmp/work"

xdriver_clean_environment "$tmp/home"
xdriver_start_x 1024x768 "$tmp"

# choose_file <dialog title> <keys>...: the File menu command that the keys pick from its first
# entry, answered with the catalogue's path.
choose_file()
{
    local title=$1
    shift
    open_menu alt+f
    xdotool key "$@" Return
    wait_for_window "$title"
    focus_window "$(visible_window "$title")"
    xdotool type --delay 20 "$catalogue"
    xdotool key Return
    wait_until_gone "$title"
    wait_until_idle
}

step "create the catalogue with New Database"
start_program "$app" "$tmp/work" "$tmp/first-run.log"
choose_file "Choose File" Down
[ -f "$catalogue" ] || xdriver_fail "New Database made no file"
open_menu alt+f
xdotool key Up Return
wait_for_exit

step "add the records"
sqlite3 -batch -bail "$catalogue" <"$root/docs/sample-trains.sql"

step "open the catalogue with Open Database"
start_program "$app" "$tmp/work" "$tmp/second-run.log"
choose_file "Open database"
# Keep the pointer off the buttons so that none is drawn highlighted.
xdotool mousemove --window "$MAIN" 600 740
sleep 0.5
mkdir -p "$(dirname "$output")"
# No time stamps in the file, so that an unchanged window gives an unchanged picture.
import -window "$MAIN" -strip "$output"
echo "Wrote $output"
