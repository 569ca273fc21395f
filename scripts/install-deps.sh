#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Consistra need, and
# only those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake make g++ qtbase5-dev libsqlite3-dev
  # tests: the sqlite3 shell, a real X server for the end-to-end test, screenshots,
  # desktop entry check, read-only files as root, fuzzing and formatting
  sqlite3 xvfb xdotool x11-utils imagemagick fonts-dejavu-core desktop-file-utils
  e2fsprogs util-linux clang libclang-rt-14-dev clang-format
  # benchmarks
  libbenchmark-dev strace
)
if [ "${1:-}" = "--run-only" ]; then
  packages=(cmake make g++ qtbase5-dev libsqlite3-dev)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
