// Times sorting and finding in the main window on the generated catalogues and prints each
// figure as a ratio against a floor measured in the same run.
//   consistra_findbench --catalogues <dir>   <dir> holds trains-100000.db and trains-1000000.db
//   consistra_findbench --peak-rss <file> <sort|find|both|none>  opens the file, sorts by
//                                            Reporting Mark and/or finds a text, and prints
//                                            the peak RSS in bytes

#include "consistra.h"
#include "findsortproxy.h"
#include "trainrecord.h"
#include "traintablemodel.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QTableView>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Ends the process with status 1. In a --peak-rss child that status is what peakRss() checks, so a
// failure there ends the parent run too.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "consistra_findbench: %s\n", qPrintable(message));
    std::exit(1);
}

// Wall time in seconds. The clock is steady, so a change of the system time during a run can't
// distort a figure.
double seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The operations take turns, round after round; each gives its fastest time.
std::vector<double> fastestByTurns(int rounds, const std::vector<std::function<double()>> &ops)
{
    // 1e9 seconds is above any real measurement, so the first round replaces it. The result keeps
    // the order of ops, and callers rely on that: index 0 is the window, index 1 its floor.
    std::vector<double> fastest(ops.size(), 1e9);
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < ops.size(); ++i)
            fastest[i] = std::min(fastest[i], ops[i]());
    return fastest;
}

// Delivers what is queued now and returns without waiting for more. Work that finishes later needs
// a loop around this or a wait of its own, as in type().
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A record as the plainest program would hold it: the floors read these.
struct PlainRow
{
    std::string mark;
    std::string type;
    std::string notes;
    int64_t cost;
};

// The pointers below are borrowed from the window and its models, so they hold no longer than this
// struct does.
struct OpenWindow
{
    explicit OpenWindow(const QString &path) : window(nullptr)
    {
        window.resize(1024, 768);
        window.show();
        window.openAtStart(QFile::encodeName(path));
        table = window.findChild<QTableView *>("trainTable");
        field = window.findChild<QLineEdit *>("findField");
        // The model may arrive some time after openAtStart() returns. The limit counts turns of
        // the event loop, not time; if it runs out, table->model() is still null, the cast below
        // gives null and fail() reports the path.
        for (int i = 0; i < 100000 && !table->model(); ++i)
            settle();
        rows = qobject_cast<FindSortProxy *>(table->model());
        if (!rows)
            fail("no table for " + path);
        model = qobject_cast<TrainTableModel *>(rows->sourceModel());
        // Lets events left over from opening run now, so that they don't fall into the first
        // measurement.
        settle();
    }

    // Reads the source model and not the proxy, so the order is the list's own whatever the table
    // is sorted by. The texts are copied, which keeps the floors off the window's records.
    std::vector<PlainRow> plainRows() const
    {
        std::vector<PlainRow> plain;
        for (int row = 0; row < model->rowCount(); ++row) {
            const TrainRecord *record = model->record(row);
            plain.push_back({record->getReportingMark(), record->getType(), record->getNotes(),
                             record->getCost().integer()});
        }
        return plain;
    }

    // A header click, then the table painted.
    void clickHeader(int column)
    {
        QHeaderView *header = table->horizontalHeader();
        // Viewport coordinates, as the events go to the header's viewport. Five pixels in, because
        // a press right at a section's border can start a resize instead of a click.
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent() returns after the event is handled, so work done directly in the click
        // handler counts towards a caller's timing.
        QApplication::sendEvent(header->viewport(), &press);
        QApplication::sendEvent(header->viewport(), &release);
        paint();
    }

