// The import of a CSV file of N rows into a catalogue of N rows, each run in a process of its
// own: its time against one prepared INSERT per row into the same catalogue, with the table
// unsorted and sorted by Reporting Mark, and its peak resident memory above what the process
// held just before, against the catalogue file's size.
//   consistra_importbench <catalogue> [repetitions]
// Linux only: the memory comes from /proc.

#include "changerecorder.h"
#include "csvimportrun.h"
#include "dbaccess.h"
#include "findsortproxy.h"
#include "traintablemodel.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Unlike assert(), it evaluates its condition in every build, so callers can put the work itself
// inside it. In a child, the status 1 makes the parent's check in fastest() fail as well.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "importbench: %s\n", what);
        std::exit(1);
    }
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The field name must include its colon. A line such as "VmRSS:   123456 kB" is cut after the
// name, trimmed and split, giving 123456. The result is -1 when no line starts with the field.
long statusKb(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<int>(std::strlen(field))).trimmed().split(' ')[0].toLong();
    return -1;
}

// Resets the peak resident size to the present one.
void resetPeak()
{
    // Writing 5 here makes Linux set VmHWM back to the present resident size. Without it, a higher
    // peak from loading the catalogue would count as the import's.
    QFile clear("/proc/self/clear_refs");
    check(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1, "cannot reset the peak");
}

// The window's undo history as far as the import goes: it keeps the step's rows.
class KeptSteps : public ChangeRecorder
{
public:
    void cellWritten(int32_t, TrainField, StoredValues) override { }
    // Takes the rows over instead of dropping them, so the memory an undo step would hold is part
    // of the measured peak. A later call replaces the rows of the one before.
    void rowsAdded(StoredValues rows, Added) override { last = std::move(rows); }
    void rowsImported(RowPrints rows) override { imported = std::move(rows); }
    void rowsDeleted(StoredValues, ExtraValues) override { }

private:
    StoredValues last;
    RowPrints imported;
};

// Keeps NULL apart from an empty text. The length comes from SQLite, so a zero byte inside the
// text doesn't cut it, and the copy is needed because SQLite's buffer lasts only until the next
// step.
std::optional<std::string> text(sqlite3_stmt *row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                       static_cast<size_t>(sqlite3_column_bytes(row, column)));
}

// SQLITE_STATIC means SQLite reads the caller's bytes without copying them, so value must stay
// alive and unchanged until the statement has been stepped. In floorRun() the vector of rows sees
// to that.
void bindText(sqlite3_stmt *insert, int index, const std::optional<std::string> &value)
{
    if (value)
        sqlite3_bind_text(insert, index, value->data(), static_cast<int>(value->size()),
                          SQLITE_STATIC);
    else
        sqlite3_bind_null(insert, index);
}

// An empty optional stands for NULL. readRows() fills this by position, so the order of the
// members matters.
struct Row
{
    std::optional<std::string> mark, type, notes;
    std::optional<int64_t> road, cost;
};

// The source's rows as the table shows them: a Road Number is unsigned.
std::vector<Row> readRows(const QString &source)
{
    std::vector<Row> rows;
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(source.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
              == SQLITE_OK,
          "cannot open the source");
    sqlite3_stmt *read = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT Reporting_Mark, Road_Num, Type, Cost, Notes FROM Trains "
                             "ORDER BY train_id",
                             -1, &read, nullptr)
              == SQLITE_OK,
          "cannot read the source");
    auto number = [&](int column) -> std::optional<int64_t> {
        if (sqlite3_column_type(read, column) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_int64(read, column);
    };
    while (sqlite3_step(read) == SQLITE_ROW) {
        std::optional<int64_t> road = number(1);
        // A negative stored number is moved up by 2^32: -1 becomes 4294967295.
        if (road && *road < 0)
            *road += int64_t(1) << 32;
        // In the order of Row's members, which differs from the order of the SELECT: Type is
        // column 2 and Notes column 4, and both come before the numbers.
        rows.push_back({text(read, 0), text(read, 2), text(read, 4), road, number(3)});
    }
    sqlite3_finalize(read);
    sqlite3_close_v2(db);
    return rows;
}

