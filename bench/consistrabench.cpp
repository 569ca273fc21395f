// Times the data store and the main window on catalogues of 100 to 1,000,000 rows and prints
// each figure as a ratio against a floor measured in the same run.
//
//   consistra_bench --catalogues <dir> [--figures <groups>] [Google Benchmark flags]
//       <dir> holds trains-<rows>.db for 100, 1000, 100000 and 1000000 rows
//       (consistra_gencatalogue writes them); working copies are made beside them.
//       <groups>: a comma-separated list of figure groups (see figureGroups below), "new" for
//       the figures of sharing and of the open floor, or "all" (the default).
//   consistra_bench --peak-rss <file>     opens the file in the window, prints peak RSS bytes
//   consistra_bench --edits <n> <file>    opens a copy of the file in the window, makes n cell
//                                         edits (for counting syncs with strace)
//   consistra_bench --bare-edits <n> <file>  n one-column UPDATEs of a copy, each committed
//                                         by itself
//   consistra_bench --statements <file>   opens a copy in the window and prints the SQL
//                                         statements of a Cost edit and of two follows
//   consistra_bench --writer <file> <rows> <ms>  another program: changes one row every <ms>
//                                         in its own transaction until its stdin closes, then
//                                         prints how long its commits took

#include "consistra.h"
#include "dbaccess.h"
#include "traintablemodel.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QAbstractProxyModel>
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

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

    // Under the table's sorting and finding proxy.
    TrainTableModel *model() const
    {
        auto *proxy = qobject_cast<QAbstractProxyModel *>(table->model());
        return qobject_cast<TrainTableModel *>(proxy ? proxy->sourceModel() : table->model());
    }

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

// Runs each operation once per round, by turns, after a round of warm-up, and gives the
// fastest time of each. The machine is shared: taking turns lets a busy spell weigh on an
// operation and its floor alike. Each operation gives its own time, its setup left out.
std::vector<double> fastestByTurns(int rounds,
                                   const std::vector<std::function<double()>> &operations)
{
    std::vector<double> fastest(operations.size(), -1);
    for (int round = -1; round < rounds; ++round) {
        for (size_t i = 0; i < operations.size(); ++i) {
            const double seconds = operations[i]();
            if (round >= 0 && (fastest[i] < 0 || seconds < fastest[i]))
                fastest[i] = seconds;
        }
    }
    return fastest;
}

void sqliteOk(int result, sqlite3 *db, const char *what)
{
    check(result == SQLITE_OK, QString("%1: %2").arg(what, sqlite3_errmsg(db)));
}

void closeOk(sqlite3 *db)
{
    check(sqlite3_close(db) == SQLITE_OK, "a connection did not close");
}

// A row as the plainest program would hold it.
struct PlainRow
{
    int id;
    std::string mark;
    uint32_t road;
    std::string type;
    uint16_t cost;
    std::string notes;
};

std::string columnString(sqlite3_stmt *query, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(query, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(query, column)))
                : std::string();
}

