// Times the data store and the main window on catalogues of 100 to 1,000,000 rows and prints
// each figure as a ratio against a floor measured in the same run.
//
//   consistra_bench --catalogues <dir> [Google Benchmark flags]
//       <dir> holds trains-<rows>.db for 100, 1000, 100000 and 1000000 rows
//       (consistra_gencatalogue writes them); working copies are made beside them.
//   consistra_bench --peak-rss <file>     opens the file in the window, prints peak RSS bytes
//   consistra_bench --edits <n> <file>    opens a copy of the file in the window, makes n cell
//                                         edits (for counting syncs with strace)
//   consistra_bench --bare-edits <n> <file>  n one-column UPDATEs of a copy, each committed
//                                         by itself

#include "consistra.h"
#include "dbaccess.h"
#include "traintablemodel.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

QString catalogueDir;

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "consistra_bench: %s\n", qPrintable(message));
    std::exit(1);
}

void check(bool condition, const QString &message)
{
    if (!condition)
        fail(message);
}

QString catalogue(int rows)
{
    return catalogueDir + QString("/trains-%1.db").arg(rows);
}

// A fresh copy for benchmarks that write, so the generated files stay as they are.
QString workingCopy(const QString &source, const QString &tag)
{
    const QFileInfo info(source);
    const QString copy = info.absolutePath() + "/work-" + tag + "-" + info.fileName();
    QFile::remove(copy);
    QFile::remove(copy + "-journal");
    check(QFile::copy(source, copy), "cannot copy " + source);
    return copy;
}

// Lets the window handle what it has posted (layouts, repaints) before the next step.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Opens the file the way the user does: Open Database, then the path typed into the file
// dialog. An error box fails the run.
void openThroughWindow(Consistra &window, const QString &path)
{
    QString error;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        } else {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                error = box->text();
            modal->close();
        }
    });
    answer.start();
    window.findChild<QAction *>("actionOpen_Database")->trigger();
    answer.stop();
    check(error.isEmpty(), "opening " + path + " failed: " + error);
}

struct OpenWindow
{
    explicit OpenWindow(const QString &path) : window(nullptr)
    {
        window.resize(1024, 768);
        window.show();
        for (int i = 0; i < 1000 && !(window.windowHandle() && window.windowHandle()->isExposed());
             ++i)
            settle();
        openThroughWindow(window, path);
        table = window.findChild<QTableView *>("trainTable");
        check(table && table->model(), "the window shows no table model");
        settle();
    }

    TrainTableModel *model() const { return qobject_cast<TrainTableModel *>(table->model()); }

    Consistra window;
    QTableView *table = nullptr;
};

// Google Benchmark calls a benchmark several times while it settles on an iteration count;
// the window with its file stays open between those calls.
QString currentKey;
std::unique_ptr<OpenWindow> current;

OpenWindow &windowFor(const QString &key, const std::function<QString()> &path)
{
    if (!current || currentKey != key) {
        current.reset();
        current = std::make_unique<OpenWindow>(path());
        currentKey = key;
    }
    return *current;
}

// Counts the questions the view asks; everything else is the window's own model.
class CountingModel : public TrainTableModel
{
public:
    using TrainTableModel::TrainTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        ++rowCountCalls;
        return TrainTableModel::rowCount(parent);
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        ++dataCalls;
        return TrainTableModel::data(index, role);
    }
    void reset() { rowCountCalls = dataCalls = 0; }

    mutable long rowCountCalls = 0;
    mutable long dataCalls = 0;
};

// --- open ---------------------------------------------------------------------------------

void openDataStore(benchmark::State &state, int rows)
{
    const std::string path = catalogue(rows).toStdString();
    for (auto _ : state) {
        auto db = std::make_unique<DBAccess>(path.c_str(), false);
        state.PauseTiming();
        check(db->getListSize() == rows, "wrong row count");
        db.reset();
        state.ResumeTiming();
    }
}

void sqliteOk(int result, sqlite3 *db, const char *what)
{
    check(result == SQLITE_OK, QString("%1: %2").arg(what, sqlite3_errmsg(db)));
}

