// Times the store's open against the bare load loop, and Enter in a cell until its editor
// closes at 1,000,000 rows while another program commits every 200 ms, against the same
// without it. Each figure is printed as a ratio to its floor from the same run.
//
//   consistra_storebench --catalogues <dir> [Google Benchmark flags]
//       <dir> holds trains-100000.db and trains-1000000.db (consistra_gencatalogue writes
//       them); the Enter figures work on a copy beside them.

#include "consistra.h"
#include "dbaccess.h"
#include "trainrecord.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

QString catalogueDir;
// Every iteration's time of each figure, by name.
std::map<std::string, std::vector<double>> times;

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "consistra_storebench: %s\n", qPrintable(message));
    std::exit(1);
}

QString catalogue(int rows)
{
    return catalogueDir + QString("/trains-%1.db").arg(rows);
}

void note(benchmark::State &state, const char *figure, double seconds)
{
    state.SetIterationTime(seconds);
    times[figure + std::string("/") + std::to_string(state.range(0))].push_back(seconds);
}

std::string text(sqlite3_stmt *query, int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(query, column));
    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(query, column)))
                 : std::string();
}

// The floor: the same SELECT stepped into records, with nothing else around it.
void bareLoad(benchmark::State &state)
{
    const std::string path = catalogue(static_cast<int>(state.range(0))).toStdString();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("cannot open " + QString::fromStdString(path));
        sqlite3_stmt *query = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes FROM "
                           "Trains ORDER BY train_id",
                           -1, &query, nullptr);
        std::vector<std::unique_ptr<TrainRecord>> records;
        while (sqlite3_step(query) == SQLITE_ROW)
            records.push_back(std::make_unique<TrainRecord>(
                sqlite3_column_int(query, 0), text(query, 1),
                static_cast<uint32_t>(sqlite3_column_int64(query, 2)), text(query, 3),
                static_cast<uint16_t>(sqlite3_column_int(query, 4)), text(query, 5)));
        sqlite3_finalize(query);
        note(state, "bare load", clock.nsecsElapsed() / 1e9);
        sqlite3_close_v2(db);
    }
}

void open(benchmark::State &state)
{
    const std::string path = catalogue(static_cast<int>(state.range(0))).toStdString();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto db = std::make_unique<DBAccess>(path.c_str(), false);
        note(state, "open", clock.nsecsElapsed() / 1e9);
    }
}

// A fresh copy of the 1,000,000-row catalogue for a benchmark that writes.
QString freshCopy(const char *tag)
{
    const QString source = catalogue(1000000);
    const QString copy = QFileInfo(source).absolutePath() + "/work-" + tag + ".db";
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        fail("cannot copy " + source);
    return copy;
}

// Every 100th row of 1,000,000 deleted at once through the store, until the list is told.
void deleteRecords(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = freshCopy("delete");
        DBAccess db(QFile::encodeName(copy).constData(), false);
        std::vector<int> rows;
        for (int row = 0; row < db.getListSize(); row += 100)
            rows.push_back(row);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        db.deleteRecords(rows);
        note(state, "delete records", clock.nsecsElapsed() / 1e9);
    }
}

// Its floor: the same DELETE stepped for each of those train_ids in one transaction.
void bareDeletes(benchmark::State &state)
{
    for (auto _ : state) {
        const QString copy = freshCopy("bare-delete");
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        QElapsedTimer clock;
        clock.start();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *remove = nullptr;
        sqlite3_prepare_v2(db, "DELETE FROM Trains WHERE train_id = ?", -1, &remove, nullptr);
        // The catalogue's train_ids are 1 to 1,000,000 in list order.
        for (int id = 1; id <= 1000000; id += 100) {
            sqlite3_reset(remove);
            sqlite3_bind_int(remove, 1, id);
            if (sqlite3_step(remove) != SQLITE_DONE)
                fail(sqlite3_errmsg(db));
        }
        sqlite3_finalize(remove);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        note(state, "bare deletes", clock.nsecsElapsed() / 1e9);
        sqlite3_close_v2(db);
    }
}

