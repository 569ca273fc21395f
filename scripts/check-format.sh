#!/usr/bin/env bash
# Fails when a C++ source of the program, its tests or its benchmarks is not formatted the way
# the repository's .clang-format says; lists the offending places.
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    reformat those files in place
# Needs: clang-format (Debian package clang-format).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v clang-format >/dev/null \
    || { echo "clang-format is missing (Debian package clang-format)" >&2; exit 1; }

dirs=()
for dir in src tests bench; do
    [ -d "$dir" ] && dirs+=("$dir")
done
mapfile -t files < <(find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
[ ${#files[@]} -gt 0 ] || { echo "no sources found" >&2; exit 1; }

if [ "${1:-}" = "--fix" ]; then
    clang-format -i --style=file "${files[@]}"
    exit 0
fi
if clang-format --dry-run --Werror --style=file "${files[@]}"; then
    echo "${#files[@]} files formatted"
else
    echo "Not formatted as .clang-format says; scripts/check-format.sh --fix reformats them." >&2
    exit 1
fi