// The floor: SQLite's own step loop, every column copied out as a text.
void openBareLoop(benchmark::State &state, int rows)
{
    const std::string path = catalogue(rows).toStdString();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqliteOk(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
        sqlite3_stmt *query = nullptr;
        sqliteOk(sqlite3_prepare_v2(
                     db, "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes FROM Trains",
                     -1, &query, nullptr),
                 db, "prepare");
        std::deque<std::array<std::string, 6>> loaded;
        int result;
        while ((result = sqlite3_step(query)) == SQLITE_ROW) {
            std::array<std::string, 6> &row = loaded.emplace_back();
            for (int column = 0; column < 6; ++column) {
                const auto *text
                    = reinterpret_cast<const char *>(sqlite3_column_text(query, column));
                if (text)
                    row[static_cast<size_t>(column)].assign(
                        text, static_cast<size_t>(sqlite3_column_bytes(query, column)));
            }
        }
        sqlite3_finalize(query);
        state.PauseTiming();
        check(result == SQLITE_DONE && static_cast<int>(loaded.size()) == rows, "bare load failed");
        loaded.clear();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// --- paint and scroll ---------------------------------------------------------------------

void paintWindow(benchmark::State &state, int rows)
{
    OpenWindow &open = windowFor(QString("view-%1").arg(rows), [rows] { return catalogue(rows); });
    QImage image(open.window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        open.window.render(&image);
}

void pageDown(QTableView *table)
{
    table->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    settle();
}

void scrollOnePage(benchmark::State &state, int rows)
{
    OpenWindow &open = windowFor(QString("view-%1").arg(rows), [rows] { return catalogue(rows); });
    QScrollBar *bar = open.table->verticalScrollBar();
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            open.table->scrollToTop();
            settle();
            state.ResumeTiming();
        }
        pageDown(open.table);
    }
}

void scrollToEnd(benchmark::State &state, int rows)
{
    OpenWindow &open = windowFor(QString("view-%1").arg(rows), [rows] { return catalogue(rows); });
    for (auto _ : state) {
        state.PauseTiming();
        open.table->scrollToTop();
        settle();
        state.ResumeTiming();
        open.table->scrollToBottom();
        settle();
    }
}

// --- writes -------------------------------------------------------------------------------

void editCell(benchmark::State &state, int rows)
{
    OpenWindow &open = windowFor(QString("edit-%1").arg(rows),
                                 [rows] { return workingCopy(catalogue(rows), "edit"); });
    TrainTableModel *model = open.model();
    const QModelIndex cost = model->index(rows / 2, 2);
    int value = 0;
    for (auto _ : state) {
        if (!model->setData(cost, (++value) & 0xffff, Qt::EditRole))
            fail("a cell edit failed");
    }
    check(model->data(cost, Qt::DisplayRole).toInt() == (value & 0xffff), "edit not kept");
}

// The floor: one UPDATE of that one column, committed by itself, and the two totals asked
// fresh from the file.
void editBareUpdate(benchmark::State &state, int rows)
{
    static QString path;
    static int pathRows = -1;
    if (pathRows != rows) {
        path = workingCopy(catalogue(rows), "update");
        pathRows = rows;
    }
    sqlite3 *db = nullptr;
    sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db,
             "open");
    auto run = [db](const char *sql, int bound, int id, int expected) {
        sqlite3_stmt *statement = nullptr;
        sqliteOk(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, "prepare");
        if (bound >= 0) {
            sqliteOk(sqlite3_bind_int(statement, 1, bound), db, "bind");
            sqliteOk(sqlite3_bind_int(statement, 2, id), db, "bind");
        }
        const int result = sqlite3_step(statement);
        const int64_t value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        check(result == expected, QString("%1: %2").arg(sql, sqlite3_errmsg(db)));
        return value;
    };
    int value = 0;
    int64_t total = 0;
    for (auto _ : state) {
        run("UPDATE Trains SET Cost = ? WHERE train_id = ?", (++value) & 0xffff, rows / 2,
            SQLITE_DONE);
        total += run("SELECT COUNT( * ) FROM Trains", -1, 0, SQLITE_ROW);
        total += run("SELECT SUM( Cost ) FROM Trains", -1, 0, SQLITE_ROW);
    }
    benchmark::DoNotOptimize(total);
    sqlite3_close(db);
}