// The rows as a spreadsheet saves them: UTF-8 with its mark, CRLF, quotes where needed.
void writeCsv(const std::vector<Row> &rows, const QString &path)
{
    // Binary mode, so that the line ends go out as written.
    FILE *out = std::fopen(path.toUtf8().constData(), "wb");
    check(out != nullptr, "cannot write the CSV file");
    // The rows below must keep this column order, with Cost before Type, unlike the SELECT and the
    // INSERT. The line is not written yet: the first row is appended to it and both go out
    // together.
    std::string line = "\xEF\xBB\xBFReporting Mark,Road Number,Cost,Type,Notes\r\n";
    auto putText = [&](const std::optional<std::string> &value) {
        if (!value)
            return;
        // Quotes are added just for a comma, a quote or a line break, and a quote inside is
        // doubled: 6" rail becomes "6"" rail". NULL leaves the field empty.
        if (value->find_first_of(",\"\r\n") == std::string::npos) {
            line += *value;
            return;
        }
        line += '"';
        for (const char c : *value)
            line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    };
    auto putNumber = [&](const std::optional<int64_t> &value) {
        if (value)
            line += std::to_string(*value);
    };
    for (const Row &row : rows) {
        putText(row.mark);
        line += ',';
        putNumber(row.road);
        line += ',';
        putNumber(row.cost);
        line += ',';
        putText(row.type);
        line += ',';
        putText(row.notes);
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
        line.clear();
    }
    // Closing flushes what is still buffered, so a disk that fills up at the end shows here.
    check(std::fclose(out) == 0, "cannot close the CSV file");
}

// One prepared INSERT per row of the source's values, in one transaction.
double floorRun(const QString &path, const QString &source)
{
    // Read before the clock starts, so the floor holds the writing alone. The rows come from the
    // untouched catalogue and go into the copy at path.
    const std::vector<Row> rows = readRows(source);
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
              == SQLITE_OK,
          "cannot open the catalogue");
    const Clock::time_point start = Clock::now();
    // One transaction for all rows, so the cost of a commit is paid once. IMMEDIATE takes the
    // write lock here instead of at the first insert.
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO Trains ( Reporting_Mark, Road_Num, Type, Cost, Notes ) "
                             "VALUES ( ?, ?, ?, ?, ? )",
                             -1, &insert, nullptr)
              == SQLITE_OK,
          "prepare");
    for (const Row &row : rows) {
        bindText(insert, 1, row.mark);
        row.road ? sqlite3_bind_int64(insert, 2, *row.road) : sqlite3_bind_null(insert, 2);
        bindText(insert, 3, row.type);
        row.cost ? sqlite3_bind_int64(insert, 4, *row.cost) : sqlite3_bind_null(insert, 4);
        bindText(insert, 5, row.notes);
        check(sqlite3_step(insert) == SQLITE_DONE, "insert");
        // A statement must be reset before it can be bound and run again. The old bindings survive
        // the reset, but the next row sets all five anew, with NULL where it has no value.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    // Taken after COMMIT, so bringing the rows into the file counts.
    const double time = seconds(start);
    sqlite3_close_v2(db);
    return time;
}

