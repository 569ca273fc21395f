#!/usr/bin/env bash
# Runs the Windows build of the tests (made by scripts/build-windows.sh in build-windows/) with
# CTest under wine, on an Xvfb display of its own, and prints CTest's summary.
#   scripts/test-windows.sh [ctest arguments, e.g. -R tst_dbaccess]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
[ -f "$build/CTestTestfile.cmake" ] \
    || { echo "no Windows build in $build: run scripts/build-windows.sh first" >&2; exit 1; }
command -v ctest >/dev/null || { echo "ctest is missing: scripts/build-windows.sh installs it" >&2; exit 1; }

# shellcheck source-path=SCRIPTDIR source=wine-session.sh
. "$root/scripts/wine-session.sh"
trap wine_session_end EXIT
# A wine prefix of the build's own, made once; one wine server for all tests.
wine_session_start "$build/wine" --persistent

cd "$build"
# One test at a time: the window tests make their windows active on the one display.
ctest --output-on-failure --timeout 600 "$@"