// Another program: changes one row's Notes every interval, each in its own transaction.
class Writer
{
public:
    Writer(const QString &path, int intervalMs) : path(QFile::encodeName(path).toStdString())
    {
        thread = std::thread([this, intervalMs] { run(intervalMs); });
    }
    ~Writer()
    {
        stop = true;
        thread.join();
    }

private:
    void run(int intervalMs)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 5000);
        for (int round = 0; !stop; ++round) {
            const std::string sql = "UPDATE Trains SET Notes = 'writer " + std::to_string(round)
                + "' WHERE train_id = " + std::to_string(500000 + round % 1000);
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        }
        sqlite3_close_v2(db);
    }

    std::string path;
    std::atomic<bool> stop {false};
    std::thread thread;
};

// A cell edit as the user makes it: the editor opened, a cost typed, Enter pressed; timed
// until the editor has closed.
void enter(benchmark::State &state)
{
    const bool withWriter = state.range(0) != 0;
    const QString source = catalogue(1000000);
    const QString copy = QFileInfo(source).absolutePath() + "/work-enter.db";
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        fail("cannot copy " + source);
    Consistra window(nullptr);
    window.resize(1024, 768);
    window.show();
    window.openAtStart(QFile::encodeName(copy));
    auto *table = window.findChild<QTableView *>("trainTable");
    while (!table->model())
        QCoreApplication::processEvents();
    std::unique_ptr<Writer> writer;
    if (withWriter)
        writer = std::make_unique<Writer>(copy, 200);
    int cost = 1;
    for (auto _ : state) {
        const QModelIndex cell = table->model()->index(3, 2);
        table->setCurrentIndex(cell);
        table->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor)
            fail("no cell editor came up");
        editor->setText(QString::number(cost++ % 60000));
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
        while (table->indexWidget(cell) || QApplication::focusWidget() == editor)
            QCoreApplication::processEvents();
        note(state, "enter", clock.nsecsElapsed() / 1e9);
        // The user's pause before the next edit, in which the window follows the writer.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    writer.reset();
    QFile::remove(copy);
}

double median(std::vector<double> all)
{
    if (all.empty())
        return 0;
    std::sort(all.begin(), all.end());
    return all[all.size() / 2];
}

void ratio(const char *figure, const std::string &measured, const std::string &floor, double goal)
{
    const double a = median(times[measured]);
    const double b = median(times[floor]);
    std::printf("| %-58s | %9.2f ms | %9.2f ms | %5.2fx | <= %.1fx |\n", figure, a * 1e3, b * 1e3,
                b > 0 ? a / b : 0, goal);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 || args[1] != "--catalogues") {
        std::fprintf(stderr, "usage: %s --catalogues <dir> [benchmark flags]\n", argv[0]);
        return 2;
    }
    catalogueDir = QFileInfo(args[2]).absoluteFilePath();
    for (int rows : {100000, 1000000})
        if (!QFile::exists(catalogue(rows)))
            fail("missing " + catalogue(rows));

    // Turn by turn, so that both sides see the same machine.
    for (int rows : {100000, 1000000}) {
        benchmark::RegisterBenchmark("bare load", bareLoad)
            ->Arg(rows)
            ->Iterations(5)
            ->UseManualTime();
        benchmark::RegisterBenchmark("open", open)->Arg(rows)->Iterations(5)->UseManualTime();
    }
    benchmark::RegisterBenchmark("bare deletes", bareDeletes)
        ->Arg(0)
        ->Iterations(3)
        ->UseManualTime();
    benchmark::RegisterBenchmark("delete records", deleteRecords)
        ->Arg(0)
        ->Iterations(3)
        ->UseManualTime();
    benchmark::RegisterBenchmark("enter", enter)->Arg(0)->Iterations(15)->UseManualTime();
    benchmark::RegisterBenchmark("enter", enter)->Arg(1)->Iterations(15)->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\n| %-58s | %-12s | %-12s | %-6s | %-7s |\n", "figure (median of the runs)",
                "measured", "floor", "ratio", "goal");
    ratio("open at 100,000 rows (floor: bare load)", "open/100000", "bare load/100000", 1.1);
    ratio("open at 1,000,000 rows (floor: bare load)", "open/1000000", "bare load/1000000", 1.1);
    ratio("deleteRecords of every 100th row of 1,000,000 (floor: bare DELETEs)", "delete records/0",
          "bare deletes/0", 2.0);
    ratio("Enter at 1,000,000 rows, writer every 200 ms (floor: no writer)", "enter/1", "enter/0",
          1.5);
    return 0;
}