// The import as the window runs it, in its steps, until the table shows the rows.
int childRun(const QString &mode, const QString &path, const QString &csv, const QString &source)
{
    if (mode == "floor") {
        // Prints a memory figure of 0 to keep the two-word form that fastest() expects; the
        // floor's memory isn't measured.
        std::printf("%f 0\n", floorRun(path, source));
        return 0;
    }
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    FindSortProxy rows;
    rows.setSourceModel(&model);
    // Sorted before the import starts, so the time includes bringing the new rows into that order.
    if (mode == "sorted")
        rows.sort(0);
    KeptSteps steps;
    db.setRecorder(&steps);
    const int before = model.rowCount();
    // Read with the catalogue already loaded, so the difference from the later peak is what the
    // import adds. The reset comes before the import, or the peak would reach back to the loading.
    const long residentBefore = statusKb("VmRSS:");
    resetPeak();
    const Clock::time_point start = Clock::now();
    {
        QString error;
        std::unique_ptr<CsvTrainReader> file = CsvTrainReader::fromFile(csv, error);
        check(file != nullptr, "cannot read the CSV file");
        CsvImportRun run(db, std::move(file));
        // Steps of 30 ms run back to back until step() returns false. Nothing is done between
        // them, so the time is that of the import without a window's other work.
        while (run.step(std::chrono::milliseconds(30))) { }
        // Printed before the check, which ends the process and would otherwise leave out what was
        // wrong with the file.
        if (!run.file().problems().isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(run.file().problems().report()));
        check(run.file().problems().isEmpty(), "the CSV file has problems");
        run.commit();
    }
    // The block above has ended, so taking down the reader and the run is timed too.
    const double time = seconds(start);
    const long peak = statusKb("VmHWM:");
    // The CSV file was written from this same catalogue, so the import must double the rows: 1000
    // before, 2000 after.
    check(rows.rowCount() == 2 * before, "the table is short");
    // Both sizes are in kilobytes; the parent gets bytes.
    std::printf("%f %ld\n", time, (peak - residentBefore) * 1024L);
    return 0;
}

// The starting values lose to any real run: time is lowered to the fastest, memory raised to the
// highest.
struct Figures
{
    double time = 1e30;
    double memory = 0;
};

Figures fastest(const QString &mode, const QString &catalogue, const QString &csv,
                const QString &work, int repetitions)
{
    Figures best;
    for (int run = 0; run < repetitions; ++run) {
        const QString copy = work + "/copy.db";
        // Every run needs a fresh copy, as the one before has added its rows to the file. It is
        // removed first because QFile::copy() won't replace an existing file.
        QFile::remove(copy);
        check(QFile::copy(catalogue, copy), "cannot copy the catalogue");
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With the program's name these make the six arguments by which main() recognises a child.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--child", mode, copy, csv, catalogue});
        // The limit is one hour for a run.
        check(child.waitForFinished(3600000) && child.exitCode() == 0, "a run failed");
        const QStringList figures
            = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(' ');
        check(figures.size() == 2, "a run printed no figures");
        // The two figures may come from different runs: the shortest time and the largest peak.
        best.time = std::min(best.time, figures[0].toDouble());
        best.memory = std::max(best.memory, figures[1].toDouble());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 6 && args[1] == "--child")
        return childRun(args[2], args[3], args[4], args[5]);
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr, "usage: %s <catalogue> [repetitions]\n", argv[0]);
        return 2;
    }
    const QString catalogue = QFileInfo(args[1]).absoluteFilePath();
    const int repetitions = args.size() == 3 ? args[2].toInt() : 3;
    // Placed beside the catalogue, so the copies are written to the same folder's disk and not to
    // a temporary one that may be faster. The folder is deleted with its contents when main()
    // returns.
    QTemporaryDir folder(QDir(QFileInfo(catalogue).absolutePath()).filePath("importbench-XXXXXX"));
    const QString csv = folder.path() + "/catalogue.csv";
    writeCsv(readRows(catalogue), csv);
    const double size = static_cast<double>(QFileInfo(catalogue).size());
    std::printf("catalogue %.0f MB, CSV file %.0f MB; fastest of %d runs, each in a process of "
                "its own\n",
                size / 1e6, static_cast<double>(QFileInfo(csv).size()) / 1e6, repetitions);
    // Measured once, before the imports, because both of their ratios divide by it: 1.2 s over a
    // floor of 1.0 s gives 1.20.
    const Figures floor = fastest("floor", catalogue, csv, folder.path(), repetitions);
    std::printf("%-36s %8.3f s\n", "one prepared INSERT per row", floor.time);
    for (const char *mode : {"unsorted", "sorted"}) {
        const Figures import = fastest(mode, catalogue, csv, folder.path(), repetitions);
        std::printf(
            "%-36s %8.3f s  ratio %5.2f (goal <= 1.5)  peak above before %6.0f MB, "
            "%5.2f x the file (goal <= 3.0)\n",
            mode == QString("sorted") ? "import, sorted by Reporting Mark" : "import, unsorted",
            import.time, import.time / floor.time, import.memory / 1e6, import.memory / size);
    }
    return 0;
}
