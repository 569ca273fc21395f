/*
 * Counts the SQL statements SQLite reports as started while the window handles a Cost edit, an
 * idle follow tick, and ticks after another connection has committed. statementsMode registers a
 * tracing hook before it opens the window, so that the window's connections report into the shared
 * statementLog. Each scenario then clears and starts the log, acts, waits for the window to catch
 * up, and passes the log to printStatements, which stops it and prints averages. statementsOf runs
 * that mode in a child process and returns its output.
 */
#include "statementsbench.h"

#include "benchsupport.h"
#include "openwindow.h"
#include "traintablemodel.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <map>
#include <string>

namespace bench {

// The statements started on every connection of this process while on is set, as
// SQLITE_TRACE_STMT reports them, by their SQL text.
struct StatementLog
{
    // The hook covers the whole process, so the INSERT and UPDATE made below through a second
    // connection are traced too. They stay out of the counts because they run while this is false.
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
        // SQLite passes the unexpanded SQL here, so runs that differ only in bound values share
        // one key.
        ++statementLog.texts[static_cast<const char *>(sql)];
    }
    return 0;
}

// Runs for every connection opened from now on, the data store's among them, whose handle
// stays inside it.
int traceConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    // The result goes back to the open call that triggered the hook; an error here makes that open
    // fail.
    return sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, nullptr);
}

void printStatements(const char *what, int times)
{
    // Averages are per repetition: 20 statements over 10 edits print as 2.0. A text holding both
    // COUNT and SUM is counted once.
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
    // SQLite declares the hook as taking no arguments but calls it with three, hence the cast. It
    // must be registered before OpenWindow, as connections already open are not traced.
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
    // The values run from 2 to 11 after the 1 set above, so every edit changes the cell.
    for (int i = 0; i < edits; ++i) {
        check(model->setData(cost, 2 + i, Qt::EditRole), "a cell edit failed");
        settle();
    }
    printStatements("one Cost edit, nothing else committed (setData and the totals)", edits);

    statementLog.start();
    followTick(open);
    // The condition is never true, so this waits out the 100 ms for statements the tick sets off
    // later.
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
    // With 1000 rows this is 999 / 100 * 100 = 900, the row of train_id 901, if the ids run from 1
    // in list order.
    const int lastChanged = (rows - 1) / 100 * 100;
    const QString firstWanted = model->index(0, notes).data().toString() + ".";
    const QString lastWanted = model->index(lastChanged, notes).data().toString() + ".";
    sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
             other, "open");
    execOk(other, "UPDATE Trains SET Notes = Notes || '.' WHERE train_id % 100 = 1");
    closeOk(other);
    statementLog.start();
    followTick(open);
    // Both ends must show the dot, so that a partly shown change does not end the wait.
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
    // A failed start, a run over 240 seconds and a nonzero exit all give the n/a line, so the
    // caller always has text to print.
    if (!child.waitForFinished(240000) || child.exitCode() != 0)
        return "  n/a: the count failed\n";
    return QString::fromUtf8(child.readAllStandardOutput());
}

} // namespace bench