// The floor of the open and of the follows: prepare the SELECT, step it and copy each row's
// numbers and texts into a vector of plain structs. The connection is opened inside, as
// DBAccess opens its own; closing it and freeing the rows are left outside the timing.
sqlite3 *bareRead(const char *path, std::vector<PlainRow> &rows)
{
    sqlite3 *db = nullptr;
    sqliteOk(sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    sqlite3_stmt *query = nullptr;
    sqliteOk(sqlite3_prepare_v2(
                 db, "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes FROM Trains", -1,
                 &query, nullptr),
             db, "prepare");
    int result;
    while ((result = sqlite3_step(query)) == SQLITE_ROW)
        // A braced list runs its parts in order: each text is read before the next column.
        rows.push_back(
            PlainRow {sqlite3_column_int(query, 0), columnString(query, 1),
                      static_cast<uint32_t>(sqlite3_column_int64(query, 2)), columnString(query, 3),
                      static_cast<uint16_t>(sqlite3_column_int(query, 4)), columnString(query, 5)});
    sqlite3_finalize(query);
    check(result == SQLITE_DONE, QString("bare read: %1").arg(sqlite3_errmsg(db)));
    return db;
}

double timedBareRead(int rows)
{
    const std::string path = catalogue(rows).toStdString();
    std::vector<PlainRow> loaded;
    QElapsedTimer clock;
    clock.start();
    sqlite3 *db = bareRead(path.c_str(), loaded);
    const double seconds = clock.nsecsElapsed() / 1e9;
    check(static_cast<int>(loaded.size()) == rows, "bare read: wrong row count");
    closeOk(db);
    return seconds;
}

// The floor read a few times in a row: the fastest of them.
double bareReadFloor(int rows, int times)
{
    double fastest = -1;
    for (int i = 0; i < times; ++i) {
        const double seconds = timedBareRead(rows);
        if (fastest < 0 || seconds < fastest)
            fastest = seconds;
    }
    return fastest;
}

// Opening the data store, up to the loaded list; closing it is left out, as the floor's.
double timedOpen(int rows)
{
    const std::string path = catalogue(rows).toStdString();
    QElapsedTimer clock;
    clock.start();
    auto db = std::make_unique<DBAccess>(path.c_str(), false);
    const double seconds = clock.nsecsElapsed() / 1e9;
    check(db->getListSize() == rows, "wrong row count");
    return seconds;
}

struct OpenFigures
{
    double open = -1;
    double floor = -1;
    int rounds = 0;
};

OpenFigures openFigures(int rows, int rounds)
{
    const std::vector<double> fastest = fastestByTurns(
        rounds, {[rows] { return timedOpen(rows); }, [rows] { return timedBareRead(rows); }});
    return {fastest[0], fastest[1], rounds};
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

void execOk(sqlite3 *db, const char *sql)
{
    sqliteOk(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// The column of the window's table whose header reads title.
int columnTitled(QAbstractItemModel *model, const QString &title)
{
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() == title)
            return column;
    fail("the table has no column " + title);
}

// The next Cost for the edited row. SQLite leaves a page alone when a row is written back
// unchanged, and such a commit writes and syncs nothing: every write here stores a value the
// row does not hold yet.
int nextCost()
{
    static int value = 0;
    return ++value & 0xffff;
}

// Seconds per call of op, over a batch of n calls.
double perCall(int n, const std::function<void()> &op)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < n; ++i)
        op();
    return clock.nsecsElapsed() / 1e9 / n;
}

struct EditFigures
{
    double edit = -1;
    double transaction = -1;
    double updateCountSum = -1;
    int rounds = 0;
};

// A cell edit against its floors, in rounds that take turns on one file, so that the time a
// sync takes on a shared disk weighs on all three alike; each figure is its fastest round.
// The edit is one TrainTableModel::setData of a Cost as the view commits it, the window's
// db_updated refreshing the totals (getRecordCount and getTotalCost) from its dataChanged.
// The floors, on a connection of their own: one UPDATE of that column in BEGIN IMMEDIATE ...
// COMMIT; and one UPDATE committed by itself with COUNT and SUM asked fresh from the file.
EditFigures editFigures(int rows, int rounds)
{
    current.reset();
    const QString path = workingCopy(catalogue(rows), "edit");
    OpenWindow open(path);
    TrainTableModel *model = open.model();
    const int row = rows / 2;
    const QModelIndex cost = model->index(row, columnTitled(model, "Cost"));
    // The generated rows have the ids 1, 2, 3 ... in table order.
    const int id = row + 1;
    sqlite3 *bare = nullptr;
    sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &bare, SQLITE_OPEN_READWRITE, nullptr),
             bare, "open");
    auto run = [bare, id](const char *sql, bool withValues, int expected) {
        sqlite3_stmt *statement = nullptr;
        sqliteOk(sqlite3_prepare_v2(bare, sql, -1, &statement, nullptr), bare, "prepare");
        if (withValues) {
            sqliteOk(sqlite3_bind_int(statement, 1, nextCost()), bare, "bind");
            sqliteOk(sqlite3_bind_int(statement, 2, id), bare, "bind");
        }
        const int result = sqlite3_step(statement);
        const int64_t value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        check(result == expected, QString("%1: %2").arg(sql, sqlite3_errmsg(bare)));
        return value;
    };
    auto edit
        = [&] { check(model->setData(cost, nextCost(), Qt::EditRole), "a cell edit failed"); };
    auto transaction = [&] {
        execOk(bare, "BEGIN IMMEDIATE");
        run("UPDATE Trains SET Cost = ? WHERE train_id = ?", true, SQLITE_DONE);
        execOk(bare, "COMMIT");
    };
    int64_t total = 0;
    auto updateCountSum = [&] {
        run("UPDATE Trains SET Cost = ? WHERE train_id = ?", true, SQLITE_DONE);
        total += run("SELECT COUNT( * ) FROM Trains", false, SQLITE_ROW);
        total += run("SELECT SUM( Cost ) FROM Trains", false, SQLITE_ROW);
    };
    auto storedCost = [&] {
        sqlite3_stmt *query = nullptr;
        sqliteOk(sqlite3_prepare_v2(bare, "SELECT Cost FROM Trains WHERE train_id = ?", -1, &query,
                                    nullptr),
                 bare, "prepare");
        const bool read
            = sqlite3_bind_int(query, 1, id) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW;
        const int stored = read ? sqlite3_column_int(query, 0) : -1;
        check(sqlite3_finalize(query) == SQLITE_OK && read, "cannot read the edited row");
        return stored;
    };
    // The window reads what the floors committed before its edits, outside the timing:
    // each edit then runs with nothing else committed.
    auto edits = [&] {
        model->follow();
        settle();
        const double seconds = perCall(20, edit);
        check(storedCost() == model->data(cost, Qt::DisplayRole).toInt(),
              "the edits did not reach the file");
        settle();
        return seconds;
    };
    const std::vector<double> fastest
        = fastestByTurns(rounds,
                         {edits, [&] { return perCall(20, transaction); },
                          [&] { return perCall(5, updateCountSum); }});
    EditFigures figures;
    figures.edit = fastest[0];
    figures.transaction = fastest[1];
    figures.updateCountSum = fastest[2];
    figures.rounds = rounds;
    benchmark::DoNotOptimize(total);
    closeOk(bare);
    return figures;
}

