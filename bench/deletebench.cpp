// Select All and Delete Selected of the whole table in the window, unsorted and sorted by a
// column: its time until the table is painted empty against one prepared DELETE per id in one
// transaction, and its peak memory against the catalogue file. Each Delete runs in a process
// of its own; its memory is the peak resident size during the Delete minus the resident size
// just before it (Linux: the peak is reset through /proc/self/clear_refs).
//
//   consistra_deletebench --catalogues <dir> [--rows 1000000,3000000] [--rounds <n>]
//       <dir> holds trains-<rows>.db (consistra_gencatalogue writes them); working copies are
//       made beside them.

#include "benchsupport.h"
#include "openwindow.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTableView>

#include <cstdio>
#include <vector>

namespace {

using namespace bench;

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1.
long statusBytes(const char *name)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong() * 1024L;
    return -1;
}

bool resetPeak()
{
    QFile refs("/proc/self/clear_refs");
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The child: opens the file, sorts by the column titled sortBy (or not, for "none"), then
// Select All and Delete Selected until the table is painted empty. Prints the peak, the
// resident size before and the seconds.
int deleteMode(const QString &path, const QString &sortBy)
{
    OpenWindow open(path);
    const int rows = open.table->model()->rowCount();
    if (sortBy != "none")
        open.table->sortByColumn(columnTitled(open.table->model(), sortBy), Qt::AscendingOrder);
    open.table->setFocus();
    open.table->selectAll();
    settle();
    check(rows > 0, "an empty table");
    const long before = statusBytes("VmRSS");
    check(resetPeak(), "the peak resident size cannot be reset");
    QElapsedTimer timer;
    answering(QString(), [&] {
        timer.start();
        open.window.findChild<QAbstractButton *>("deleteButton")->click();
        settle();
        open.table->viewport()->repaint();
    });
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const long peak = statusBytes("VmHWM");
    check(open.table->model()->rowCount() == 0, "Delete Selected left rows");
    std::printf("%ld %ld %.6f\n", peak, before, seconds);
    return 0;
}

struct Figures
{
    double peak = 0;
    double before = 0;
    double seconds = 0;
};

Figures windowDelete(const QString &path, const QString &sortBy)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--delete", path, sortBy});
    if (!child.waitForFinished(1800000) || child.exitCode() != 0)
        fail("the Delete run failed");
    const QStringList figures
        = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(' ');
    if (figures.size() != 3)
        fail("the Delete run printed no figures");
    return {figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble()};
}

// One prepared DELETE stepped for every id, in one transaction; the ids read beforehand.
double deleteFloor(const QString &path)
{
    sqlite3 *db = nullptr;
    sqliteOk(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    std::vector<sqlite3_int64> ids;
    sqlite3_stmt *all = nullptr;
    sqliteOk(sqlite3_prepare_v2(db, "SELECT train_id FROM Trains", -1, &all, nullptr), db,
             "select");
    while (sqlite3_step(all) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(all, 0));
    sqlite3_finalize(all);
    QElapsedTimer timer;
    timer.start();
    execOk(db, "BEGIN IMMEDIATE");
    sqlite3_stmt *remove = nullptr;
    sqliteOk(sqlite3_prepare_v2(db, "DELETE FROM Trains WHERE train_id = ?", -1, &remove, nullptr),
             db, "delete");
    for (sqlite3_int64 id : ids) {
        sqlite3_bind_int64(remove, 1, id);
        check(sqlite3_step(remove) == SQLITE_DONE, "delete");
        sqlite3_reset(remove);
    }
    sqlite3_finalize(remove);
    execOk(db, "COMMIT");
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    closeOk(db);
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == "--delete")
        return deleteMode(args[2], args[3]);
    QList<int> sizes {1000000};
    int rounds = 1;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--catalogues")
            catalogueDir = QFileInfo(args[i + 1]).absoluteFilePath();
        else if (args[i] == "--rows") {
            sizes.clear();
            for (const QString &rows : args[i + 1].split(','))
                sizes.append(rows.toInt());
        } else if (args[i] == "--rounds")
            rounds = args[i + 1].toInt();
    }
    check(!catalogueDir.isEmpty(), "usage: consistra_deletebench --catalogues <dir>");
    std::printf("| %-9s | %-14s | %9s | %9s | %6s | %9s | %9s | %9s | %6s |\n", "rows", "sorted by",
                "grown MB", "file MB", "x file", "peak MB", "delete ms", "floor ms", "ratio");
    for (int rows : sizes) {
        const QString source = catalogue(rows);
        const double file = static_cast<double>(QFileInfo(source).size());
        for (const char *sortBy : {"none", "Cost", "Reporting Mark"}) {
            Figures best;
            double floor = -1;
            for (int round = 0; round < rounds; ++round) {
                // Window and floor take turns, on fresh copies of the same file.
                const double bare = deleteFloor(workingCopy(source, "deletefloor"));
                const Figures window = windowDelete(workingCopy(source, "delete"), sortBy);
                if (floor < 0 || bare < floor)
                    floor = bare;
                if (round == 0 || window.seconds < best.seconds)
                    best.seconds = window.seconds;
                if (round == 0 || window.peak - window.before > best.peak - best.before) {
                    best.peak = window.peak;
                    best.before = window.before;
                }
            }
            const double grown = best.peak - best.before;
            std::printf("| %9d | %-14s | %9.0f | %9.0f | %6.2f | %9.0f | %9.0f | %9.0f | %6.2f |\n",
                        rows, sortBy, grown / 1e6, file / 1e6, grown / file, best.peak / 1e6,
                        best.seconds * 1e3, floor * 1e3, best.seconds / floor);
            std::fflush(stdout);
        }
    }
    std::printf("grown: the peak during the Delete minus the resident size just before; peak: the\n"
                "whole process's peak during the Delete. Goals: grown <= 3.0x the file, time <=\n"
                "1.5x the floor.\n");
    return 0;
}