// The floor of the figure above against one UPDATE of one column in its own write
// transaction.
void editBareTransaction(benchmark::State &state, int rows)
{
    const QString path = workingCopy(catalogue(rows), "transaction");
    sqlite3 *db = nullptr;
    sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db,
             "open");
    sqlite3_stmt *update = nullptr;
    int value = 0;
    for (auto _ : state) {
        sqliteOk(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
        sqliteOk(sqlite3_prepare_v2(db, "UPDATE Trains SET Cost = ? WHERE train_id = ?", -1,
                                    &update, nullptr),
                 db, "prepare");
        sqliteOk(sqlite3_bind_int(update, 1, (++value) & 0xffff), db, "bind");
        sqliteOk(sqlite3_bind_int(update, 2, rows / 2), db, "bind");
        const int result = sqlite3_step(update);
        sqlite3_finalize(update);
        check(result == SQLITE_DONE, QString("update: %1").arg(sqlite3_errmsg(db)));
        sqliteOk(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }
    sqlite3_close(db);
}

// --- following another program ------------------------------------------------------------

// One tick of the window's follow timer, run at once: the follow and the totals refresh.
void followTick(OpenWindow &open)
{
    auto *timer = open.window.findChild<QTimer *>("followTimer");
    check(timer, "the window has no follow timer");
    QMetaObject::invokeMethod(timer, "timeout");
}

void execOk(sqlite3 *db, const char *sql)
{
    sqliteOk(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// Another connection adds one row; the window follows it. Against the open of as many rows.
void followInsert(benchmark::State &state, int rows)
{
    OpenWindow &open = windowFor(QString("follow-%1").arg(rows),
                                 [rows] { return workingCopy(catalogue(rows), "follow"); });
    static sqlite3 *other = nullptr;
    static QString otherPath;
    const QString path = catalogueDir + QString("/work-follow-trains-%1.db").arg(rows);
    if (otherPath != path) {
        sqlite3_close(other);
        other = nullptr;
        sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                 other, "open");
        otherPath = path;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const int before = open.model()->rowCount();
        execOk(other, "INSERT INTO Trains (Reporting_Mark) VALUES ('ELSEWHERE')");
        state.ResumeTiming();
        followTick(open);
        state.PauseTiming();
        check(open.model()->rowCount() == before + 1, "the insert was not followed");
        state.ResumeTiming();
    }
}

// A tick with nothing committed elsewhere.
void followNothing(benchmark::State &state, int rows)
{
    OpenWindow &open = windowFor(QString("view-%1").arg(rows), [rows] { return catalogue(rows); });
    for (auto _ : state)
        followTick(open);
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The window left alone with a catalogue open and nothing changing: CPU time of the whole
// process (getrusage) over a stretch of real timer ticks.
struct IdleCost
{
    double cpu = 0;
    double wall = 0;
    int ticks = 0;
};

IdleCost idleCost(int rows, int milliseconds)
{
    current.reset();
    OpenWindow open(catalogue(rows));
    auto *timer = open.window.findChild<QTimer *>("followTimer");
    check(timer, "the window has no follow timer");
    IdleCost cost;
    QObject::connect(timer, &QTimer::timeout, [&cost] { ++cost.ticks; });
    // Past the first paint and whatever the open left queued.
    QEventLoop warmUp;
    QTimer::singleShot(1000, &warmUp, &QEventLoop::quit);
    warmUp.exec();
    cost.ticks = 0;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    const double start = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    loop.exec();
    cost.cpu = cpuSeconds() - start;
    cost.wall = wall.elapsed() / 1000.0;
    return cost;
}

// New Record and Delete Selected change the catalogue: each run gets a fresh copy, and its
// fixed iteration count changes the row count by at most a tenth.
void newRecord(benchmark::State &state, int rows)
{
    current.reset();
    OpenWindow open(workingCopy(catalogue(rows), "new"));
    auto *button = open.window.findChild<QAbstractButton *>("pushButton");
    for (auto _ : state)
        button->click();
    check(open.model()->rowCount() == rows + static_cast<int>(state.iterations()),
          "New Record added no row");
}

// What Delete Selected does once the user answered Yes: the model removes the row of the
// first selected cell (here one in the middle) and the window refreshes its totals.
void deleteSelected(benchmark::State &state, int rows)
{
    current.reset();
    OpenWindow open(workingCopy(catalogue(rows), "delete"));
    TrainTableModel *model = open.model();
    for (auto _ : state)
        model->removeRecord(rows / 2);
    check(model->rowCount() == rows - static_cast<int>(state.iterations()),
          "Delete removed no row");
}

// Qt's own share of a row removal: the same table view over a model that holds nothing
// but its row count.
class BareRowsModel : public QAbstractTableModel
{
public:
    explicit BareRowsModel(int rows) : rows(rows) { }
    int rowCount(const QModelIndex & = QModelIndex()) const override { return rows; }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 5; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }
    void removeOne(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        --rows;
        endRemoveRows();
    }

private:
    int rows;
};

void qtRowRemoval(benchmark::State &state, int rows)
{
    QTableView view;
    BareRowsModel model(rows);
    view.resize(1000, 600);
    view.setModel(&model);
    view.show();
    settle();
    for (auto _ : state)
        model.removeOne(model.rowCount() / 2);
    settle();
}

// --- figures outside Google Benchmark -----------------------------------------------------

long peakRssBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// Peak RSS of a fresh process that opened the file in the window; -1 when it failed.
double peakRssAfterOpening(const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--peak-rss", path});
    if (!child.waitForFinished(240000) || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const double bytes = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? bytes : -1;
}

struct CallCounts
{
    long firstPaintRowCount, firstPaintData, paintRowCount, paintData, pageRowCount, pageData;
};

// The window's table over a model that counts; set up as the window sets up its own.
CallCounts countCalls(int rows)
{
    OpenWindow open(catalogue(rows));
    DBAccess db(catalogue(rows).toUtf8().constData(), false);
    CountingModel counting(&db, nullptr);
    open.table->setModel(&counting);
    open.table->setColumnWidth(0, 120);
    open.table->setColumnWidth(4, 400);
    QImage image(open.window.size(), QImage::Format_ARGB32_Premultiplied);
    CallCounts counts {};
    // The layouts and the first paint after a new model run from the event loop.
    counting.reset();
    settle();
    counts.firstPaintRowCount = counting.rowCountCalls;
    counts.firstPaintData = counting.dataCalls;
    counting.reset();
    open.window.render(&image);
    counts.paintRowCount = counting.rowCountCalls;
    counts.paintData = counting.dataCalls;
    pageDown(open.table);
    counting.reset();
    pageDown(open.table);
    counts.pageRowCount = counting.rowCountCalls;
    counts.pageData = counting.dataCalls;
    open.table->setModel(nullptr);
    return counts;
}

class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    // Keeps the fastest repetition of each benchmark: noise from other work on the machine
    // only ever adds time.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const bool single = run.run_type == Run::RT_Iteration;
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if ((single || fastest) && !run.error_occurred && run.iterations > 0) {
                const double time = run.real_accumulated_time / static_cast<double>(run.iterations);
                const auto found = seconds.find(run.run_name.function_name);
                if (found == seconds.end() || time < found->second)
                    seconds[run.run_name.function_name] = time;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double time(const std::string &name) const
    {
        const auto found = seconds.find(name);
        return found == seconds.end() ? -1 : found->second;
    }

private:
    std::map<std::string, double> seconds;
};

QString formatSeconds(double seconds)
{
    if (seconds < 0)
        return "n/a";
    if (seconds >= 0.1)
        return QString::number(seconds, 'f', 3) + " s";
    if (seconds >= 1e-4)
        return QString::number(seconds * 1e3, 'f', 3) + " ms";
    return QString::number(seconds * 1e6, 'f', 1) + " us";
}

// A goal of 0 marks a row that only explains another one.
void printRow(const QString &figure, const QString &measured, const QString &floor, double ratio,
              double goal)
{
    const QString ratioText = ratio < 0 ? "n/a" : QString::number(ratio, 'f', 2) + "x";
    const QString verdict = ratio < 0 ? "" : ratio <= goal ? "ok" : "OVER GOAL";
    const QString goalText
        = goal > 0 ? QString("<= %1x %2").arg(goal, 0, 'f', 1).arg(verdict) : "(Qt's, no goal)";
    std::printf("| %-56s | %-11s | %-11s | %-6s | %-17s |\n", qPrintable(figure),
                qPrintable(measured), qPrintable(floor), qPrintable(ratioText),
                qPrintable(goalText));
}

void printTimeRow(const CollectingReporter &results, const QString &figure, const std::string &name,
                  const std::string &floorName, double goal)
{
    const double measured = results.time(name);
    const double floor = results.time(floorName);
    printRow(figure, formatSeconds(measured), formatSeconds(floor),
             measured < 0 || floor <= 0 ? -1 : measured / floor, goal);
}

const char *label(int rows)
{
    switch (rows) {
    case 100:
        return "100";
    case 1000:
        return "1k";
    case 100000:
        return "100k";
    default:
        return "1M";
    }
}

void registerBenchmarks()
{
    auto add = [](const std::string &name, void (*function)(benchmark::State &, int), int rows) {
        return benchmark::RegisterBenchmark(
                   (name + "/" + label(rows)).c_str(),
                   [function, rows](benchmark::State &state) { function(state, rows); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", [](const std::vector<double> &times) {
                return *std::min_element(times.begin(), times.end());
            });
    };
    for (int rows : {100000, 1000000}) {
        add("open/DBAccess", openDataStore, rows);
        add("open/bare_step_loop", openBareLoop, rows);
    }
    // Warm-up fills Qt's glyph and style caches, which the first window would pay alone.
    for (int rows : {100, 100000, 1000000}) {
        add("window/paint", paintWindow, rows)->MinWarmUpTime(0.3);
        add("window/page_down", scrollOnePage, rows)->MinWarmUpTime(0.3);
        add("window/scroll_to_end", scrollToEnd, rows)->MinWarmUpTime(0.3);
    }
    add("edit/setData", editCell, 100000)->MinWarmUpTime(0.3);
    add("edit/bare_update_count_sum", editBareUpdate, 100000)->MinWarmUpTime(0.3);
    add("edit/bare_update_transaction", editBareTransaction, 100000)->MinWarmUpTime(0.3);
    add("follow/insert_elsewhere", followInsert, 100000)->Iterations(20);
    add("follow/nothing_changed", followNothing, 100000)->MinWarmUpTime(0.3);
    for (int rows : {1000, 100000}) {
        add("new_record", newRecord, rows)->Iterations(100);
        add("delete_selected", deleteSelected, rows)->Iterations(100);
        // Shrinks by one row per iteration.
        add("qt_row_removal", qtRowRemoval, rows)->Iterations(200);
    }
}

int peakRssMode(const QString &path)
{
    OpenWindow open(path);
    check(open.model()->rowCount() > 0, "nothing loaded");
    std::printf("%ld\n", peakRssBytes());
    return 0;
}

int editsMode(int edits, const QString &path)
{
    OpenWindow open(workingCopy(path, "strace"));
    TrainTableModel *model = open.model();
    const QModelIndex cost = model->index(model->rowCount() / 2, 2);
    for (int i = 0; i < edits; ++i)
        check(model->setData(cost, i & 0xffff, Qt::EditRole), "a cell edit failed");
    return 0;
}

// The floor of the sync count: the same number of one-column UPDATEs, each committed by
// itself.
int bareEditsMode(int edits, const QString &path)
{
    const std::string copy = workingCopy(path, "strace-bare").toStdString();
    sqlite3 *db = nullptr;
    sqliteOk(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    for (int i = 0; i < edits; ++i) {
        sqlite3_stmt *update = nullptr;
        sqliteOk(sqlite3_prepare_v2(db, "UPDATE Trains SET Cost = ? WHERE train_id = 1", -1,
                                    &update, nullptr),
                 db, "prepare");
        const bool bound = sqlite3_bind_int(update, 1, i & 0xffff) == SQLITE_OK;
        const int result = bound ? sqlite3_step(update) : SQLITE_MISUSE;
        sqlite3_finalize(update);
        check(result == SQLITE_DONE, QString("update: %1").arg(sqlite3_errmsg(db)));
    }
    sqlite3_close(db);
    return 0;
}

// The offscreen platform warns about a window feature it lacks on every show.
QtMessageHandler previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith("This plugin does not support"))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(quietHandler);
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();

    if (args.size() == 3 && args[1] == "--peak-rss")
        return peakRssMode(args[2]);
    if (args.size() == 4 && args[1] == "--edits")
        return editsMode(args[2].toInt(), args[3]);
    if (args.size() == 4 && args[1] == "--bare-edits")
        return bareEditsMode(args[2].toInt(), args[3]);
    if (args.size() != 3 || args[1] != "--catalogues") {
        std::fprintf(stderr,
                     "usage: %s --catalogues <dir> [benchmark flags]\n"
                     "       %s --peak-rss <file>\n"
                     "       %s --edits <n> <file>\n"
                     "       %s --bare-edits <n> <file>\n",
                     argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    catalogueDir = QFileInfo(args[2]).absoluteFilePath();
    for (int rows : {100, 1000, 100000, 1000000})
        check(QFile::exists(catalogue(rows)), "missing " + catalogue(rows));

    const double fileSize = static_cast<double>(QFileInfo(catalogue(1000000)).size());
    const double peakRss = peakRssAfterOpening(catalogue(1000000));
    const CallCounts counts = countCalls(100000);

    const IdleCost idle = idleCost(100000, 10000);

    registerBenchmarks();
    CollectingReporter results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    // Widgets must go while the application object still exists.
    current.reset();

    std::printf("\nEach time is the fastest of the benchmark's repetitions, per operation.\n");
    std::printf("\n| %-56s | %-11s | %-11s | %-6s | %-17s |\n", "figure", "measured", "floor",
                "ratio", "goal");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(58, '-').c_str(), std::string(13, '-').c_str(),
                std::string(13, '-').c_str(), std::string(8, '-').c_str(),
                std::string(19, '-').c_str());
    for (int rows : {100000, 1000000})
        printTimeRow(results,
                     QString("open: DBAccess at %1 (floor: bare step loop)").arg(label(rows)),
                     std::string("open/DBAccess/") + label(rows),
                     std::string("open/bare_step_loop/") + label(rows), 1.3);
    for (int rows : {100000, 1000000})
        printTimeRow(results, QString("paint 1024x768 window at %1 (floor: 100)").arg(label(rows)),
                     std::string("window/paint/") + label(rows), "window/paint/100", 2.0);
    for (int rows : {100000, 1000000})
        printTimeRow(results, QString("page down at %1 (floor: 100)").arg(label(rows)),
                     std::string("window/page_down/") + label(rows), "window/page_down/100", 2.0);
    for (int rows : {100000, 1000000})
        printTimeRow(results, QString("scroll to end at %1 (floor: 100)").arg(label(rows)),
                     std::string("window/scroll_to_end/") + label(rows), "window/scroll_to_end/100",
                     2.0);
    printTimeRow(results, "cell edit + totals at 100k (floor: 1 UPDATE+COUNT+SUM)",
                 "edit/setData/100k", "edit/bare_update_count_sum/100k", 1.5);
    printTimeRow(results, "cell edit + totals at 100k (floor: 1 UPDATE transaction)",
                 "edit/setData/100k", "edit/bare_update_transaction/100k", 1.2);
    printTimeRow(results, "follow 1 insert elsewhere + totals at 100k (floor: open)",
                 "follow/insert_elsewhere/100k", "open/DBAccess/100k", 1.2);
    printTimeRow(results, "follow tick, nothing changed, at 100k (floor: open)",
                 "follow/nothing_changed/100k", "open/DBAccess/100k", 0);
    printTimeRow(results, "New Record + totals at 100k (floor: 1k)", "new_record/100k",
                 "new_record/1k", 2.0);
    printTimeRow(results, "Delete Selected + totals at 100k (floor: 1k)", "delete_selected/100k",
                 "delete_selected/1k", 2.0);
    printTimeRow(results, "  of that, Qt's table row removal alone (floor: 1k)",
                 "qt_row_removal/100k", "qt_row_removal/1k", 0);
    printRow("peak RSS after opening 1M (floor: file size)",
             peakRss < 0 ? "n/a" : QString::number(peakRss / 1048576.0, 'f', 1) + " MiB",
             QString::number(fileSize / 1048576.0, 'f', 1) + " MiB",
             peakRss < 0 ? -1 : peakRss / fileSize, 2.2);

    std::printf("\nIdle, 100k rows open, nothing changing (getrusage, whole process):\n"
                "  %.3f s CPU over %.1f s wall and %d follow ticks: %.1f us per tick, %.3f%% of "
                "one core\n",
                idle.cpu, idle.wall, idle.ticks, idle.ticks ? idle.cpu / idle.ticks * 1e6 : 0.0,
                idle.wall > 0 ? idle.cpu / idle.wall * 100 : 0.0);

    std::printf("\nView questions at 100k rows (model calls):\n"
                "  model set, layout and first paint:  rowCount %ld, data %ld\n"
                "  repaint of the window:              rowCount %ld, data %ld\n"
                "  one page down (scroll + repaint):   rowCount %ld, data %ld\n",
                counts.firstPaintRowCount, counts.firstPaintData, counts.paintRowCount,
                counts.paintData, counts.pageRowCount, counts.pageData);
    std::fflush(stdout);
    return 0;
}