// --- following another program ------------------------------------------------------------

// One tick of the window's follow timer, run at once. It may only start a follow that goes
// on from the event loop.
void followTick(OpenWindow &open)
{
    auto *timer = open.window.findChild<QTimer *>("followTimer");
    check(timer, "the window has no follow timer");
    QMetaObject::invokeMethod(timer, "timeout");
}

// Runs the event loop until done() holds, looking after every event and every millisecond;
// false when it did not within the time given.
bool runUntil(const std::function<bool()> &done, int milliseconds)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    look.start();
    loop.exec();
    return done();
}

struct FollowFigures
{
    double insert = -1;
    double insertTick = -1;
    double nothing = -1;
    double floor = -1;
    int rounds = 0;
};

// Another connection adds one row; the window's model follows it in one call of follow(),
// the window refreshing its totals from what the model announces. The same insert through a
// tick of the window's follow timer, timed until the table has the row, with whatever the
// event loop runs meanwhile. A tick with nothing committed elsewhere. And the bare read of
// as many rows, by turns with them.
FollowFigures followFigures(int rows, int rounds)
{
    current.reset();
    const QString path = workingCopy(catalogue(rows), "follow");
    OpenWindow open(path);
    TrainTableModel *model = open.model();
    sqlite3 *other = nullptr;
    sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
             other, "open");
    auto insert = [&](const std::function<void()> &follow) {
        const int before = model->rowCount();
        execOk(other, "INSERT INTO Trains (Reporting_Mark) VALUES ('ELSEWHERE')");
        QElapsedTimer clock;
        clock.start();
        follow();
        const double seconds = clock.nsecsElapsed() / 1e9;
        check(model->rowCount() == before + 1, "the insert was not followed");
        settle();
        return seconds;
    };
    auto byCall = [&] { return insert([&] { model->follow(); }); };
    auto byTick = [&] {
        return insert([&] {
            const int wanted = model->rowCount() + 1;
            followTick(open);
            runUntil([&] { return model->rowCount() == wanted; }, 60000);
        });
    };
    auto nothing = [&] { return perCall(100, [&] { followTick(open); }); };
    const std::vector<double> fastest
        = fastestByTurns(rounds, {byCall, byTick, nothing, [rows] { return timedBareRead(rows); }});
    closeOk(other);
    return {fastest[0], fastest[1], fastest[2], fastest[3], rounds};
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

// --- sharing the file under load ---------------------------------------------------------

QString loadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return "n/a";
    const QStringList fields = QString::fromLatin1(file.readAll()).split(' ');
    return fields.size() >= 3 ? fields.mid(0, 3).join(' ') : "n/a";
}

// What the other program's commits took, as it reports them.
struct WriterReport
{
    int commits = 0;
    int failed = 0;
    int planned = 0;
    double longest = -1;
};

// Another program (this one in --writer mode) changing one row of the file every period
// until it is stopped.
class Writer
{
public:
    Writer(const QString &path, int rows, int period)
    {
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--writer", path, QString::number(rows), QString::number(period)});
        check(child.waitForStarted(10000), "the writer did not start");
        // Its first line says that its connection is open and the first commit comes now.
        while (!child.canReadLine())
            check(child.waitForReadyRead(10000), "the writer never said it was ready");
        check(child.readLine().trimmed() == "ready", "the writer is not ready");
    }

    WriterReport stop()
    {
        child.closeWriteChannel();
        check(child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit
                  && child.exitCode() == 0,
              "the writer failed");
        const QStringList fields = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
        check(fields.size() == 4, "the writer's report is not understood");
        WriterReport report;
        report.commits = fields[0].toInt();
        report.failed = fields[1].toInt();
        report.planned = fields[2].toInt();
        report.longest = fields[3].toDouble();
        return report;
    }

private:
    QProcess child;
};

// One stretch of the window with a catalogue open while the writer commits.
struct LoadedRun
{
    double longestStall = -1;
    double cpu = 0;
    double wall = 0;
    WriterReport writer;
};

