#!/usr/bin/env bash
# Screenshots of the Windows build under wine at Windows' 100 % and 150 % (LogPixels 96 and
# 144): the main window with a small catalogue open, named on the command line, and the About
# dialog over it, and the table sorted by Cost. They go to docs/wine-<dpi>.png,
# docs/wine-about-<dpi>.png and docs/wine-sorted-<dpi>.png.
#   scripts/wine-screenshots.sh [build dir]     (default: build-windows/, from build-windows.sh)
# Needs what build-windows.sh installs (wine, Xvfb, xdotool, sqlite3, fonts-liberation2) and
# import (imagemagick).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-windows}" && pwd)
exe=$build/src/consistra.exe
[ -f "$exe" ] || { echo "No program at $exe: run scripts/build-windows.sh first" >&2; exit 1; }
command -v import >/dev/null || { echo "import is missing (Debian package imagemagick)" >&2; exit 1; }
# shellcheck source-path=SCRIPTDIR source=wine-session.sh
. "$root/scripts/wine-session.sh"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/consistra-wine-shots.XXXXXX")
app=""
finish() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    wine_session_end
    rm -rf "$tmp"
}
trap finish EXIT
wine_session_start "$build/wine-screenshots" --persistent

catalogue=$tmp/rolling-stock.db
sqlite3 -batch -bail "$catalogue" 'CREATE TABLE "Trains" (train_id INTEGER PRIMARY KEY NOT NULL,
  Reporting_Mark TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT)'
sqlite3 -batch -bail "$catalogue" <"$root/docs/sample-trains.sql"
windows_path=$(winepath -w "$catalogue" 2>/dev/null)

# wait_for_title TITLE: the visible window of that title, once there is one.
wait_for_title() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "no window \"$1\" within 30 s" >&2
    exit 1
}

mkdir -p "$root/docs"
for dpi in 96 144; do
    wine_session_dpi "$dpi"
    wine "$exe" "$windows_path" </dev/null >"$tmp/consistra-$dpi.log" 2>&1 &
    app=$!
    main=$(wait_for_title Consistra)
    # Drawn, and the catalogue read: the window paints before it opens the file.
    sleep 3
    import -window root -strip "$root/docs/wine-$dpi.png"
    xdotool windowfocus "$main" 2>/dev/null || true
    # Sorted by Cost from the keyboard (Sort > Cost > Ascending): the sort indicator beside
    # the headings; then back to the list's order.
    xdotool key alt+s c a
    sleep 1
    import -window root -strip "$root/docs/wine-sorted-$dpi.png"
    xdotool key alt+s l
    sleep 1
    xdotool key alt+a
    sleep 1
    xdotool key Return
    about=$(wait_for_title About)
    sleep 1
    import -window root -strip "$root/docs/wine-about-$dpi.png"
    xdotool windowfocus "$about" 2>/dev/null || true
    xdotool key Escape
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wineserver -p
    echo "Wrote docs/wine-$dpi.png, docs/wine-sorted-$dpi.png and docs/wine-about-$dpi.png"
done
