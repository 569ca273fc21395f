// Times CSV import and export at 1,000,000 rows against floors measured in the same run:
// one prepared INSERT of the same values stepped for every row in one transaction, and the
// same values written with fwrite, byte for byte the file the export writes (and once more
// synced to the disk, as the export's QSaveFile syncs its file: how much of the export is the
// disk's).
//   consistra_csvbench <catalogue> [Google Benchmark flags]
//       <catalogue>: a catalogue file (consistra_gencatalogue writes one); its rows are
//       exported once to make the file that the import reads.

#include "changerecorder.h"
#include "csvexport.h"
#include "csvimportrun.h"
#include "dbaccess.h"
#include "traintablemodel.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The catalogue's values, as the floors use them.
struct Values
{
    // The vectors run in parallel: one index is one catalogue row in all of them. A missing value
    // stands for SQL NULL and is kept apart from an empty string.
    std::vector<std::optional<std::string>> marks, types, notes;
    // importFloor binds roads, where a negative stored number has been raised by 2^32, while
    // exportFloor writes storedRoads. They differ only in rows whose stored number is below zero.
    std::vector<std::optional<int64_t>> roads, costs;
    // The road numbers as the file holds them, which the export writes.
    std::vector<std::optional<int64_t>> storedRoads;
    // Counting the marks is enough because readValues pushes one entry into every vector for each
    // row.
    size_t size() const { return marks.size(); }
};

// main fills these paths and values before a benchmark runs; the benchmarks only read them.
QString catalogue;
QString work;
QString csvFile;
Values values;
// Shortest time in seconds under each name given to note. ratio looks times up by the same
// strings, so a name changed in one place must change in the other.
std::map<std::string, double> fastest;

// A failure ends the whole process with status 1, so the closing table of ratios is never printed
// from a run that went wrong.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "csvbench: %s\n", what);
        std::exit(1);
    }
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Reports one iteration's time to Google Benchmark and keeps the lowest seen under the name,
// across repetitions. Times of 1.9, 1.7 and 1.8 s leave 1.7 in the map.
void note(benchmark::State &state, const std::string &name, double time)
{
    // The benchmarks are registered with UseManualTime, so this is the time that counts: whatever
    // a loop body does outside its own clock is left out.
    state.SetIterationTime(time);
    auto found = fastest.find(name);
    if (found == fastest.end() || time < found->second)
        fastest[name] = time;
}

// The type is asked first, because reading a NULL as text would give a null pointer, from which no
// string can be built.
std::optional<std::string> text(sqlite3_stmt *row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return std::nullopt;
    // The bytes are copied since SQLite's pointer lasts only until the next step. The explicit
    // length keeps text that holds a zero byte whole.
    return std::string(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                       static_cast<size_t>(sqlite3_column_bytes(row, column)));
}

// Without the type check a NULL would read as 0 and could not be told from a stored zero.
std::optional<int64_t> number(sqlite3_stmt *row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(row, column);
}

// Loads the whole table into memory before any timing, so that the floors spend no time on
// reading. The order by train_id matters: exportFloor writes the rows in this order and its file
// must match the export's byte for byte.
void readValues()
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(catalogue.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
              == SQLITE_OK,
          "cannot open the catalogue");
    sqlite3_stmt *rows = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT Reporting_Mark, Road_Num, Type, Cost, Notes FROM Trains "
                             "ORDER BY train_id",
                             -1, &rows, nullptr)
              == SQLITE_OK,
          "cannot read the catalogue");
    while (sqlite3_step(rows) == SQLITE_ROW) {
        values.marks.push_back(text(rows, 0));
        // As the export writes them: what the records stand for.
        std::optional<int64_t> road = number(rows, 1);
        // Stored before the adjustment below, which changes only the local copy.
        values.storedRoads.push_back(road);
        // Reads a negative number as the unsigned 32-bit value with the same bits: -5 becomes
        // 4294967296 - 5 = 4294967291.
        if (road && *road < 0)
            *road += int64_t(1) << 32;
        values.roads.push_back(road);
        values.types.push_back(text(rows, 2));
        values.costs.push_back(number(rows, 3));
        values.notes.push_back(text(rows, 4));
    }
    sqlite3_finalize(rows);
    sqlite3_close_v2(db);
}

// Gives each import iteration a new database at one fixed path. The previous iteration must have
// let go of the file by then, which is why the callers open and close their connections inside the
// loop.
QString emptyCatalogue()
{
    const QString path = work + "/import.db";
    // The result is ignored because the first call finds no file to remove.
    QFile::remove(path);
    // The temporary object lives for this statement only. It leaves behind a file with the Trains
    // table, into which importFloor inserts directly.
    DBAccess(path.toUtf8().constData(), true);
    return path;
}

