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
//
// Each area's figures are in a source of their own (openbench, windowbench, editbench,
// followbench, sharingbench, statementsbench, on benchsupport and openwindow); this one picks
// the groups, runs them and prints the table.

#include "benchsupport.h"
#include "editbench.h"
#include "followbench.h"
#include "openbench.h"
#include "openwindow.h"
#include "sharingbench.h"
#include "statementsbench.h"
#include "windowbench.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace bench;

namespace {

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
    // Qt's own file dialog, which the run answers: a desktop's platform theme would show its
    // native one on the screen, waiting for a user.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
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
        printSecondsRow("open: up to the rows shown at 100k (floor: bare read into structs)",
                        open100k.shown, open100k.floor, 1.1);
        printSecondsRow("open: up to the rows shown at 1M (floor: bare read into structs)",
                        open1M.shown, open1M.floor, 1.1);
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
