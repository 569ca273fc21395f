// Times Delete Selected of the whole table, its Undo and the Undo of one cell edit in the
// window, each against a floor of plain SQLite measured in the same run, and prints the
// ratios.
//
//   consistra_undobench --catalogues <dir> [--rounds <n>] [Google Benchmark flags]
//       <dir> holds trains-100000.db and trains-1000000.db (consistra_gencatalogue writes
//       them); working copies are made beside them.

#include "benchsupport.h"
#include "openwindow.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bench;

// Passes of deleteOfAll, replaced by --rounds; undoOfEdit has its own fixed count.
int rounds = 2;

// The callers give different tags, so a window and its floor never ask for a copy under the same
// name.
QString undoCopy(int rows, const QString &tag)
{
    return workingCopy(catalogue(rows), "undo-" + tag);
}

int shownRows(const OpenWindow &open)
{
    return open.table->model()->rowCount();
}

// What the user sees: the table drawn as it now is.
void paint(OpenWindow &open)
{
    // repaint() draws before it returns, where update() would only queue the drawing, so the cost
    // of painting falls inside the caller's timed span.
    settle();
    open.table->viewport()->repaint();
}

// The slots connected directly to the action have run by the time trigger() returns, so timing
// this call times the command itself.
void trigger(OpenWindow &open, const char *action)
{
    open.window.findChild<QAction *>(action)->trigger();
}

// Runs the work once on this thread and gives wall-clock seconds: 1,500,000,000 ns comes back as
// 1.5.
double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Owns one SQLite connection for a floor. Whoever calls prepare() must finalize the statement
// before this object goes, because sqlite3_close refuses to close a connection that still has
// statements.
struct Bare
{
    explicit Bare(const QString &path)
    {
        sqliteOk(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    }
    ~Bare() { sqlite3_close(db); }
    // Steps a statement that gives no row, and makes it ready for the next.
    void done(sqlite3_stmt *statement, const char *what)
    {
        check(sqlite3_step(statement) == SQLITE_DONE,
              QString("%1: %2").arg(what, sqlite3_errmsg(db)));
        // A reset keeps the old bindings, so callers bind every parameter again before the next
        // step.
        sqliteOk(sqlite3_reset(statement), db, what);
    }
    void exec(const char *sql) { execOk(db, sql); }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        sqliteOk(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, sql);
        return statement;
    }

    sqlite3 *db = nullptr;
};

// Holds its own copies of the texts, since SQLite's column pointers are only good until the next
// step and the rows are needed again after the table has been emptied.
struct Row
{
    sqlite3_int64 id;
    std::string mark;
    sqlite3_int64 road;
    std::string type;
    sqlite3_int64 cost;
    std::string notes;
};

