#include "followbench.h"

#include "benchsupport.h"
#include "dbaccess.h"
#include "openwindow.h"
#include "traintablemodel.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>

namespace bench {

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

} // namespace bench
