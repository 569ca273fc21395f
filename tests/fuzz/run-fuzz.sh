#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UBSan in build-fuzz/,
# makes small seed corpora of catalogue files and CSV files and fuzzes for a bounded time: the
# data store for the seconds given, the CSV reading for a third of them.
# Fails on any crash, sanitizer report or hang.
#   tests/fuzz/run-fuzz.sh [seconds]    (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"
"$root/scripts/install-deps.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCONSISTRA_FUZZ=ON -DCONSISTRA_SANITIZE=ON -DCONSISTRA_TESTS=OFF
cmake --build "$build" --target fuzz_dbaccess fuzz_csv -j"$(nproc)"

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

# CSV files as spreadsheets and other programs leave them.
csvseeds="$build/fuzz-csv-seeds"
rm -rf "$csvseeds"
mkdir -p "$csvseeds" "$build/fuzz-csv-corpus"
head='Reporting Mark,Road Number,Cost,Type,Notes'
printf '%s\r\nUP,42,100,Boxcar,"say ""hi"""\r\nBN,,,"two\nlines",\r\n' "$head" > "$csvseeds/plain.csv"
printf '\xEF\xBB\xBF%s\nK\xC3\xB6ln,1,2,,\n"UP ""X""",a,b\n' "$head" > "$csvseeds/bom.csv"
printf 'sep=;\nNotes;Cost;Colour\n\xE9t\xE9;7;red\nK\xC3\xB6ln;8' > "$csvseeds/sep.csv"
printf '\xFF\xFEN\0o\0t\0e\0s\0\t\0C\0o\0s\0t\0\n\0a\0\t\0\x31\0' > "$csvseeds/utf16le.csv"
printf '\xFE\xFF\0N\0o\0t\0e\0s\0;\0\xD8\x3D\xDE\x82\0\n' > "$csvseeds/utf16be.csv"
printf 'Notes,Cost\n"unclosed,1\nok,-3\n' > "$csvseeds/problems.csv"
printf '"UP ""X""",a,b\n' > "$csvseeds/quoted-first.csv"
"$build/tests/fuzz/fuzz_csv" -max_total_time="$(( seconds / 3 > 1 ? seconds / 3 : 1 ))" \
  -max_len=4096 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/fuzz-artifacts/" "$build/fuzz-csv-corpus" "$csvseeds"