// Its file serves twice: the imports read it, and exportFloor compares its own output with it. It
// therefore has to run before the benchmarks.
void exportOnce()
{
    DBAccess db(catalogue.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    // The same column list as in exportCsv. The heading and field order in exportFloor are written
    // out by hand to match it.
    CsvExport exporter(db, model, {0, 1, 2, 3, 4});
    QString error;
    check(exporter.write(csvFile, error), "cannot write the CSV file");
}

// SQLITE_STATIC makes SQLite use the string in place without a copy, so it must stay unchanged
// until the statement has been stepped. The strings in values live for the whole run. Parameter
// indexes start at 1.
void bindText(sqlite3_stmt *insert, int index, const std::optional<std::string> &value)
{
    if (value)
        sqlite3_bind_text(insert, index, value->data(), static_cast<int>(value->size()),
                          SQLITE_STATIC);
    else
        sqlite3_bind_null(insert, index);
}

// NULL is bound explicitly because a reset keeps the old bindings: a skipped call would repeat the
// previous row's number.
void bindNumber(sqlite3_stmt *insert, int index, const std::optional<int64_t> &value)
{
    if (value)
        sqlite3_bind_int64(insert, index, *value);
    else
        sqlite3_bind_null(insert, index);
}

void importFloor(benchmark::State &state)
{
    for (auto _ : state) {
        const QString path = emptyCatalogue();
        sqlite3 *db = nullptr;
        check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
                  == SQLITE_OK,
              "cannot open the empty catalogue");
        // Creating and opening the database stay outside the clock. Timed are the transaction, the
        // prepare, all inserts and the commit.
        const Clock::time_point start = Clock::now();
        // One transaction around all rows; without it each INSERT would commit by itself and the
        // floor would mostly measure commits.
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
        sqlite3_stmt *insert = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO Trains ( Reporting_Mark, Road_Num, Type, Cost, "
                                 "Notes ) VALUES ( ?, ?, ?, ?, ? )",
                                 -1, &insert, nullptr)
                  == SQLITE_OK,
              "prepare");
        for (size_t row = 0; row < values.size(); ++row) {
            bindText(insert, 1, values.marks[row]);
            bindNumber(insert, 2, values.roads[row]);
            bindText(insert, 3, values.types[row]);
            bindNumber(insert, 4, values.costs[row]);
            bindText(insert, 5, values.notes[row]);
            check(sqlite3_step(insert) == SQLITE_DONE, "insert");
            // A statement that has been stepped takes new bindings only after a reset.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
        // Taken after COMMIT, so the cost of making the rows durable is part of the floor, and
        // before the connection is closed.
        note(state, "import floor", seconds(start));
        sqlite3_close_v2(db);
    }
}

// The window's undo history as far as the import goes: it keeps the step's rows.
class KeptSteps : public ChangeRecorder
{
public:
    void cellWritten(int32_t, TrainField, StoredValues) override { }
    // Moved rather than copied, so keeping the rows adds no second copy to the timed import. A
    // later call replaces what was kept.
    void rowsAdded(StoredValues rows, Added) override { last = std::move(rows); }
    void rowsImported(RowPrints rows) override { imported = std::move(rows); }
    void rowsDeleted(StoredValues, ExtraValues) override { }

private:
    StoredValues last;
    RowPrints imported;
};

// Runs the import from opening the CSV file to the table showing its rows, with a recorder
// attached or not. Both variants are set against the same floor, so their difference is the cost
// of the history.
void importCsv(benchmark::State &state, bool history)
{
    for (auto _ : state) {
        const QString path = emptyCatalogue();
        DBAccess db(path.toUtf8().constData(), false);
        // The model is made on the empty catalogue, before the clock starts. The row count checked
        // after the commit thus shows that it took up the imported rows.
        TrainTableModel model(&db, nullptr);
        KeptSteps steps;
        if (history)
            db.setRecorder(&steps);
        // Unlike in importHold, reading the CSV file is inside the measured time.
        const Clock::time_point start = Clock::now();
        QString error;
        std::unique_ptr<CsvTrainReader> file = CsvTrainReader::fromFile(csvFile, error);
        check(file != nullptr, "cannot read the CSV file");
        // The run takes over the reader; file is empty from here on, and the reader is reached
        // through run.file().
        CsvImportRun run(db, std::move(file));
        // The window's steps, without the event loop between them.
        while (run.step(std::chrono::milliseconds(30))) { }
        check(run.file().problems().isEmpty(), "the CSV file has problems");
        run.commit();
        check(model.rowCount() == static_cast<int>(values.size()), "the table is short");
        // Separate names keep the two variants from sharing one fastest time.
        note(state, history ? "import with history" : "import", seconds(start));
    }
}

