// The window under another program that commits one change every 200 ms: a row inserted
// elsewhere, until the window shows it, and the same row deleted, until it is gone, against
// a bare load of as many rows in the same run; the longest single step of the event loop
// meanwhile; and the window's CPU per commit of the writer, sorted by Cost and found.
//   consistra_busywriterbench [rows ...]   (default 100000 1000000 3000000)
//   consistra_busywriterbench --writer <file> <rows> <ms>   the other program

#include "benchsupport.h"
#include "consistra.h"
#include "findsortproxy.h"
#include "traincolumns.h"
#include "trainrecord.h"
#include "traintablemodel.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace bench;

namespace {

const int writerMilliseconds = 200;
const int insertsTimed = 6;

void makeCatalogue(const QString &path, int rows)
{
    sqlite3 *db = nullptr;
    sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
             db, "create");
    execOk(db,
           "CREATE TABLE \"Trains\" (train_id INTEGER PRIMARY KEY NOT NULL, Reporting_Mark "
           "TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT)");
    const std::string fill
        = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        + std::to_string(rows)
        + ") INSERT INTO Trains (Reporting_Mark, Road_Num, Type, Cost, Notes) SELECT "
          "'M' || (i * 7919 % 1000), i, 'Boxcar', i * 2654435761 % 60000, 'note ' || i FROM n";
    execOk(db, fill.c_str());
    closeOk(db);
}

// The other program: a new Cost and mark for a random row, each in a commit of its own.
int writerMode(const char *path, int rows, int milliseconds)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *update = nullptr;
    if (sqlite3_prepare_v2(db,
                           "UPDATE Trains SET Cost = (Cost + 1) % 60000, Reporting_Mark = 'W' || "
                           "?1 WHERE train_id = ?2",
                           -1, &update, nullptr)
        != SQLITE_OK)
        return 1;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> row(1, rows);
    for (int commit = 0;; ++commit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        sqlite3_bind_int(update, 1, commit);
        sqlite3_bind_int(update, 2, row(random));
        const int result = sqlite3_step(update);
        sqlite3_reset(update);
        if (result != SQLITE_DONE)
            std::fprintf(stderr, "writer: %s\n", sqlite3_errmsg(db));
    }
}