// With probe, a 1 ms timer on the GUI thread notes the longest gap between two of its runs:
// the longest time the window did not answer. Without, the CPU time is the window's alone.
LoadedRun underWriter(const QString &path, int rows, int milliseconds, bool probe)
{
    Writer writer(path, rows, 200);
    LoadedRun run;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probeTimer;
    probeTimer.setTimerType(Qt::PreciseTimer);
    probeTimer.setInterval(1);
    QObject::connect(&probeTimer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    const double cpuStart = cpuSeconds();
    clock.start();
    if (probe)
        probeTimer.start();
    loop.exec();
    const qint64 end = clock.nsecsElapsed();
    run.cpu = cpuSeconds() - cpuStart;
    probeTimer.stop();
    run.wall = end / 1e9;
    if (probe)
        run.longestStall = std::max(longest, end - last) / 1e9;
    run.writer = writer.stop();
    return run;
}

// The figures of the window at 1,000,000 rows while another program commits one changed row
// every 200 ms. Each figure is the best of its repetitions.
struct SharingFigures
{
    // The bare read of 100,000 rows, taken before each stretch.
    double floor = -1;
    double longestStall = -1;
    double longestCommit = -1;
    double cpuShare = -1;
    int repetitions = 0;
    QStringList runs;
    QString load;
};

SharingFigures sharingFigures(int rows, int milliseconds, int repetitions)
{
    current.reset();
    const QString path = workingCopy(catalogue(rows), "sharing");
    OpenWindow open(path);
    SharingFigures figures;
    figures.load = loadAverage();
    auto catchUp = [] {
        // The window follows the writer's last commits before the next stretch starts.
        QEventLoop loop;
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
    };
    catchUp();
    auto describe = [](const char *kind, const LoadedRun &run) {
        return QString("  %1: stall %2, longest commit %3 s, %4 of %5 planned commits (%6 "
                       "failed), CPU %7 s over %8 s")
            .arg(kind)
            .arg(run.longestStall < 0 ? QString("-")
                                      : QString::number(run.longestStall, 'f', 3) + " s")
            .arg(run.writer.longest, 0, 'f', 3)
            .arg(run.writer.commits)
            .arg(run.writer.planned)
            .arg(run.writer.failed)
            .arg(run.cpu, 0, 'f', 2)
            .arg(run.wall, 0, 'f', 2);
    };
    auto best = [](double &kept, double value) {
        if (value >= 0 && (kept < 0 || value < kept))
            kept = value;
    };
    for (int i = 0; i < repetitions; ++i) {
        best(figures.floor, bareReadFloor(100000, 2));
        const LoadedRun run = underWriter(path, rows, milliseconds, true);
        best(figures.longestStall, run.longestStall);
        // A failed commit counts with the time it took; the notes list the failures.
        best(figures.longestCommit, run.writer.longest);
        figures.runs << describe("with the 1 ms probe", run);
        catchUp();
    }
    for (int i = 0; i < repetitions; ++i) {
        const LoadedRun run = underWriter(path, rows, milliseconds, false);
        best(figures.cpuShare, run.cpu / run.wall);
        figures.runs << describe("without the probe", run);
        catchUp();
    }
    figures.repetitions = repetitions;
    return figures;
}

// The writer itself, with no Qt: one connection waiting for locks as a script would (busy
// timeout), one row's Cost changed in BEGIN IMMEDIATE ... COMMIT every period, until its
// stdin closes. Prints "<commits> <failed> <planned> <longest seconds>".
int writerMode(const char *path, int rows, int period)
{
    sqlite3 *db = nullptr;
    sqliteOk(sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr), db, "writer: open");
    sqliteOk(sqlite3_busy_timeout(db, 30000), db, "writer: busy timeout");
    sqlite3_stmt *update = nullptr;
    // A new value every time: a row written back unchanged would commit nothing.
    sqliteOk(sqlite3_prepare_v2(db,
                                "UPDATE Trains SET Cost = ( Cost + 1 ) % 65536 WHERE train_id = ?",
                                -1, &update, nullptr),
             db, "writer: prepare");
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto next = start;
    int commits = 0;
    int failed = 0;
    double longest = 0;
    std::printf("ready\n");
    std::fflush(stdout);
    for (long k = 0;; ++k) {
        // Until the next commit is due, or the end of stdin says stop.
        bool stop = false;
        for (;;) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  next - Clock::now() + std::chrono::microseconds(999))
                                  .count();
            pollfd in {STDIN_FILENO, POLLIN, 0};
            const int ready = poll(&in, 1, static_cast<int>(std::max<long long>(wait, 0)));
            if (ready < 0 && errno != EINTR)
                fail("writer: poll failed");
            if (ready > 0) {
                char buffer[64];
                if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                    stop = true;
                    break;
                }
            }
            if (ready == 0 && Clock::now() >= next)
                break;
        }
        if (stop)
            break;
        const auto begin = Clock::now();
        // Rows spread over the whole table.
        const int id = 1 + static_cast<int>((k * 7919) % rows);
        bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_bind_int(update, 1, id) == SQLITE_OK;
        ok = ok && sqlite3_step(update) == SQLITE_DONE;
        ok = sqlite3_reset(update) == SQLITE_OK && ok;
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            std::fprintf(stderr, "writer: %s\n", sqlite3_errmsg(db));
            if (!sqlite3_get_autocommit(db))
                execOk(db, "ROLLBACK");
            ++failed;
        } else {
            ++commits;
        }
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - begin).count());
        // Late commits are not made up for: the schedule starts again from now.
        next += std::chrono::milliseconds(period);
        next = std::max(next, Clock::now());
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const int planned = static_cast<int>(elapsed * 1000 / period) + 1;
    check(sqlite3_finalize(update) == SQLITE_OK, "writer: finalize");
    closeOk(db);
    std::printf("%d %d %d %.6f\n", commits, failed, planned, longest);
    return 0;
}

