#ifndef BENCHSUPPORT_H
#define BENCHSUPPORT_H

// What the figures of consistra_bench share: the catalogues, checks that end the run, the
// bare read that is the floor of the open and of the follows, and timing by turns.

#include <QString>

#include <functional>
#include <string>
#include <vector>

class Consistra;
class QAbstractItemModel;
class QTableView;
struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// The folder of the generated catalogues, set once from the command line.
extern QString catalogueDir;

[[noreturn]] void fail(const QString &message);
void check(bool condition, const QString &message);
// The generated catalogue of that many rows.
QString catalogue(int rows);
// A fresh copy for benchmarks that write, so the generated files stay as they are.
QString workingCopy(const QString &source, const QString &tag);
// Lets the window handle what it has posted (layouts, repaints) before the next step.
void settle();
// Answers every modal window while work runs: a file dialog with path, a question with Yes.
// Any other box fails the run, and so does a modal window that stays hidden (a system's own
// dialog in its place, which nothing here can answer).
void answering(const QString &path, const std::function<void()> &work);
// Opens the file the way the user does: Open Database, then the path typed into the file
// dialog. An error box fails the run.
void openThroughWindow(Consistra &window, const QString &path);
void pageDown(QTableView *table);

// Runs each operation once per round, by turns, after a round of warm-up, and gives the
// fastest time of each.
std::vector<double> fastestByTurns(int rounds,
                                   const std::vector<std::function<double()>> &operations);
// Seconds per call of op, over a batch of n calls.
double perCall(int n, const std::function<void()> &op);
// Runs the event loop until done() holds; false when it did not within the time given.
bool runUntil(const std::function<bool()> &done, int milliseconds);
// CPU time of the whole process so far.
double cpuSeconds();
long peakRssBytes();
QString loadAverage();
// The short name of a catalogue size in figure names: 100, 1k, 100k, 1M.
const char *label(int rows);

void sqliteOk(int result, sqlite3 *db, const char *what);
void closeOk(sqlite3 *db);
void execOk(sqlite3 *db, const char *sql);
std::string columnString(sqlite3_stmt *query, int column);
// The floor of the open and of the follows, timed: the SELECT stepped into plain structs.
double timedBareRead(int rows);
// The floor read a few times in a row: the fastest of them.
double bareReadFloor(int rows, int times);

// The column of the window's table whose header reads title.
int columnTitled(QAbstractItemModel *model, const QString &title);

} // namespace bench

#endif // BENCHSUPPORT_H
