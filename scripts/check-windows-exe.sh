#!/usr/bin/env bash
# Checks the built Windows program: 32-bit (PE32), GUI subsystem (no console window), exactly
# the resources src/consistra.rc.in names (the manifest, the icon IDI_ICON1 with every image of
# src/icons/consistra.ico, the version information with the project's version and the About
# dialog's copyright line) and no DLL imported but Windows' own.
#   scripts/check-windows-exe.sh build-windows/src/consistra.exe
# Needs: i686-w64-mingw32-objdump and -windres (Debian package binutils-mingw-w64-i686).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$1
manifest="$root/src/consistra.manifest"
ico="$root/src/icons/consistra.ico"
headers=$(i686-w64-mingw32-objdump -p "$exe")
failed=0
fail() {
    echo "check-windows-exe: $exe: $*" >&2
    failed=1
}

grep -Eq '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<<"$headers" || fail "not a PE32 (32-bit) file"
grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$headers" \
    || fail "not a Windows GUI program: $(grep '^Subsystem' <<<"$headers")"

# The resource tree as one line per leaf: "type name language size" (IDs in decimal, names as
# they are, sizes in bytes), from the depth of each entry in objdump's listing.
resources=$(sed -n '/^The .rsrc Resource Directory section:/,/^ Resources start/p' <<<"$headers" \
    | awk '
        function hex(text,   value, i) {
            sub(/^0x/, "", text); value = 0
            for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(tolower(text), i, 1)) - 1
            return value
        }
        {
            line = $0; sub(/^[0-9a-f]+/, "", line); match(line, /^ */); depth = RLENGTH
            sub(/^ */, "", line)
        }
        line ~ /^Entry: / {
            if (line ~ /^Entry: ID: /) { key = line; sub(/^Entry: ID: /, "", key); sub(/,.*/, "", key); key = hex(key) }
            else { key = line; sub(/^Entry: name: [^]]*\]: /, "", key); sub(/, Value:.*/, "", key) }
            if (depth == 3) type = key; else if (depth == 5) name = key; else if (depth == 7) lang = key
        }
        line ~ /^Leaf: / {
            size = line; sub(/.*Size: /, "", size); sub(/,.*/, "", size)
            print type, name, lang, hex(size)
        }')
[ -n "$resources" ] || fail "no resources"
types=$(cut -d' ' -f1 <<<"$resources" | sort -nu | tr '\n' ' ')
[ "$types" = "3 14 16 24 " ] \
    || fail "resource types are $types, not icon (3), group icon (14), version (16), manifest (24)"

# The manifest: ID 1 of type 24, its bytes as in the source.
manifest_leaves=$(awk '$1 == 24' <<<"$resources")
[ "$manifest_leaves" = "24 1 $(awk '$1 == 24 { print $3 }' <<<"$resources") $(stat -c %s "$manifest")" ] \
    || fail "the manifest is not ID 1 of type 24 with the $(stat -c %s "$manifest") bytes of" \
        "$manifest: $manifest_leaves"

# The icon: one group named IDI_ICON1 (the name Qt's Windows platform loads) of as many
# images as the .ico holds, and the images of the .ico's sizes in its order. An .ico is a
# 6-byte header (count at byte 4) and 16 bytes per image, the image's byte count at byte 8.
count=$(od -An -tu2 -j4 -N2 "$ico" | tr -d ' ')
ico_sizes=$(for ((i = 0; i < count; i++)); do od -An -tu4 -j$((6 + 16 * i + 8)) -N4 "$ico"; done \
    | tr -d ' ' | tr '\n' ' ')
group=$(awk '$1 == 14 { print $2, $4 }' <<<"$resources")
[ "$group" = "IDI_ICON1 $((6 + 14 * count))" ] \
    || fail "the icon group is not IDI_ICON1 of $count images: $group"
icon_sizes=$(awk '$1 == 3 { print $2, $4 }' <<<"$resources" | sort -n | cut -d' ' -f2 | tr '\n' ' ')
[ "$icon_sizes" = "$ico_sizes" ] \
    || fail "the icon images have $icon_sizes bytes, those of $ico $ico_sizes"

# The version information: ID 1, and the strings Properties > Details shows.
version=$(sed -n 's/^project(Consistra VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
copyright=$(sed -n '/name="label_2"/,/<\/widget>/s/.*<string>\(.*\)<\/string>.*/\1/p' \
    "$root/src/window/aboutdialog.ui")
[ "$(awk '$1 == 16 { print $2 }' <<<"$resources")" = 1 ] || fail "no version information of ID 1"
rc=$(i686-w64-mingw32-windres -i "$exe" -O rc 2>/dev/null | sed -n '/^1 VERSIONINFO/,/^END/p')
numbers=$(tr . , <<<"$version,0,0,0" | cut -d, -f1-4 | sed 's/,/, /g')
for line in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" \
    "VALUE \"ProductName\", \"Consistra\"" \
    "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
    "VALUE \"LegalCopyright\", \"$copyright\"" \
    "VALUE \"OriginalFilename\", \"consistra.exe\""; do
    grep -qxF "$line" <<<"$(sed 's/^ *//' <<<"$rc")" || fail "the version information lacks $line"
done
grep -q '^ *VALUE "FileDescription", "..*"$' <<<"$rc" || fail "the version information has no FileDescription"

# Imports: only DLLs that every Windows has in its system folder.
windows_dlls=" advapi32 comctl32 comdlg32 dwmapi gdi32 imm32 kernel32 mpr msvcrt netapi32 ole32
    oleaut32 setupapi shell32 shlwapi user32 userenv uxtheme version winmm winspool.drv
    ws2_32 wtsapi32 "
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
[ -n "$imports" ] || fail "no import table"
for dll in $imports; do
    name=${dll%.dll}
    case "$windows_dlls" in
    *[[:space:]]"$name"[[:space:]]*) ;;
    *) fail "imports $dll, which is not Windows' own" ;;
    esac
done

[ "$failed" -eq 0 ] || exit 1
echo "check-windows-exe: $(basename "$exe"): PE32, Windows GUI, the manifest, the icon IDI_ICON1" \
    "($count images), version $version; imports only:" $imports