// The longest gap between two turns of the event loop, seen by a timer of 1 ms.
class StepWatch : public QObject
{
public:
    StepWatch()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    void start()
    {
        clock.start();
        last = 0;
        longest = 0;
        timer.start();
    }
    // What the bench itself did in the loop's thread (its own commits) is no step of the
    // window's.
    void skip() { last = clock.nsecsElapsed(); }
    double longestSeconds() const { return longest / 1e9; }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

void wait(int milliseconds)
{
    runUntil([] { return false; }, milliseconds);
}

struct Figures
{
    double floor = -1;
    double shownWorst = 0, shownMedian = 0;
    double goneWorst = 0, goneMedian = 0;
    double longestStep = 0;
    double cpuPerCommit = 0;
    double idleLongestStep = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures measure(const QString &program, int rows)
{
    Figures figures;
    const QString path = catalogue(rows);
    makeCatalogue(path, rows);
    figures.floor = bareReadFloor(rows, 3);

    // Opened as from the command line: past a million rows the open shows its progress,
    // which a run answering the file dialog would take for a box.
    Consistra window(nullptr);
    window.resize(1024, 768);
    window.show();
    for (int i = 0; i < 1000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        settle();
    window.openAtStart(QFile::encodeName(path));
    auto *table = window.findChild<QTableView *>("trainTable");
    check(table, "the window has no table");
    check(runUntil([&] { return table->model() && table->model()->rowCount() == rows; }, 600000),
          "the file never opened");
    settle();
    auto *proxy = qobject_cast<FindSortProxy *>(table->model());
    TrainTableModel *model
        = proxy ? qobject_cast<TrainTableModel *>(proxy->sourceModel()) : nullptr;
    check(proxy && model, "the window has no sorting proxy");
    auto *field = window.findChild<QLineEdit *>("findField");
    check(field, "the window has no find field");
    table->sortByColumn(CostColumn, Qt::AscendingOrder);
    // Digits that a good share of the marks and notes hold, and the rows inserted here.
    field->setText("7");
    check(runUntil([&] { return !proxy->isFinding(); }, 600000), "the find never ended");
    settle();

    sqlite3 *other = nullptr;
    sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
             other, "open");
    sqlite3_busy_timeout(other, 5000);

    QProcess writer;
    writer.start(program,
                 {"--writer", path, QString::number(rows), QString::number(writerMilliseconds)});
    check(writer.waitForStarted(), "the writer did not start");
    StepWatch steps;
    wait(1500);

    std::vector<double> shown, gone;
    std::mt19937 random(11);
    steps.start();
    for (int i = 0; i < insertsTimed; ++i) {
        // At any point of the writer's period and of the window's follow.
        wait(std::uniform_int_distribution<int>(0, 600)(random));
        const std::string insert
            = "INSERT INTO Trains (Reporting_Mark, Road_Num, Type, Cost, Notes) VALUES ('BUSY7', "
            + std::to_string(i) + ", 'Boxcar', 5, 'inserted elsewhere')";
        execOk(other, insert.c_str());
        steps.skip();
        const int32_t id = static_cast<int32_t>(sqlite3_last_insert_rowid(other));
        auto lastIs = [&] {
            const int count = model->rowCount();
            return count > 0 && model->record(count - 1)->getId() == id;
        };
        QElapsedTimer clock;
        clock.start();
        check(runUntil(lastIs, 60000), "the inserted row never showed");
        shown.push_back(clock.nsecsElapsed() / 1e9);
        wait(std::uniform_int_distribution<int>(0, 600)(random));
        const std::string remove = "DELETE FROM Trains WHERE train_id = " + std::to_string(id);
        execOk(other, remove.c_str());
        steps.skip();
        clock.start();
        check(runUntil([&] { return !lastIs(); }, 60000), "the deleted row never went");
        gone.push_back(clock.nsecsElapsed() / 1e9);
    }
    figures.longestStep = steps.longestSeconds();
    figures.shownWorst = *std::max_element(shown.begin(), shown.end());
    figures.shownMedian = median(shown);
    figures.goneWorst = *std::max_element(gone.begin(), gone.end());
    figures.goneMedian = median(gone);

    // The writer alone: the window's CPU over a stretch, per commit of the writer.
    steps.start();
    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    wait(10000);
    const double commits = wall.elapsed() / double(writerMilliseconds);
    figures.cpuPerCommit = (cpuSeconds() - cpuStart) / commits;
    figures.idleLongestStep = steps.longestSeconds();

    writer.kill();
    writer.waitForFinished();
    closeOk(other);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--writer")
        return writerMode(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000, 3000000};
    QTemporaryDir dir;
    catalogueDir = dir.path();
    std::printf("load average at the start: %s\n", qPrintable(loadAverage()));
    std::printf("writer: one change every %d ms; sorted by Cost, found \"7\"\n",
                writerMilliseconds);
    for (int rows : sizes) {
        const Figures f = measure(QCoreApplication::applicationFilePath(), rows);
        std::printf("%d rows: bare load %.1f ms\n", rows, f.floor * 1000);
        std::printf("  inserted elsewhere until shown: worst %.0f ms (%.2f x bare load, goal "
                    "<= 4), median %.0f ms\n",
                    f.shownWorst * 1000, f.shownWorst / f.floor, f.shownMedian * 1000);
        std::printf("  deleted elsewhere until gone: worst %.0f ms (%.2f x bare load), median "
                    "%.0f ms\n",
                    f.goneWorst * 1000, f.goneWorst / f.floor, f.goneMedian * 1000);
        std::printf("  longest event-loop step: %.0f ms with the inserts, %.0f ms with the "
                    "writer alone (goal <= 100)\n",
                    f.longestStep * 1000, f.idleLongestStep * 1000);
        std::printf("  window CPU per commit of the writer: %.1f ms (%.0f%% of a core)\n",
                    f.cpuPerCommit * 1000, 100 * f.cpuPerCommit * 1000 / writerMilliseconds);
        std::printf("  load average: %s\n", qPrintable(loadAverage()));
        std::fflush(stdout);
    }
    return 0;
}
