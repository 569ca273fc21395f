#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and checks the layout a desktop expects: the
# program under bin/, a desktop entry under share/applications/ that desktop-file-validate
# accepts and that starts that program with the file it is given, and the icon that the entry
# names in the hicolor theme, at every size rendered and as the scalable drawing.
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
for key in Type=Application Name=Consistra 'Exec=consistra %f' Icon=consistra Terminal=false \
    'MimeType=application/vnd.sqlite3;application/x-sqlite3;'; do
    grep -qxF "$key" "$entry" || fail "the desktop entry lacks $key"
done
grep -q '^Comment=.' "$entry" || fail "the desktop entry has no Comment"
grep -q '^Categories=.' "$entry" || fail "the desktop entry has no Categories"

sizes=(16 22 24 32 48 64 128 256)
expected="./bin/consistra
./share/applications/consistra.desktop"
for size in "${sizes[@]}"; do
    icon=share/icons/hicolor/${size}x$size/apps/consistra.png
    [ -f "$prefix/$icon" ] || fail "no $icon in the install"
    # A PNG of exactly that size: bytes 16 to 23 are the width and height, big-endian.
    dimensions=$(od -An -tx1 -j16 -N8 "$prefix/$icon" | tr -d ' \n')
    [ "$dimensions" = "$(printf '%08x%08x' "$size" "$size")" ] \
        || fail "$icon is not $size x $size pixels (header: $dimensions)"
    expected+=$'\n'./$icon
done
svg=share/icons/hicolor/scalable/apps/consistra.svg
grep -q '<svg' "$prefix/$svg" 2>/dev/null || fail "no SVG drawing $svg in the install"
expected+=$'\n'./$svg
for file in share/doc/consistra/copyright share/doc/consistra/changelog.gz \
    share/man/man1/consistra.1.gz share/metainfo/org.example.consistra.metainfo.xml; do
    [ -s "$prefix/$file" ] || fail "no $file in the install"
    expected+=$'\n'./$file
done
installed=$(cd "$prefix" && find . -type f | sort)
[ "$installed" = "$(sort <<<"$expected")" ] || fail "the install holds other files: $installed"
echo "install layout, desktop entry and icons OK"
