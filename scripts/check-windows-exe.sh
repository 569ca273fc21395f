#!/usr/bin/env bash
# Checks the built Windows program: 32-bit (PE32), GUI subsystem (no console window), the
# manifest as its only resource, and no DLL imported but Windows' own.
#   scripts/check-windows-exe.sh build-windows/src/consistra.exe
# Needs: i686-w64-mingw32-objdump (Debian package binutils-mingw-w64-i686).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$1
manifest="$root/src/consistra.manifest"
headers=$(i686-w64-mingw32-objdump -p "$exe")
failed=0
fail() {
    echo "check-windows-exe: $exe: $*" >&2
    failed=1
}

grep -Eq '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<<"$headers" || fail "not a PE32 (32-bit) file"
grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$headers" \
    || fail "not a Windows GUI program: $(grep '^Subsystem' <<<"$headers")"

# The resource tree: one type (24, RT_MANIFEST), one name (1), one language, one leaf
# holding exactly the manifest's bytes.
resources=$(sed -n '/^The .rsrc Resource Directory section:/,/^ Resources start/p' <<<"$headers")
tables=$(grep -c 'Table:' <<<"$resources" || true)
entries=$(grep -o 'Entry: [^,]*' <<<"$resources" | tr '\n' ' ' || true)
leaf_size=$(sed -n 's/.*Leaf: .*Size: 0x\([0-9a-f]*\),.*/\1/p' <<<"$resources")
[ "$tables" -eq 3 ] || fail "resource tree has $tables tables, not type, name and language"
grep -q '^Entry: ID: 0x000018 Entry: ID: 0x000001 Entry: ID: 0x[0-9a-f]* $' <<<"$entries" \
    || fail "resources are not the one manifest (type 24, ID 1): $entries"
if [ -z "$leaf_size" ] || [ "$(grep -c 'Leaf:' <<<"$resources")" -ne 1 ]; then
    fail "not exactly one resource"
elif [ "$((16#$leaf_size))" -ne "$(stat -c %s "$manifest")" ]; then
    fail "the resource has $((16#$leaf_size)) bytes, the manifest $(stat -c %s "$manifest")"
fi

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
echo "check-windows-exe: $(basename "$exe"): PE32, Windows GUI, one resource (the manifest," \
    "$(stat -c %s "$manifest") bytes), imports only:" $imports
