#!/usr/bin/env bash
# Builds the benchmarks in Release, writes the catalogue files once, runs the benchmarks and
# prints each figure as a ratio against its floor from the same run, then the number of
# syncs that one cell edit makes.
#   bench/run-bench.sh [groups] [Google Benchmark flags, e.g. --benchmark_filter=window]
# groups: a comma-separated list of figure groups, "new" (open, edit, statements, follow,
# sharing, scattered: the open at the floor, the cell edit and the figures of sharing the file
# under load) or "all" (the default). The groups: open window edit statements follow sharing
# scattered records rss idle calls syncs.
#   bench/run-bench.sh new                    just those figures
#   bench/run-bench.sh sharing,scattered
# The build and the generated files go to $CONSISTRA_BENCH_BUILD (default build-bench/);
# the build runs $CONSISTRA_BENCH_JOBS jobs (default 8).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CONSISTRA_BENCH_BUILD:-$root/build-bench}
jobs=${CONSISTRA_BENCH_JOBS:-8}

groups=all
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  groups=$1
  shift
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCONSISTRA_BENCH=ON \
  -DCONSISTRA_TESTS=OFF -DCONSISTRA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target consistra_bench consistra_storebench consistra_gencatalogue -j"$jobs"

data="$build/catalogues"
mkdir -p "$data"
generator="$build/bench/consistra_gencatalogue"
for rows in 100 1000 100000 1000000; do
  # Written again whenever the generator changed.
  if [ ! "$data/trains-$rows.db" -nt "$generator" ]; then
    echo "writing a catalogue of $rows rows"
    "$generator" "$data/trains-$rows.db" "$rows"
  fi
done

export QT_QPA_PLATFORM=offscreen
# Qt's file dialog keeps its history under the config folder: one of the build's own.
export XDG_CONFIG_HOME="$build/bench-config"
export XDG_RUNTIME_DIR="$build/bench-runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
bench="$build/bench/consistra_bench"
echo "cores: $(nproc)"
"$bench" --catalogues "$data" --figures "$groups" "$@"

case ",$groups," in
  *,all,* | *,syncs,*) ;;
  *) exit 0 ;;
esac
if ! command -v strace >/dev/null; then
  echo "strace is not installed: syncs per cell edit not counted"
  exit 0
fi
# Syncs in a run of the given mode: "<fdatasync> <fsync>".
syncs() {
  local log="$data/strace.txt"
  strace -f -c -e trace=fdatasync,fsync -o "$log" "$bench" "$@" >/dev/null 2>&1
  awk '$NF == "fdatasync" { d = $4 } $NF == "fsync" { f = $4 } END { print d + 0, f + 0 }' "$log"
}
edits=50
file="$data/trains-100000.db"
# Making the working copy and Qt's file dialog saving its settings sync too: subtracted.
read -r open_d open_f < <(syncs --edits 0 "$file")
read -r edit_d edit_f < <(syncs --edits "$edits" "$file")
read -r bare_d bare_f < <(syncs --bare-edits "$edits" "$file")
awk -v n="$edits" -v od="$open_d" -v of="$open_f" -v ed="$edit_d" -v ef="$edit_f" \
  -v bd="$bare_d" -v bf="$bare_f" 'BEGIN {
  printf "\nSyncs per cell edit at 100k (strace -c -f, %d edits; floor: one UPDATE committed by itself):\n", n
  printf "  fdatasync %.2f, fsync %.2f (floor: fdatasync %.2f, fsync %.2f)\n",
    (ed - od) / n, (ef - of) / n, bd / n, bf / n
}'
