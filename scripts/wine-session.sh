# shellcheck shell=bash
# Sourced by the scripts that run the Windows build under wine (test-windows.sh,
# test-windows-installer.sh): a wine prefix and an Xvfb display of their own.
#   wine_session_start PREFIX [--persistent]
#       exports WINEPREFIX and the rest, starts Xvfb (DISPLAY), makes the prefix when it is new;
#       with --persistent, one wine server that stays for everything the caller runs (until
#       wine_session_end), else the usual one that ends a few seconds after the last program,
#       so that `wineserver -w` waits for every program started
#   wine_session_dpi DPI        sets Windows' display scale for the programs started after it
#                               (LogPixels: 96 is 100 %, 120 is 125 %, 144 is 150 %)
#   wine_session_end            stops the wine server and Xvfb; call it from the EXIT trap
# The prefix has neither Tahoma nor Segoe UI, and wine would draw the interface in a face with
# very tall lines: those names and Windows' dialog font names are mapped to Liberation Sans
# (Debian's fonts-liberation2), a free face of Arial's widths, close to Tahoma's.
# No Mono or Gecko install is asked for, and winemenubuilder is off: wine writes no menu
# entries or file associations into the desktop of the machine it runs on.

wine_session_xvfb=
wine_session_display_file=
wine_session_ui_font="Liberation Sans"
wine_session_ui_font_file=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf

wine_session_start() {
    local tool persistent=${2:-}
    for tool in wine wineboot wineserver Xvfb; do
        command -v "$tool" >/dev/null \
            || { echo "$tool is missing: scripts/build-windows.sh installs it" >&2; exit 1; }
    done
    export WINEPREFIX=$1
    export WINEARCH=win32
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # Wine passes no QT_ variable on to Windows programs, but turns WINEQT_X into QT_X: QtTest
    # then writes to stdout, not to the debugger.
    export WINEQT_FORCE_STDERR_LOGGING=1
    unset QT_QPA_PLATFORM

    wine_session_display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$wine_session_display_file" \
        >/dev/null 2>&1 &
    wine_session_xvfb=$!
    for _ in $(seq 100); do
        [ -s "$wine_session_display_file" ] && break
        kill -0 "$wine_session_xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done
    [ -s "$wine_session_display_file" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
    DISPLAY=":$(head -n 1 "$wine_session_display_file")"
    export DISPLAY

    # Wine's services started here: a service that the first program started would hold the
    # caller's output pipe open.
    mkdir -p "$WINEPREFIX"
    [ "$persistent" != --persistent ] || wineserver -p
    [ -f "$WINEPREFIX/system.reg" ] || echo "$(basename "$0"): making the wine prefix $WINEPREFIX"
    wineboot --init </dev/null >/dev/null 2>&1
    # Wine hands its windows to the window manager and, on hiding one, waits up to 2 s for the
    # manager to withdraw it. This display has no window manager, so every closed dialog and
    # window cost 2 s; unmanaged windows are hidden at once.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    wine_session_fonts
    wine_session_dpi 96
}

# The interface's font names, each mapped to the free face that fontconfig finds.
wine_session_fonts() {
    [ -f "$wine_session_ui_font_file" ] || {
        echo "the font $wine_session_ui_font is missing: scripts/build-windows.sh installs it (fonts-liberation2)" >&2
        exit 1
    }
    local name
    for name in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "Segoe UI" "MS Sans Serif"; do
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
            /v "$name" /d "$wine_session_ui_font" /f </dev/null >/dev/null 2>&1
    done
}

wine_session_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
        </dev/null >/dev/null 2>&1
}

wine_session_end() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    if [ -n "$wine_session_xvfb" ]; then
        kill "$wine_session_xvfb" 2>/dev/null || true
        wait "$wine_session_xvfb" 2>/dev/null || true
    fi
    [ -z "$wine_session_display_file" ] || rm -f "$wine_session_display_file"
}
