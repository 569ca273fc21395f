#!/usr/bin/env bash
# Builds the data store's fuzz target with clang, libFuzzer, AddressSanitizer and UBSan in
# build-fuzz/, makes a small seed corpus of catalogue files and fuzzes for a bounded time.
# Fails on any crash, sanitizer report or hang.
#   tests/fuzz/run-fuzz.sh [seconds]    (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"
"$root/scripts/install-deps.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCONSISTRA_FUZZ=ON -DCONSISTRA_SANITIZE=ON -DCONSISTRA_TESTS=OFF
cmake --build "$build" --target fuzz_dbaccess -j"$(nproc)"

# Seeds: catalogues as the program makes them and as other tools may leave them, with small
# pages so that the fuzzer works on few bytes.
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/fuzz-corpus" "$build/fuzz-artifacts"
table='CREATE TABLE "Trains" (train_id INTEGER PRIMARY KEY NOT NULL,
 Reporting_Mark TEXT,
 Road_Num INTEGER,
 Type TEXT,
 Cost INTEGER,
 Notes TEXT );'
rows="INSERT INTO Trains (train_id, Reporting_Mark, Road_Num, Type, Cost, Notes)
 VALUES (1, 'ATSF', 10, 'Boxcar', 50, 'a'), (2, 'UP', 11, 'Hopper', 60, NULL),
 (7, 'BN', 12, 'Tank', 40, 'c');"
seed() {
  sqlite3 "$seeds/$1.db" "PRAGMA page_size = 512; $2"
}
seed empty "$table"
seed three "$table $rows"
seed nulls "$table INSERT INTO Trains VALUES (1, NULL, NULL, NULL, NULL, NULL);"
seed wide "$table INSERT INTO Trains VALUES (2147483647, 'X', 5000000000, 'Y', 70000, 'z'),
 (-5, 'Q', -1, 'R', -1, x'00ff');"
seed extra-columns "CREATE TABLE Trains (train_id INTEGER PRIMARY KEY, Reporting_Mark TEXT,
 Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT, Owner TEXT DEFAULT 'me'); $rows"
seed no-notes "CREATE TABLE Trains (train_id INTEGER PRIMARY KEY, Reporting_Mark TEXT,
 Road_Num INTEGER, Type TEXT, Cost INTEGER);"
seed texts-in-numbers "$table INSERT INTO Trains VALUES (1, 'A', 'n/a', 'B', '12x', 'c'),
 (2, 'D', 3.5, 'E', 1e30, 'f');"
seed index-and-trigger "$table $rows CREATE INDEX marks ON Trains (Reporting_Mark);
 CREATE TABLE Log (what TEXT);
 CREATE TRIGGER logged AFTER UPDATE ON Trains BEGIN INSERT INTO Log VALUES (new.Notes); END;"
seed wal "PRAGMA journal_mode = WAL; $table $rows"
seed auto-vacuum "PRAGMA auto_vacuum = FULL; $table $rows DELETE FROM Trains WHERE train_id = 2;"
seed view "CREATE TABLE Stock (train_id INTEGER PRIMARY KEY, Reporting_Mark TEXT, Road_Num INTEGER,
 Type TEXT, Cost INTEGER, Notes TEXT); CREATE VIEW Trains AS SELECT * FROM Stock;"
printf 'not a catalogue, only text\n' > "$seeds/text.db"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/tests/fuzz/fuzz_dbaccess" -max_total_time="$seconds" -max_len=16384 -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
  "$build/fuzz-corpus" "$seeds"