struct ScatteredFigures
{
    double shown = -1;
    // The bare read of as many rows, taken before each repetition opens its window.
    double floor = -1;
    int repetitions = 0;
    QString load;
};

// Another connection deletes every hundredth row; timed from its commit and a tick of the
// follow timer right after until the model has the rows left, the right Notes at a few
// positions among them. Repeated up to three times while another repetition as long as the
// last one fits in budget seconds.
ScatteredFigures scatteredDeleteShown(int rows, double budget)
{
    ScatteredFigures figures;
    figures.load = loadAverage();
    QElapsedTimer spent;
    spent.start();
    qint64 last = 0;
    while (figures.repetitions < 3
           && (figures.repetitions == 0 || (spent.elapsed() + last) / 1000.0 <= budget)) {
        const qint64 repetitionStart = spent.elapsed();
        current.reset();
        // The floor in the same state of the process as the open that follows.
        const double floor = bareReadFloor(rows, 3);
        if (figures.floor < 0 || floor < figures.floor)
            figures.floor = floor;
        const QString path = workingCopy(catalogue(rows), "scattered");
        OpenWindow open(path);
        QAbstractItemModel *model = open.table->model();
        const int notes = columnTitled(model, "Notes");
        sqlite3 *other = nullptr;
        sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                 other, "open");
        execOk(other, "DELETE FROM Trains WHERE train_id % 100 = 0");
        check(sqlite3_changes(other) == rows / 100, "the delete missed rows");
        const int left = rows - rows / 100;
        std::vector<std::pair<int, QString>> samples;
        for (int position : {0, 98, 99, 100, left / 2, left - 1}) {
            sqlite3_stmt *query = nullptr;
            sqliteOk(sqlite3_prepare_v2(other,
                                        "SELECT Notes FROM Trains ORDER BY train_id LIMIT 1 "
                                        "OFFSET ?",
                                        -1, &query, nullptr),
                     other, "prepare");
            const bool bound = sqlite3_bind_int(query, 1, position) == SQLITE_OK;
            const bool row = bound && sqlite3_step(query) == SQLITE_ROW;
            if (row)
                samples.emplace_back(position, QString::fromStdString(columnString(query, 0)));
            check(sqlite3_finalize(query) == SQLITE_OK && row, "cannot read the rows left");
        }
        closeOk(other);
        auto shown = [&] {
            if (model->rowCount() != left)
                return false;
            return std::all_of(samples.begin(), samples.end(), [&](const auto &sample) {
                return model->index(sample.first, notes).data().toString() == sample.second;
            });
        };
        check(!shown(), "the table showed the delete before any follow");
        QElapsedTimer clock;
        clock.start();
        followTick(open);
        const bool done = runUntil(shown, 300000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        check(done, "the table never showed the delete");
        if (figures.shown < 0 || seconds < figures.shown)
            figures.shown = seconds;
        ++figures.repetitions;
        last = spent.elapsed() - repetitionStart;
    }
    current.reset();
    return figures;
}

// --- statements the window runs -----------------------------------------------------------

// The statements started on every connection of this process while on is set, as
// SQLITE_TRACE_STMT reports them, by their SQL text.
struct StatementLog
{
    bool on = false;
    int total = 0;
    std::map<std::string, int> texts;

    void start()
    {
        total = 0;
        texts.clear();
        on = true;
    }
    int count(const std::string &sql) const
    {
        const auto found = texts.find(sql);
        return found == texts.end() ? 0 : found->second;
    }
};

StatementLog statementLog;

int traceStatement(unsigned type, void *, void *, void *sql)
{
    if (type == SQLITE_TRACE_STMT && statementLog.on) {
        ++statementLog.total;
        ++statementLog.texts[static_cast<const char *>(sql)];
    }
    return 0;
}

// Runs for every connection opened from now on, the data store's among them, whose handle
// stays inside it.
int traceConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    return sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, nullptr);
}

void printStatements(const char *what, int times)
{
    statementLog.on = false;
    int containing = 0;
    for (const auto &[sql, count] : statementLog.texts)
        if (sql.find("COUNT") != std::string::npos || sql.find("SUM") != std::string::npos)
            containing += count;
    std::printf("  %s: %.1f statements, %.1f of them PRAGMA data_version, %.1f COUNT or SUM\n",
                what, statementLog.total / static_cast<double>(times),
                statementLog.count("PRAGMA data_version") / static_cast<double>(times),
                containing / static_cast<double>(times));
    for (const auto &[sql, count] : statementLog.texts)
        std::printf("      %5.1f  %s\n", count / static_cast<double>(times), sql.c_str());
}

