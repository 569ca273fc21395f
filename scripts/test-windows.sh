#!/usr/bin/env bash
# Runs the Windows build of the tests (made by scripts/build-windows.sh in build-windows/) with
# CTest under wine, on an Xvfb display of its own, and prints CTest's summary.
#   scripts/test-windows.sh [ctest arguments, e.g. -R tst_dbaccess]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
[ -f "$build/CTestTestfile.cmake" ] \
    || { echo "no Windows build in $build: run scripts/build-windows.sh first" >&2; exit 1; }
for tool in wine wineboot wineserver Xvfb ctest; do
    command -v "$tool" >/dev/null \
        || { echo "$tool is missing: scripts/build-windows.sh installs it" >&2; exit 1; }
done

# A wine prefix of the build's own, made once; no Mono or Gecko install is asked for.
export WINEPREFIX="$build/wine"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine passes no QT_ variable on to Windows programs, but turns WINEQT_X into QT_X: QtTest then
# writes to stdout, not to the debugger.
export WINEQT_FORCE_STDERR_LOGGING=1
unset QT_QPA_PLATFORM

xvfb=
cleanup() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -f "$display_file"
}
display_file=$(mktemp)
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" \
    >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"

# One wine server for all tests, and wine's services started here: a service that the first
# test started would hold CTest's output pipe open, and CTest would wait for it forever.
mkdir -p "$WINEPREFIX"
wineserver -p
[ -f "$WINEPREFIX/system.reg" ] || echo "test-windows: making the wine prefix $WINEPREFIX"
wineboot --init </dev/null >/dev/null 2>&1
# Wine hands its windows to the window manager and, on hiding one, waits up to 2 s for the
# manager to withdraw it. This display has no window manager, so every closed dialog and
# window cost 2 s; unmanaged windows are hidden at once.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1

cd "$build"
# One test at a time: the window tests make their windows active on the one display.
ctest --output-on-failure --timeout 600 "$@"
