#include "sharingbench.h"

#include "benchsupport.h"
#include "openwindow.h"
#include "traintablemodel.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>

namespace bench {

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

} // namespace bench