int statementsMode(const QString &source)
{
    sqliteOk(sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(traceConnection)), nullptr,
             "auto extension");
    const QString path = workingCopy(source, "statements");
    OpenWindow open(path);
    QAbstractItemModel *model = open.table->model();
    auto *timer = open.window.findChild<QTimer *>("followTimer");
    check(timer, "the window has no follow timer");
    // Only what is asked for below runs.
    timer->stop();
    const int rows = model->rowCount();
    const QModelIndex cost = model->index(rows / 2, columnTitled(model, "Cost"));
    const int edits = 10;
    // The first edit after the open may have more to read.
    check(model->setData(cost, 1, Qt::EditRole), "a cell edit failed");
    settle();
    statementLog.start();
    for (int i = 0; i < edits; ++i) {
        check(model->setData(cost, 2 + i, Qt::EditRole), "a cell edit failed");
        settle();
    }
    printStatements("one Cost edit, nothing else committed (setData and the totals)", edits);

    statementLog.start();
    followTick(open);
    runUntil([] { return false; }, 100);
    printStatements("one follow tick, nothing else committed", 1);

    sqlite3 *other = nullptr;
    sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
             other, "open");
    execOk(other, "INSERT INTO Trains (Reporting_Mark) VALUES ('ELSEWHERE')");
    closeOk(other);
    statementLog.start();
    followTick(open);
    const bool shown = runUntil([&] { return model->rowCount() == rows + 1; }, 60000);
    runUntil([] { return false; }, 100);
    check(shown, "the insert was not followed");
    printStatements("one follow tick after one insert elsewhere, until shown and 100 ms on", 1);

    // Rows 1, 101, 201 ... get a dot at the end of their Notes.
    const int notes = columnTitled(model, "Notes");
    const int lastChanged = (rows - 1) / 100 * 100;
    const QString firstWanted = model->index(0, notes).data().toString() + ".";
    const QString lastWanted = model->index(lastChanged, notes).data().toString() + ".";
    sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
             other, "open");
    execOk(other, "UPDATE Trains SET Notes = Notes || '.' WHERE train_id % 100 = 1");
    closeOk(other);
    statementLog.start();
    followTick(open);
    const bool changed = runUntil(
        [&] {
            return model->index(0, notes).data().toString() == firstWanted
                && model->index(lastChanged, notes).data().toString() == lastWanted;
        },
        60000);
    runUntil([] { return false; }, 100);
    check(changed, "the changes were not followed");
    printStatements("one follow tick after 1% of the rows changed elsewhere, until shown and "
                    "100 ms on",
                    1);
    return 0;
}

// Runs a child in --statements mode and gives what it printed.
QString statementsOf(const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--statements", path});
    if (!child.waitForFinished(240000) || child.exitCode() != 0)
        return "  n/a: the count failed\n";
    return QString::fromUtf8(child.readAllStandardOutput());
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
        = goal > 0 ? QString("<= %1x %2").arg(goal, 0, 'f', 1).arg(verdict) : "(no goal)";
    std::printf("| %-70s | %-11s | %-11s | %-7s | %-17s |\n", qPrintable(figure),
                qPrintable(measured), qPrintable(floor), qPrintable(ratioText),
                qPrintable(goalText));
}

void printSecondsRow(const QString &figure, double measured, double floor, double goal)
{
    printRow(figure, formatSeconds(measured), formatSeconds(floor),
             measured < 0 || floor <= 0 ? -1 : measured / floor, goal);
}