// How long an import of 100,000 rows holds the file's write lock: from taking it to the end
// of the commit, in the window's steps of 30 ms.
void importHold(benchmark::State &state)
{
    // A shortened copy of the exported file, made once per repetition and outside the timing.
    const QString small = work + "/catalogue-100k.csv";
    {
        // The inner block closes both files before the import opens the small one; until then
        // written bytes could still sit in the buffer of part. It also frees the full file's
        // contents.
        QFile whole(csvFile);
        check(whole.open(QIODevice::ReadOnly), "cannot read the CSV file");
        const QByteArray bytes = whole.readAll();
        int from = 0;
        // Passes 100,001 line ends, the heading's and those of 100,000 rows, so from ends just
        // behind the last CR LF wanted. The catalogue needs at least that many rows, and the row
        // count check below insists on exactly 100,000.
        for (int line = 0; line <= 100000; ++line)
            from = bytes.indexOf("\r\n", from) + 2;
        QFile part(small);
        check(part.open(QIODevice::WriteOnly) && part.write(bytes.left(from)) == from,
              "cannot write the 100,000-row file");
    }
    for (auto _ : state) {
        const QString path = emptyCatalogue();
        DBAccess db(path.toUtf8().constData(), false);
        TrainTableModel model(&db, nullptr);
        QString error;
        std::unique_ptr<CsvTrainReader> file = CsvTrainReader::fromFile(small, error);
        check(file != nullptr, "cannot read the 100,000-row file");
        // The reader is already built here, so its opening does not count towards the hold.
        const Clock::time_point start = Clock::now();
        CsvImportRun run(db, std::move(file));
        while (run.step(std::chrono::milliseconds(30))) { }
        run.commit();
        check(model.rowCount() == 100000, "the table is short");
        note(state, "hold", seconds(start));
    }
}

// The file of the last run gone first, as before each export: both write a new file.
void removeFile(const QString &path)
{
    // Existence is asked first because QFile::remove also returns false for a file that is not
    // there.
    check(!QFileInfo::exists(path) || QFile::remove(path), "cannot remove an earlier file");
}

// Also false when either file cannot be opened. Both are read into memory whole, so it is called
// after the timed loop.
bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a), second(b);
    return first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly)
        && first.readAll() == second.readAll();
}

// Down to the disk, as QSaveFile's commit syncs the export's file before it is renamed.
void syncToDisk(FILE *out)
{
    // Empties the C library's buffer first: the sync calls below work on the descriptor and cover
    // only what the system has already received.
    check(std::fflush(out) == 0, "cannot write the floor's file");
#if defined(_WIN32)
    check(_commit(_fileno(out)) == 0, "cannot sync the floor's file");
#elif defined(__linux__)
    check(fdatasync(fileno(out)) == 0, "cannot sync the floor's file");
#else
    check(fsync(fileno(out)) == 0, "cannot sync the floor's file");
#endif
}

// synced: the file also synced to the disk, as the export's is; the goal's floor is without.
void exportFloor(benchmark::State &state, bool synced)
{
    const QString path = work + "/floor.csv";
    for (auto _ : state) {
        removeFile(path);
        // Times everything from creating the file to closing it.
        const Clock::time_point start = Clock::now();
        FILE *out = std::fopen(path.toUtf8().constData(), "wb");
        check(out != nullptr, "cannot write the floor's file");
        // The export's byte-order mark and heading.
        std::fputs("\xEF\xBB\xBFReporting Mark,Road Number,Cost,Type,Notes\r\n", out);
        // The longest 64-bit number has 20 characters with its sign, so 24 leaves room for the
        // closing zero.
        char digits[24];
        // A missing value writes nothing and leaves an empty field. Text goes out as it is,
        // without quotes, so the floor holds only for values that the export does not quote
        // either; the comparison at the end would show a difference.
        auto putText = [&](const std::optional<std::string> &value) {
            if (value)
                std::fwrite(value->data(), 1, value->size(), out);
        };
        auto putNumber = [&](const std::optional<int64_t> &value) {
            if (value) {
                const int length
                    = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(*value));
                std::fwrite(digits, 1, static_cast<size_t>(length), out);
            }
        };
        // Cost comes before Type here, unlike in the INSERT. Mark ABC, road 12, no cost, type Box
        // and no notes give "ABC,12,,Box," and a line end.
        for (size_t row = 0; row < values.size(); ++row) {
            putText(values.marks[row]);
            std::fwrite(",", 1, 1, out);
            putNumber(values.storedRoads[row]);
            std::fwrite(",", 1, 1, out);
            putNumber(values.costs[row]);
            std::fwrite(",", 1, 1, out);
            putText(values.types[row]);
            std::fwrite(",", 1, 1, out);
            putText(values.notes[row]);
            std::fwrite("\r\n", 1, 2, out);
        }
        // Must come before fclose, which gives up the descriptor that the sync needs.
        if (synced)
            syncToDisk(out);
        // Closing writes out what is still buffered, so it belongs to the measured time and its
        // result is checked.
        check(std::fclose(out) == 0, "cannot close the floor's file");
        note(state, synced ? "export floor synced" : "export floor", seconds(start));
    }
    // A fair floor: no byte more or less than the export writes.
    check(sameBytes(path, csvFile), "the floor's file differs from the export's");
}

