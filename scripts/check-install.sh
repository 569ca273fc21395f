#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and checks the layout a desktop expects: the
# program under bin/ and a desktop entry under share/applications/ that desktop-file-validate
# accepts and that starts that program.
#   scripts/check-install.sh [cmake] [build dir]     (defaults: cmake, build/)
# Needs: desktop-file-validate (desktop-file-utils).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake=${1:-cmake}
build=${2:-$root/build}

command -v desktop-file-validate >/dev/null \
    || { echo "desktop-file-validate is missing (Debian package desktop-file-utils)" >&2; exit 1; }

prefix=$(mktemp -d "${TMPDIR:-/tmp}/consistra-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

fail()
{
    echo "FAILED: $*" >&2
    exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/consistra" ] || fail "no executable bin/consistra in the install"
entry=$prefix/share/applications/consistra.desktop
[ -f "$entry" ] || fail "no share/applications/consistra.desktop in the install"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
# Warnings and hints do not fail desktop-file-validate; the entry needs none.
notes=$(desktop-file-validate --warn-kde "$entry" 2>&1 || true)
[ -z "$notes" ] || fail "desktop-file-validate has remarks on $entry: $notes"
for key in Type=Application Name=Consistra Exec=consistra Terminal=false; do
    grep -qx "$key" "$entry" || fail "the desktop entry lacks $key"
done
grep -q '^Comment=.' "$entry" || fail "the desktop entry has no Comment"
grep -q '^Categories=.' "$entry" || fail "the desktop entry has no Categories"
installed=$(cd "$prefix" && find . -type f | sort)
[ "$installed" = "./bin/consistra
./share/applications/consistra.desktop" ] || fail "the install holds other files: $installed"
echo "install layout and desktop entry OK"
