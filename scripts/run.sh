#!/usr/bin/env bash
# Installs what is missing, builds Consistra and starts it; its arguments go to the program
# (run.sh FILE opens FILE).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --run-only
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --target consistra -j"$(nproc)"
exec "$root/build/src/consistra" "$@"