void printTimeRow(const CollectingReporter &results, const QString &figure, const std::string &name,
                  const std::string &floorName, double goal)
{
    printSecondsRow(figure, results.time(name), results.time(floorName), goal);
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

// The groups of figures, each measured only when asked for; "syncs" is counted by
// run-bench.sh with strace.
const char *const figureGroups[]
    = {"open",      "window",  "edit", "statements", "follow", "sharing",
       "scattered", "records", "rss",  "idle",       "calls",  "syncs"};
// The figures of sharing under load, of the open at the floor and of the cell edit.
const char *const newFigureGroups[]
    = {"open", "edit", "statements", "follow", "sharing", "scattered"};

std::set<std::string> selected;

bool wants(const char *group)
{
    return selected.count(group) > 0;
}

// False when a name in the comma-separated list is no group.
bool selectFigures(const QString &list)
{
    for (const QString &name : list.split(',')) {
        if (name.isEmpty()) {
            continue;
        } else if (name == "all") {
            selected.insert(std::begin(figureGroups), std::end(figureGroups));
        } else if (name == "new") {
            selected.insert(std::begin(newFigureGroups), std::end(newFigureGroups));
        } else if (std::find_if(std::begin(figureGroups), std::end(figureGroups),
                                [&name](const char *group) { return name == group; })
                   != std::end(figureGroups)) {
            selected.insert(name.toStdString());
        } else {
            return false;
        }
    }
    return !selected.empty();
}

// Gives how many benchmarks it registered.
int registerBenchmarks()
{
    int registered = 0;
    auto add = [&registered](const std::string &name, void (*function)(benchmark::State &, int),
                             int rows) {
        ++registered;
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
    // Warm-up fills Qt's glyph and style caches, which the first window would pay alone.
    if (wants("window")) {
        for (int rows : {100, 100000, 1000000}) {
            add("window/paint", paintWindow, rows)->MinWarmUpTime(0.3);
            add("window/page_down", scrollOnePage, rows)->MinWarmUpTime(0.3);
            add("window/scroll_to_end", scrollToEnd, rows)->MinWarmUpTime(0.3);
        }
    }
    if (wants("records")) {
        for (int rows : {1000, 100000}) {
            add("new_record", newRecord, rows)->Iterations(100);
            add("delete_selected", deleteSelected, rows)->Iterations(100);
            // Shrinks by one row per iteration.
            add("qt_row_removal", qtRowRemoval, rows)->Iterations(200);
        }
    }
    return registered;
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
    closeOk(db);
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

void printTableHead()
{
    std::printf("\n| %-70s | %-11s | %-11s | %-7s | %-17s |\n", "figure", "measured", "floor",
                "ratio", "goal");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(72, '-').c_str(), std::string(13, '-').c_str(),
                std::string(13, '-').c_str(), std::string(9, '-').c_str(),
                std::string(19, '-').c_str());
}

} // namespace

int main(int argc, char **argv)
{
    // The writer is another program: no Qt, no benchmark library.
    if (argc == 5 && std::string(argv[1]) == "--writer")
        return writerMode(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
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
    if (args.size() == 3 && args[1] == "--statements")
        return statementsMode(args[2]);
    const bool figuresGiven = args.size() == 5 && args[3] == "--figures";
    if ((args.size() != 3 && !figuresGiven) || args[1] != "--catalogues"
        || !selectFigures(figuresGiven ? args[4] : "all")) {
        std::fprintf(stderr,
                     "usage: %s --catalogues <dir> [--figures <groups>] [benchmark flags]\n"
                     "       %s --peak-rss <file>\n"
                     "       %s --edits <n> <file>\n"
                     "       %s --bare-edits <n> <file>\n"
                     "       %s --statements <file>\n"
                     "       %s --writer <file> <rows> <milliseconds>\n"
                     "groups, comma-separated: all, new (open,edit,statements,follow,sharing,"
                     "scattered), or any of\n ",
                     argv[0], argv[0], argv[0], argv[0], argv[0], argv[0]);
        for (const char *group : figureGroups)
            std::fprintf(stderr, " %s", group);
        std::fprintf(stderr, "\n");
        return 2;
    }
    catalogueDir = QFileInfo(args[2]).absoluteFilePath();
    for (int rows : {100, 1000, 100000, 1000000})
        check(QFile::exists(catalogue(rows)), "missing " + catalogue(rows));
    std::printf("load average at the start: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);

    const double fileSize = static_cast<double>(QFileInfo(catalogue(1000000)).size());
    const double peakRss = wants("rss") ? peakRssAfterOpening(catalogue(1000000)) : -1;
    const CallCounts counts = wants("calls") ? countCalls(100000) : CallCounts {};
    const IdleCost idle = wants("idle") ? idleCost(100000, 10000) : IdleCost {};
    const EditFigures edit = wants("edit") ? editFigures(100000, 15) : EditFigures {};
    const OpenFigures open100k = wants("open") ? openFigures(100000, 15) : OpenFigures {};
    const OpenFigures open1M = wants("open") ? openFigures(1000000, 5) : OpenFigures {};
    const FollowFigures follow = wants("follow") ? followFigures(100000, 15) : FollowFigures {};
    const QString statements = wants("statements") ? statementsOf(catalogue(100000)) : QString();
    const int loadedMilliseconds = 4000;
    const SharingFigures sharing
        = wants("sharing") ? sharingFigures(1000000, loadedMilliseconds, 3) : SharingFigures {};
    const ScatteredFigures scattered
        = wants("scattered") ? scatteredDeleteShown(1000000, 60) : ScatteredFigures {};

    CollectingReporter results;
    if (registerBenchmarks() > 0)
        benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    // Widgets must go while the application object still exists.
    current.reset();

    std::printf("\nEach time is the fastest of its repetitions (or rounds), per operation; the "
                "notes below the table say how the figures outside Google Benchmark were "
                "taken.\n");
    printTableHead();
    if (wants("open")) {
        printSecondsRow("open: DBAccess at 100k (floor: bare read into structs)", open100k.open,
                        open100k.floor, 1.1);
        printSecondsRow("open: DBAccess at 1M (floor: bare read into structs)", open1M.open,
                        open1M.floor, 1.1);
    }
    if (wants("window")) {
        for (int rows : {100000, 1000000})
            printTimeRow(results,
                         QString("paint 1024x768 window at %1 (floor: 100)").arg(label(rows)),
                         std::string("window/paint/") + label(rows), "window/paint/100", 2.0);
        for (int rows : {100000, 1000000})
            printTimeRow(results, QString("page down at %1 (floor: 100)").arg(label(rows)),
                         std::string("window/page_down/") + label(rows), "window/page_down/100",
                         2.0);
        for (int rows : {100000, 1000000})
            printTimeRow(results, QString("scroll to end at %1 (floor: 100)").arg(label(rows)),
                         std::string("window/scroll_to_end/") + label(rows),
                         "window/scroll_to_end/100", 2.0);
    }
    if (wants("edit")) {
        printSecondsRow("cell edit + totals at 100k (floor: 1 UPDATE+COUNT+SUM)", edit.edit,
                        edit.updateCountSum, 1.5);
        printSecondsRow("cell edit + totals at 100k (floor: 1 UPDATE in its transaction)",
                        edit.edit, edit.transaction, 1.2);
    }
    if (wants("follow")) {
        printSecondsRow("follow 1 insert elsewhere, model.follow(), at 100k (floor: bare 100k)",
                        follow.insert, follow.floor, 1.2);
        printSecondsRow("  the same from a follow tick until shown (floor: bare 100k)",
                        follow.insertTick, follow.floor, 0);
        printSecondsRow("follow tick, nothing changed, at 100k (floor: bare 100k)", follow.nothing,
                        follow.floor, 0);
    }
    if (wants("sharing")) {
        printSecondsRow("GUI stall at 1M, a commit elsewhere every 200 ms (floor: bare 100k)",
                        sharing.longestStall, sharing.floor, 1.0);
        printSecondsRow("  the other program's longest commit then (floor: bare 100k)",
                        sharing.longestCommit, sharing.floor, 1.0);
        printRow("CPU of the window at 1M under that writer (share of one core)",
                 QString::number(sharing.cpuShare * 100, 'f', 1) + "%", "1 core", sharing.cpuShare,
                 0);
    }
    if (wants("scattered"))
        printSecondsRow("every 100th row of 1M deleted elsewhere, until shown (floor: bare 1M)",
                        scattered.shown, scattered.floor, 2.0);
    if (wants("records")) {
        printTimeRow(results, "New Record + totals at 100k (floor: 1k)", "new_record/100k",
                     "new_record/1k", 2.0);
        printTimeRow(results, "Delete Selected + totals at 100k (floor: 1k)",
                     "delete_selected/100k", "delete_selected/1k", 2.0);
        printTimeRow(results, "  of that, Qt's table row removal alone (floor: 1k)",
                     "qt_row_removal/100k", "qt_row_removal/1k", 0);
    }
    if (wants("rss"))
        printRow("peak RSS after opening 1M (floor: file size)",
                 peakRss < 0 ? "n/a" : QString::number(peakRss / 1048576.0, 'f', 1) + " MiB",
                 QString::number(fileSize / 1048576.0, 'f', 1) + " MiB",
                 peakRss < 0 ? -1 : peakRss / fileSize, 2.2);

    if (wants("sharing")) {
        std::printf("\nUnder another program committing one changed row every 200 ms, 1M rows, "
                    "%d stretches of %.1f s each way (load average %s):\n",
                    sharing.repetitions, loadedMilliseconds / 1000.0, qPrintable(sharing.load));
        for (const QString &run : sharing.runs)
            std::printf("%s\n", qPrintable(run));
    }
    if (wants("edit"))
        std::printf("\nCell edit and its floors: fastest of %d rounds taking turns on one file "
                    "(20 edits, 20 transactions, 5 UPDATE+COUNT+SUM each)\n",
                    edit.rounds);
    if (wants("open"))
        std::printf("\nOpen and its floor: fastest of %d rounds by turns at 100k, %d at 1M\n",
                    open100k.rounds, open1M.rounds);
    if (wants("follow"))
        std::printf("\nFollows and their floor: fastest of %d rounds by turns (a tick with "
                    "nothing changed: 100 of them a round)\n",
                    follow.rounds);
    if (wants("scattered"))
        std::printf("\nScattered delete at 1M: fastest of %d, floor before each (load average "
                    "%s)\n",
                    scattered.repetitions, qPrintable(scattered.load));
    if (wants("statements"))
        std::printf("\nSQL statements on the window's connection at 100k (SQLITE_TRACE_STMT, per "
                    "action):\n%s",
                    qPrintable(statements));
    if (wants("idle"))
        std::printf(
            "\nIdle, 100k rows open, nothing changing (getrusage, whole process):\n"
            "  %.3f s CPU over %.1f s wall and %d follow ticks: %.1f us per tick, %.3f%% of "
            "one core\n",
            idle.cpu, idle.wall, idle.ticks, idle.ticks ? idle.cpu / idle.ticks * 1e6 : 0.0,
            idle.wall > 0 ? idle.cpu / idle.wall * 100 : 0.0);
    if (wants("calls"))
        std::printf("\nView questions at 100k rows (model calls):\n"
                    "  model set, layout and first paint:  rowCount %ld, data %ld\n"
                    "  repaint of the window:              rowCount %ld, data %ld\n"
                    "  one page down (scroll + repaint):   rowCount %ld, data %ld\n",
                    counts.firstPaintRowCount, counts.firstPaintData, counts.paintRowCount,
                    counts.paintData, counts.pageRowCount, counts.pageData);
    std::printf("\nload average at the end: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);
    return 0;
}