// The floors of Delete and its Undo: one prepared DELETE stepped for every id in one
// transaction, then one prepared INSERT of every row in one transaction.
std::pair<double, double> rowFloors(const QString &path)
{
    Bare bare(path);
    std::vector<Row> rows;
    sqlite3_stmt *all = bare.prepare(
        "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes FROM Trains ORDER BY "
        "train_id");
    int result;
    // The loop ends on any code other than SQLITE_ROW, so a read error looks like the end of the
    // table here; the check for SQLITE_DONE below tells the two apart.
    while ((result = sqlite3_step(all)) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(all, 0), columnString(all, 1),
                        sqlite3_column_int64(all, 2), columnString(all, 3),
                        sqlite3_column_int64(all, 4), columnString(all, 5)});
    sqlite3_finalize(all);
    check(result == SQLITE_DONE, QString("read: %1").arg(sqlite3_errmsg(bare.db)));

    // Opening the file and reading the rows stay outside the timing. Preparing the statement and
    // the COMMIT are inside it, so the floor includes the cost of making the change permanent.
    const double deleting = seconds([&] {
        bare.exec("BEGIN IMMEDIATE");
        sqlite3_stmt *remove = bare.prepare("DELETE FROM Trains WHERE train_id = ?");
        for (const Row &row : rows) {
            sqlite3_bind_int64(remove, 1, row.id);
            bare.done(remove, "delete");
        }
        sqlite3_finalize(remove);
        bare.exec("COMMIT");
    });
    // Relies on the delete above having been committed: the same rows go back under their old
    // train_ids into the emptied table.
    const double inserting = seconds([&] {
        bare.exec("BEGIN IMMEDIATE");
        sqlite3_stmt *insert
            = bare.prepare("INSERT INTO Trains ( train_id, Reporting_Mark, Road_Num, Type, Cost, "
                           "Notes ) VALUES ( ?, ?, ?, ?, ?, ? )");
        for (const Row &row : rows) {
            sqlite3_bind_int64(insert, 1, row.id);
            // SQLITE_STATIC makes SQLite use the string's bytes in place. That holds because the
            // row stays untouched in the vector until done() has stepped the statement. An empty
            // string still has a non-null data(), so it is stored as empty text and not as NULL.
            sqlite3_bind_text(insert, 2, row.mark.data(), static_cast<int>(row.mark.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(insert, 3, row.road);
            sqlite3_bind_text(insert, 4, row.type.data(), static_cast<int>(row.type.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(insert, 5, row.cost);
            sqlite3_bind_text(insert, 6, row.notes.data(), static_cast<int>(row.notes.size()),
                              SQLITE_STATIC);
            bare.done(insert, "insert");
        }
        sqlite3_finalize(insert);
        bare.exec("COMMIT");
    });
    return {deleting, inserting};
}

// Ctrl+A and Delete Selected in the window until the table is painted empty, then Undo
// until it shows every row again.
std::pair<double, double> windowDeleteAndUndo(const QString &path, int rows)
{
    OpenWindow open(path);
    // Window and floor must handle the same number of rows, or their ratio would mean nothing.
    check(shownRows(open) == rows, "the table shows another number of rows");
    open.table->setFocus();
    open.table->selectAll();
    // Lets the work that selecting causes finish before the clock starts.
    settle();
    double deleting = 0;
    // click() returns only after the confirmation question has been answered, so the click has to
    // run inside answering(), and the time the question is up counts as part of the delete.
    answering(QString(), [&] {
        deleting = seconds([&] {
            open.window.findChild<QAbstractButton *>("deleteButton")->click();
            paint(open);
        });
    });
    check(shownRows(open) == 0, "Delete Selected left rows");
    // Undoes the delete just made, so it has to use the same open window.
    const double undoing = seconds([&] {
        trigger(open, "actionUndo");
        paint(open);
    });
    check(shownRows(open) == rows, "Undo did not bring every row back");
    return {deleting, undoing};
}

// The smallest time of each figure in seconds, filled through keep() by both benchmarks and read
// by printRow once they have run.
std::map<std::string, double> fastest;

// Other activity on the machine can only add time, so the minimum is kept: 5.0, 4.2 and 4.8 leave
// 4.2. A figure and its floor may therefore come from different rounds.
void keep(const std::string &name, double time)
{
    auto found = fastest.find(name);
    if (found == fastest.end() || time < found->second)
        fastest[name] = time;
}

void deleteOfAll(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Window and floor take turns, on copies of the same file.
        const auto floors = rowFloors(undoCopy(rows, "floor"));
        const auto window = windowDeleteAndUndo(undoCopy(rows, "window"), rows);
        keep("delete floor", floors.first);
        keep("undo floor", floors.second);
        keep("delete", window.first);
        keep("undo", window.second);
        // The benchmark's own report shows the window's delete plus undo; the floors appear only
        // in the table printed at the end.
        state.SetIterationTime(window.first + window.second);
    }
}

// One cell edit's Undo in the window, and one one-column UPDATE in its own transaction.
void undoOfEdit(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    // Window and bare connection stay open through all iterations, each on its own copy, so the
    // floor's updates are not changes the window has to follow.
    OpenWindow open(undoCopy(rows, "edit"));
    Bare bare(undoCopy(rows, "editfloor"));
    QAbstractItemModel *model = open.table->model();
    const QModelIndex notes = model->index(rows / 2, 4);
    sqlite3_stmt *middle
        = bare.prepare("SELECT train_id FROM Trains ORDER BY train_id LIMIT 1 OFFSET ?");
    // OFFSET skips rows / 2 rows, which matches the zero-based model row above: with 100,000 rows
    // both mean the 50,001st in train_id order.
    sqlite3_bind_int(middle, 1, rows / 2);
    check(sqlite3_step(middle) == SQLITE_ROW, "no middle row");
    const sqlite3_int64 id = sqlite3_column_int64(middle, 0);
    sqlite3_finalize(middle);
    sqlite3_stmt *update = bare.prepare("UPDATE Trains SET Notes = ? WHERE train_id = ?");
    int turn = 0;
    for (auto _ : state) {
        // A new text each turn makes every edit a real change and lets the check after the Undo
        // recognise it.
        const QString value = QString("undone %1").arg(++turn);
        check(model->setData(notes, value, Qt::EditRole), "the edit failed");
        // Only the Undo is timed; the edit before it and any later repaint are not.
        const double undoing = seconds([&] { trigger(open, "actionUndo"); });
        check(model->data(notes).toString() != value, "Undo left the edit");
        // Declared outside the timed work because the binding points into it until the statement
        // has been stepped.
        const std::string bareValue = value.toStdString();
        const double floor = seconds([&] {
            bare.exec("BEGIN IMMEDIATE");
            sqlite3_bind_text(update, 1, bareValue.data(), static_cast<int>(bareValue.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(update, 2, id);
            bare.done(update, "update");
            bare.exec("COMMIT");
        });
        keep("edit undo", undoing);
        keep("edit floor", floor);
        state.SetIterationTime(undoing);
    }
    // Has to come before bare is destroyed, which closes the connection.
    sqlite3_finalize(update);
}

void printRow(const char *figure, const std::string &name, const std::string &floor)
{
    // -1 marks a figure that was never measured, for instance because a benchmark filter left it
    // out; count() is asked first because operator[] would insert a zero.
    const double measured = fastest.count(name) ? fastest[name] : -1;
    const double base = fastest.count(floor) ? fastest[floor] : -1;
    // 300 ms over a floor of 250 ms gives 1.20x and "ok"; 400 ms gives 1.60x and "OVER GOAL".
    // Without both times the ratio is -1, which also prints "OVER GOAL".
    const double ratio = measured > 0 && base > 0 ? measured / base : -1;
    std::printf("| %-58s | %9.1f ms | %9.1f ms | %5.2fx | <= 1.5x %-9s |\n", figure, measured * 1e3,
                base * 1e3, ratio, ratio > 0 && ratio <= 1.5 ? "ok" : "OVER GOAL");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own file dialog, which the run answers.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    // Collects the program name and whatever is not an option of this program, for Google
    // Benchmark to parse. An option given last without its value ends up here too.
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--catalogues" && i + 1 < argc)
            catalogueDir = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    check(!catalogueDir.isEmpty(), "usage: consistra_undobench --catalogues <dir>");
    // Registered after the arguments are read, since the iteration count is fixed at this point.
    benchmark::RegisterBenchmark("undo/delete_all_and_undo/1000000", deleteOfAll)
        ->Arg(1000000)
        ->Iterations(rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("undo/undo_of_cell_edit/100000", undoOfEdit)
        ->Arg(100000)
        ->Iterations(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // Initialize takes the count by pointer and lowers it as it removes the flags it knows, so it
    // needs a variable of its own.
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\n| %-58s | %12s | %12s | %6s | %-17s |\n", "figure (fastest of the rounds)",
                "measured", "floor", "ratio", "goal");
    // The names must match those passed to keep(), or the row prints as not measured. A ratio over
    // the goal is only reported and leaves the exit status at 0.
    printRow("select all and Delete at 1M, until painted empty", "delete", "delete floor");
    printRow("Undo of that Delete, until every row is shown", "undo", "undo floor");
    printRow("Undo of one cell edit at 100k", "edit undo", "edit floor");
    return 0;
}