void exportCsv(benchmark::State &state)
{
    // Opened once for all iterations: the time covers building the exporter and writing, not
    // loading the catalogue.
    DBAccess db(catalogue.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    // A path of its own, so that the file the imports read and the floor is compared with stays
    // untouched.
    const QString path = work + "/export.csv";
    for (auto _ : state) {
        removeFile(path);
        const Clock::time_point start = Clock::now();
        CsvExport exporter(db, model, {0, 1, 2, 3, 4});
        QString error;
        check(exporter.write(path, error), "cannot export");
        note(state, "export", seconds(start));
    }
}

// goal: none where 0.
void ratio(const char *what, const std::string &name, const std::string &floor, double goal)
{
    // A name without a recorded time, as when a filter flag leaves its benchmark out, reads as 0
    // here, and the quotient then means nothing.
    const double time = fastest[name];
    const double base = fastest[floor];
    std::printf("%-44s %8.3f s  floor %8.3f s  ratio %5.2f", what, time, base, time / base);
    // The goal is only printed beside the ratio: 1.2 s over a floor of 0.8 s shows 1.50. Missing
    // it does not change the exit status.
    if (goal > 0)
        std::printf("  (goal <= %.1f)", goal);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    // Takes the Google Benchmark flags it knows out of argv, so that the count below sees only the
    // program name and the catalogue.
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <catalogue> [benchmark flags]\n", argv[0]);
        return 2;
    }
    catalogue = QString::fromLocal8Bit(argv[1]);
    // Placed beside the catalogue, so the work files are written to the same directory tree rather
    // than the system's temporary folder. The folder is removed when this object is destroyed, so
    // it must outlive every benchmark.
    QTemporaryDir folder(QDir(QFileInfo(catalogue).absolutePath()).filePath("csvbench-XXXXXX"));
    work = folder.path();
    csvFile = work + "/catalogue.csv";
    readValues();
    exportOnce();
    std::printf("%zu rows, CSV file of %lld bytes\n", values.size(),
                static_cast<long long>(QFileInfo(csvFile).size()));

    // One iteration per repetition keeps the library from choosing its own count for such long
    // work, and three repetitions give note three times to pick the fastest from.
    for (auto *bench : {benchmark::RegisterBenchmark("import/floor", importFloor),
                        benchmark::RegisterBenchmark("import/csv", importCsv, false),
                        benchmark::RegisterBenchmark("import/csv_undo_history", importCsv, true),
                        benchmark::RegisterBenchmark("import/hold_100k", importHold),
                        benchmark::RegisterBenchmark("export/floor", exportFloor, false),
                        benchmark::RegisterBenchmark("export/floor_synced", exportFloor, true),
                        benchmark::RegisterBenchmark("export/csv", exportCsv)})
        bench->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nFastest of the repetitions:\n");
    ratio("import of the CSV, until the table shows it", "import", "import floor", 1.5);
    ratio("the same with the window's undo history", "import with history", "import floor", 1.5);
    ratio("export to CSV", "export", "export floor", 2.0);
    // The goal of 0 leaves this row without one: it only shows how the export compares once the
    // floor also waits for the disk.
    ratio("the same against the floor synced to disk", "export", "export floor synced", 0);
    // Printed without a ratio because no floor is measured for the lock time.
    std::printf("%-44s %8.3f s\n", "write lock held by a 100,000-row import", fastest["hold"]);
    return 0;
}