    // A key typed into the find field, until the table shows the rows found, painted.
    void type(int key, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
        // The find may still be running when the key events return. WaitForMoreEvents sleeps until
        // something happens instead of spinning, so the wait takes little processor time from the
        // find.
        while (rows->isFinding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        paint();
    }

    // repaint() draws before it returns, where update() would only queue the drawing and leave it
    // out of the time. Settling first lets pending layout and model changes reach the table before
    // it is drawn.
    void paint()
    {
        settle();
        table->viewport()->repaint();
    }

    Consistra window;
    QTableView *table = nullptr;
    QLineEdit *field = nullptr;
    FindSortProxy *rows = nullptr;
    TrainTableModel *model = nullptr;
};

// Both times are in seconds: 0.150 against a floor of 0.100 prints 150.0 ms, 100.0 ms and ratio
// 1.50. The goal is printed for the reader and has no effect on the exit status. The flush shows
// each figure as soon as it is ready, even through a pipe.
void print(const char *figure, double time, double floor, double goal)
{
    std::printf("%-58s %9.1f ms  floor %9.1f ms  ratio %5.2f (goal <= %.1f)\n", figure, time * 1000,
                floor * 1000, time / floor, goal);
    std::fflush(stdout);
}

// The floor sorts row numbers over plain copies of the same records, while the window's time also
// includes handling the click and painting.
void sortFigures(OpenWindow &open, int rounds)
{
    const std::vector<PlainRow> plain = open.plainRows();
    std::vector<int> index(plain.size());
    const auto sortBy = [&](auto less) {
        return seconds([&] {
            // The refill is part of the timed work, and it is needed: without it the second round
            // would sort an index that is already in order.
            std::iota(index.begin(), index.end(), 0);
            std::stable_sort(index.begin(), index.end(), less);
            // Keeps the compiler from dropping a sort whose result nobody reads.
            benchmark::DoNotOptimize(index.data());
        });
    };
    // Each round: up (timed), down and back to the list's order.
    const auto click = [&](int column) {
        // Relies on the header going through three states. If it merely switched between up and
        // down, the third click would leave the column sorted up, and the next round would time a
        // descending sort.
        const double time = seconds([&] { open.clickHeader(column); });
        open.clickHeader(column);
        open.clickHeader(column);
        return time;
    };
    const auto marks = fastestByTurns(
        rounds,
        {[&] { return click(0); },
         [&] { return sortBy([&](int a, int b) { return plain[a].mark < plain[b].mark; }); }});
    print("header click on Reporting Mark until painted sorted", marks[0], marks[1], 1.5);
    // The same comparison on an integer key. The clicks on Reporting Mark have ended in the list's
    // order, so this one starts from there as well.
    const auto costs = fastestByTurns(
        rounds,
        {[&] { return click(2); },
         [&] { return sortBy([&](int a, int b) { return plain[a].cost < plain[b].cost; }); }});
    print("header click on Cost until painted sorted", costs[0], costs[1], 1.5);
}

void findFigures(OpenWindow &open, int rounds)
{
    const std::vector<PlainRow> plain = open.plainRows();
    const std::string needle = "kadee";
    // Timed apart from the rounds, since this keystroke carries the one-time preparation of the
    // texts that the later ones can reuse.
    const double first = seconds([&] { open.type(Qt::Key_K, "k"); });
    // The field is left at "kade". Key_A goes with all three letters because a line edit inserts
    // the event's text, whatever the key code.
    for (const char *letter : {"a", "d", "e"})
        open.type(Qt::Key_A, letter);
    const auto keystroke
        = fastestByTurns(rounds,
                         {[&] {
                              // Times the step from "kade" to "kadee". The Backspace, outside the
                              // timing, brings back "kade", and type() waits for that find to end
                              // too, so the next round starts from the same state.
                              const double time = seconds([&] { open.type(Qt::Key_E, "e"); });
                              open.type(Qt::Key_Backspace, QString());
                              return time;
                          },
                          [&] {
                              return seconds([&] {
                                  size_t found = 0;
                                  // The search stops at the first text that matches: a row whose
                                  // mark holds "kadee" costs no look at its type or notes. It
                                  // compares bytes, with case significant.
                                  for (const PlainRow &row : plain)
                                      found += row.mark.find(needle) != std::string::npos
                                          || row.type.find(needle) != std::string::npos
                                          || row.notes.find(needle) != std::string::npos;
                                  benchmark::DoNotOptimize(found);
                              });
                          }});
    print("keystroke until the table shows the rows found", keystroke[0], keystroke[1], 2.0);
    std::printf("  (the first keystroke, folding every record's texts: %.1f ms; %d rows found)\n",
                first * 1000, open.rows->rowCount());
    open.field->clear();
    settle();
}

// Two windows follow the same kind of insert, one sorted by Reporting Mark with a find text, the
// other in the list's order without one. The second is the floor, so the ratio shows what keeping
// the order and the find up to date adds.
void followFigure(const QString &source, int rounds)
{
    const auto copy = [&](const QString &tag) {
        const QString path = QFileInfo(source).absolutePath() + "/work-find-" + tag + ".db";
        // QFile::copy() refuses to overwrite, so a copy from an earlier run has to go first.
        QFile::remove(path);
        if (!QFile::copy(source, path))
            fail("cannot copy " + source);
        return path;
    };
    const QString sortedPath = copy("sorted"), plainPath = copy("plain");
    OpenWindow sorted(sortedPath), plain(plainPath);
    sorted.clickHeader(0);
    sorted.type(Qt::Key_E, "e");
    // Counted up before use and shared by both windows: the first row gets 2000000001, the next
    // 2000000002, still below the int limit of 2147483647.
    int id = 2000000000;
    const auto followOne = [&](OpenWindow &open, const QString &path) {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // The Notes contain an "e", the text the sorted window is looking for.
        const std::string insert = "INSERT INTO Trains VALUES (" + std::to_string(++id)
            + ", 'UP 3', 7, 'Boxcar', 5, 'needs paint')";
        if (sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("insert failed");
        // The insert commits by itself and its connection is closed before the clock starts, so
        // the time covers the window's follow and paint, not the write.
        sqlite3_close(db);
        return seconds([&] {
            if (!open.model->follow())
                fail("nothing followed");
            open.paint();
        });
    };
    const auto times = fastestByTurns(rounds,
                                      {[&] { return followOne(sorted, sortedPath); },
                                       [&] { return followOne(plain, plainPath); }});
    print("insert elsewhere followed, sorted and found (100k rows)", times[0], times[1], 1.2);
}

// Linux gives ru_maxrss in kilobytes, hence the factor.
long peakRssBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// The resident size now, from /proc (Linux), or -1.
long rssBytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages, taken here as 4096 bytes each: 1000
    // pages give 4096000.
    return fields.size() > 1 ? fields[1].toLong() * 4096L : -1;
}

// what: "sort", "find", "both" or "none".
int peakRssMode(const QString &path, const QString &what)
{
    OpenWindow open(path);
    if (what == "sort" || what == "both")
        open.clickHeader(0);
    if (what == "find" || what == "both")
        open.type(Qt::Key_E, "e");
    // The window is still open here, so the second figure includes all it holds. peakRss() splits
    // this line at the space and accepts exactly two words.
    std::printf("%ld %ld\n", peakRssBytes(), rssBytes());
    return 0;
}

// The peak and the present resident size of a process that did what.
std::pair<double, double> peakRss(const QString &path, const QString &what)
{
    // Starts this same program again, since a peak can't be taken back within one process and each
    // case needs its own. Errors pass through to the terminal, while standard output is kept for
    // the figures.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--peak-rss", path, what});
    // Waits up to ten minutes. A child that could not start also ends up here.
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        fail("the peak RSS run failed");
    const QStringList figures
        = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(' ');
    if (figures.size() != 2)
        fail("the peak RSS run printed no figures");
    return {figures[0].toDouble(), figures[1].toDouble()};
}

void memoryFigure(const QString &path)
{
    const double size = static_cast<double>(QFileInfo(path).size());
    const auto both = peakRss(path, "both");
    std::printf("%-58s %9.0f MB  file %9.0f MB  ratio %5.2f (goal <= 3.0)\n",
                "peak memory, sorted and found (1M rows)", both.first / 1e6, size / 1e6,
                both.first / size);
    std::printf("  (resident afterwards: %.0f MB, ratio %.2f)\n", both.second / 1e6,
                both.second / size);
    // The separate cases show how much of the peak comes from opening alone, from sorting and from
    // finding.
    for (const char *what : {"none", "sort", "find"}) {
        const auto figures = peakRss(path, what);
        std::printf("  (%s: peak %.0f MB, ratio %.2f; resident afterwards %.0f MB, ratio %.2f)\n",
                    what, figures.first / 1e6, figures.first / size, figures.second / 1e6,
                    figures.second / size);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before QApplication is built, which is when Qt picks its platform plugin. A
    // value from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == "--peak-rss")
        return peakRssMode(args[2], args[3]);
    if (args.size() != 3 || args[1] != "--catalogues") {
        std::fprintf(stderr, "usage: %s --catalogues <dir> | --peak-rss <file> <what>\n", argv[0]);
        return 2;
    }
    const QString dir = QFileInfo(args[2]).absoluteFilePath();
    const QString large = dir + "/trains-1000000.db", middle = dir + "/trains-100000.db";
    // First: Linux keeps the peak of a process across fork and exec, so the children must
    // start from a small one.
    memoryFigure(large);
    {
        // The block closes this window and frees its million rows before followFigure() opens two
        // more.
        OpenWindow open(large);
        sortFigures(open, 3);
        findFigures(open, 5);
    }
    followFigure(middle, 5);
    return 0;
}
