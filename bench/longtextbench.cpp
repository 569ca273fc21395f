// Times what a long note costs the window: the cell editor opened and closed on it, and the
// current cell moved onto its row and off again, each as a ratio to the same on a short note
// in the same run.
//
//   consistra_longtextbench [Google Benchmark flags]

#include "consistra.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// The rows of the catalogue: the short note is the floor of each figure.
enum NoteRow { ShortNote, LinesOf10MB, OneLineOf1MB };

std::string noteOf(NoteRow row)
{
    std::string note;
    switch (row) {
    case ShortNote:
        return "a short note";
    case LinesOf10MB:
        // The size is in bytes, and the ü takes two of them. Each line starts with the offset at
        // which it begins, so no two lines are equal. The last line may carry the note a little
        // past the limit.
        while (note.size() < 10'000'000)
            note += std::to_string(note.size())
                + " G\xc3\xbcterwagen, lorem ipsum dolor sit "
                  "amet, consectetur adipiscing elit.\n";
        return note;
    case OneLineOf1MB:
        while (note.size() < 1'000'000)
            note += "G\xc3\xbcterwagen, lorem ipsum dolor sit amet. ";
        return note;
    }
    return note;
}

void execOk(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
}

// Writes the three notes to a new file in the folder and returns its path. Any failure ends the
// process through qFatal.
QString writeCatalogue(const QTemporaryDir &folder)
{
    const QString path = folder.filePath("notes.db");
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        qFatal("cannot create %s", qPrintable(path));
    execOk(db,
           "CREATE TABLE Trains (train_id INTEGER PRIMARY KEY, Reporting_Mark TEXT, "
           "Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT)");
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO Trains VALUES (NULL, 'ATSF', 1, 'Boxcar', 5, ?)", -1,
                           &insert, nullptr)
        != SQLITE_OK)
        qFatal("prepare: %s", sqlite3_errmsg(db));
    // The insertion order has to match NoteRow: the benchmarks use the enumerator both as their
    // argument and as the row in the table.
    for (NoteRow row : {ShortNote, LinesOf10MB, OneLineOf1MB}) {
        const std::string note = noteOf(row);
        sqlite3_bind_text(insert, 1, note.data(), static_cast<int>(note.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE || sqlite3_reset(insert) != SQLITE_OK)
            qFatal("insert: %s", sqlite3_errmsg(db));
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return path;
}

// Members are destroyed in reverse order, so the window goes before the folder that deletes the
// catalogue file. The table belongs to the window and is only looked up here.
struct OpenWindow
{
    QTemporaryDir folder;
    Consistra window {nullptr};
    QTableView *table = nullptr;
};
// Set and reset by main while the QApplication exists, since no widget may be created without one.
std::unique_ptr<OpenWindow> current;

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The closed editor goes, as it would once the event loop is back at its top.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Times a full cycle of opening, painting and closing the editor, its deletion included. The cell
// is made current before the loop, so that the move onto it is not counted.
void openEditor(benchmark::State &state)
{
    const QModelIndex cell = current->table->model()->index(int(state.range(0)), 4);
    current->table->setCurrentIndex(cell);
    settle();
    for (auto _ : state) {
        current->table->edit(cell);
        QWidget *editor = current->table->indexWidget(cell);
        if (!editor) {
            state.SkipWithError("no editor opened");
            return;
        }
        // Paints at once, so the cost of drawing the long text falls within this iteration.
        editor->repaint();
        settle();
        // Escape cancels the edit, so nothing is written back and each iteration starts from the
        // same note.
        QTest::keyClick(editor, Qt::Key_Escape);
        settle();
        // An editor still open here would let the next iteration time something other than an
        // opening.
        if (current->table->indexWidget(cell)) {
            state.SkipWithError("the editor stayed open");
            return;
        }
    }
}

void moveOntoRow(benchmark::State &state)
{
    QAbstractItemModel *model = current->table->model();
    const QModelIndex elsewhere = model->index(int(state.range(0)) == 0 ? 1 : 0, 0);
    const QModelIndex onRow = model->index(int(state.range(0)), 0);
    // Away from every long note: row 0 is short, and so is the Reporting Mark.
    for (auto _ : state) {
        current->table->setCurrentIndex(onRow);
        // An ordinary update would only be queued, and this loop does not run the event loop
        // itself, so each move is painted directly.
        current->table->viewport()->repaint();
        current->table->setCurrentIndex(elsewhere);
        current->table->viewport()->repaint();
    }
}

// Keeps the lowest time per iteration for each benchmark and argument, under keys such as
// "editor_open_close/1", and still prints the usual console output. main reads the times for its
// table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The fastest repetition: other work on the machine only ever adds time.
        for (const Run &run : runs) {
            // Repetitions also produce aggregate runs such as the mean and median. Only real
            // measurements count, and failed ones are left out.
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            // The accumulated time covers all iterations of the run, in seconds: 0.6 s over 300
            // iterations gives 0.002 s.
            const double time = run.real_accumulated_time / static_cast<double>(run.iterations);
            const auto found = seconds.find(name);
            if (found == seconds.end() || time < found->second)
                seconds[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the QApplication is made, which is when the platform is chosen. A value
    // from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    current = std::make_unique<OpenWindow>();
    const QString path = writeCatalogue(current->folder);
    current->window.show();
    current->window.openAtStart(QFile::encodeName(path));
    current->table = current->window.findChild<QTableView *>("trainTable");
    // The wait runs the event loop until the table has a model, for 60 seconds at most.
    if (!QTest::qWaitFor([] { return current->table->model() != nullptr; }, 60000))
        qFatal("the catalogue did not open");
    current->table->setColumnWidth(4, 400);

    // These names are repeated in the printing loop below and form the keys of the results, so
    // both places must change together.
    for (const auto &[name, function] :
         {std::pair<const char *, void (*)(benchmark::State &)> {"editor_open_close", openEditor},
          {"current_cell_onto_row_and_off", moveOntoRow}})
        benchmark::RegisterBenchmark(name, function)
            ->Arg(ShortNote)
            ->Arg(LinesOf10MB)
            ->Arg(OneLineOf1MB)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5)
            ->Repetitions(5);
    RatioReporter results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    // The window must be gone before app is destroyed at the end of main.
    current.reset();

    std::printf("\n%-34s %-22s %10s %10s %8s\n", "figure", "note", "ms", "floor ms", "ratio");
    for (const char *figure : {"editor_open_close", "current_cell_onto_row_and_off"}) {
        const std::string base = std::string(figure) + "/";
        // Key "0" is ShortNote. A benchmark that was filtered out or failed has no entry, so
        // operator[] yields 0; the test on floor then prints a ratio of 0.0 instead of dividing by
        // zero.
        const double floor = results.seconds[base + "0"];
        const char *notes[] = {"short (floor)", "10 MB in lines", "1 MB on one line"};
        for (int row : {ShortNote, LinesOf10MB, OneLineOf1MB}) {
            const double time = results.seconds[base + std::to_string(row)];
            std::printf("%-34s %-22s %10.2f %10.2f %8.1f\n", figure, notes[row], time * 1000,
                        floor * 1000, floor > 0 ? time / floor : 0.0);
        }
    }
    return 0;
}
