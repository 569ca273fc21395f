# shellcheck shell=bash
# Helpers for driving Consistra in a private X server, sourced by the end-to-end test and by
# the screenshot script. They talk to the program only as a user does: through the X server,
# with xdotool's synthetic mouse and keyboard.
#
# Needs: Xvfb (xvfb), xdotool, xprop (x11-utils), import (imagemagick).

# Seconds a window or dialog may take to appear or go away; generous, because a sanitizer
# build starts slowly.
XDRIVER_TIMEOUT=${XDRIVER_TIMEOUT:-30}
XDRIVER_STEP=""
XDRIVER_SHOTS=""
XDRIVER_SHOT_COUNT=0
XVFB_PID=""
APP_PID=""

xdriver_fail()
{
    echo "FAILED at step \"$XDRIVER_STEP\": $*" >&2
    if [ -n "$XDRIVER_SHOTS" ] && [ -n "${DISPLAY:-}" ]; then
        import -window root "$XDRIVER_SHOTS/failed.png" 2>/dev/null \
            && echo "Screen at the failure: $XDRIVER_SHOTS/failed.png" >&2
    fi
    exit 1
}

step()
{
    XDRIVER_STEP=$1
    echo "-- $XDRIVER_STEP"
}

xdriver_require()
{
    local tool missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Missing programs: ${missing[*]} (Debian packages: xvfb xdotool x11-utils sqlite3 imagemagick)" >&2
        exit 1
    fi
}

# A clean, predictable desktop-less session: the program runs under xcb, gets Qt's own
# dialogs and style, and whatever the toolkit remembers (the file dialog's settings) lands in
# a private home instead of the user's.
xdriver_clean_environment()
{
    local home=$1
    unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR \
        QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING \
        QT_FONT_DPI QT_IM_MODULE XMODIFIERS XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP \
        DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION WAYLAND_DISPLAY \
        SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
    mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
    chmod 700 "$home/runtime"
    export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
    export XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/runtime
}

# Starts Xvfb on a display it picks itself (-displayfd), so parallel runs never collide, and
# exports DISPLAY.
xdriver_start_x()
{
    local size=$1 workdir=$2 waited=0 number=""
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
        3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    while [ -z "$number" ]; do
        number=$(tr -dc '0-9' <"$workdir/display" 2>/dev/null || true)
        [ -n "$number" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || xdriver_fail "Xvfb did not start: $(cat "$workdir/xvfb.log")"
        [ $waited -ge $((XDRIVER_TIMEOUT * 10)) ] && xdriver_fail "Xvfb gave no display number"
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=":$number"
    echo "X server on $DISPLAY"
}

xdriver_stop()
{
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null || true
        wait "$APP_PID" 2>/dev/null || true
    fi
    if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}

# The visible window whose title is exactly $1 (xdotool matches titles as a regex and
# without regard to case, so the title is checked again).
visible_window()
{
    local id pattern
    pattern=$(printf '%s' "$1" | sed 's/[][\\.*^$?+(){}|]/\\&/g')
    for id in $(xdotool search --onlyvisible --name "^$pattern\$" 2>/dev/null); do
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# The program's open popup menu: a window of the program's class with the popup menu type.
visible_menu()
{
    local id
    for id in $(xdotool search --onlyvisible --class '^consistra$' 2>/dev/null); do
        if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_POPUP_MENU; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# wait_for <what> <command...>: polls until the command succeeds, printing its output.
wait_for()
{
    local what=$1 waited=0
    shift
    until "$@"; do
        if [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null; then
            xdriver_fail "the program ended while waiting for $what"
        fi
        [ $waited -ge $((XDRIVER_TIMEOUT * 10)) ] && xdriver_fail "$what did not happen within ${XDRIVER_TIMEOUT}s"
        sleep 0.1
        waited=$((waited + 1))
    done
}

wait_for_window()
{
    wait_for "the window \"$1\" to appear" visible_window "$1" >/dev/null
}

window_gone()
{
    ! visible_window "$1" >/dev/null
}

wait_until_gone()
{
    wait_for "the window \"$1\" to close" window_gone "$1"
}

wait_for_menu()
{
    wait_for "the menu to open" visible_menu >/dev/null
}

menu_closed()
{
    ! visible_menu >/dev/null
}

wait_for_menu_closed()
{
    wait_for "the menu to close" menu_closed
}

# Keyboard input goes to the X focus; with no window manager running, give it to the window
# the way a click would.
has_focus()
{
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

focus_window()
{
    has_focus "$1" && return 0
    xdotool windowfocus "$1" 2>/dev/null || true
    wait_for "the keyboard focus to reach window $1" has_focus "$1"
}

# click_at <window> <x> <y> [count]: a left click (or several, as fast as a double-click)
# at a position inside the window.
click_at()
{
    # No --sync: the server handles the motion before the click anyway, and xdotool's --sync
    # waits seconds when the pointer is already there.
    xdotool mousemove --window "$1" "$2" "$3"
    xdotool click --repeat "${4:-1}" --delay 120 1
}

MAIN=""

# start_program <binary> <working dir> <log file> [argument...]: starts the program and waits
# for its main window (MAIN).
start_program()
{
    local binary=$1 workdir=$2 log=$3
    shift 3
    (cd "$workdir" && exec "$binary" "$@") >"$log" 2>&1 &
    APP_PID=$!
    # The title names the catalogue the program was started on.
    local title=Consistra
    [ $# -eq 0 ] || title="$(basename "$1") - Consistra"
    wait_for_window "$title"
    MAIN=$(visible_window "$title")
}

# open_menu <keys>: opens a menu of the main window by its mnemonic (alt+f for File) and waits
# for it; it opens on its first entry.
open_menu()
{
    focus_window "$MAIN"
    xdotool key "$1"
    wait_for_menu
}

# Opens and closes the File menu. The program handles input in order, so once the menu has
# opened it has finished everything sent before: the screen shows the result and the file is
# not being written.
wait_until_idle()
{
    open_menu alt+f
    xdotool key Escape
    wait_for_menu_closed
    # The first Escape leaves the menu bar highlighted for keyboard use; the second one ends that.
    xdotool key Escape
}

# Waits for the program to end after File, Exit and sets EXIT_STATUS.
wait_for_exit()
{
    local waited=0
    while kill -0 "$APP_PID" 2>/dev/null; do
        [ $waited -ge $((XDRIVER_TIMEOUT * 10)) ] \
            && xdriver_fail "the program is still running ${XDRIVER_TIMEOUT}s after Exit"
        sleep 0.1
        waited=$((waited + 1))
    done
    local status=0
    wait "$APP_PID" || status=$?
    # shellcheck disable=SC2034 # read by the scripts that source this file
    EXIT_STATUS=$status
    APP_PID=""
}

# Takes a picture of the whole screen as <n>-<name>.png in the shots folder.
shot()
{
    [ -n "$XDRIVER_SHOTS" ] || return 0
    XDRIVER_SHOT_COUNT=$((XDRIVER_SHOT_COUNT + 1))
    local file
    file=$(printf '%s/%02d-%s.png' "$XDRIVER_SHOTS" "$XDRIVER_SHOT_COUNT" "$1")
    import -window root "$file" || xdriver_fail "could not take the screenshot $file"
}
