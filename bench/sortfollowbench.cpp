// Another program's new Cost for every hundredth row, in one commit, until the table shows
// it: sorted by Cost against the same follow unsorted, as a ratio of the same run.
//   consistra_sortfollowbench [rows] [rounds]   (default 1000000 rows, 3 rounds)

#include "dbaccess.h"
#include "findsortproxy.h"
#include "traincolumns.h"
#include "traintablemodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "consistra_sortfollowbench: %s\n", message.c_str());
    std::exit(1);
}

void exec(sqlite3 *db, const std::string &sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql + ": " + sqlite3_errmsg(db));
}

void makeCatalogue(const std::string &path, int rows)
{
    {
        DBAccess created(path.c_str(), true);
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("cannot open " + path);
    exec(db,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
             + std::to_string(rows)
             + ") INSERT INTO Trains (Reporting_Mark, Road_Num, Type, Cost, Notes) SELECT "
               "'M' || (i * 7919 % 1000), i, 'Boxcar', i * 2654435761 % 60000, 'note ' || i "
               "FROM n");
    sqlite3_close_v2(db);
}

double seconds(const std::chrono::steady_clock::time_point &start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One round: the other program's commit, then the follow and the proxy placing the rows.
double scatteredFollow(TrainTableModel &model, sqlite3 *other, int round)
{
    exec(other,
         "UPDATE Trains SET Cost = (Cost + " + std::to_string(7001 * (round + 1))
             + ") % 60000 WHERE train_id % 100 = 0");
    const auto start = std::chrono::steady_clock::now();
    if (!model.follow())
        fail("the follow found nothing");
    return seconds(start);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("trains.db").toStdString();
    makeCatalogue(path, rows);

    sqlite3 *other = nullptr;
    if (sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("cannot open " + path);
    DBAccess db(path.c_str(), false);
    TrainTableModel model(&db, nullptr);
    FindSortProxy proxy;
    proxy.setSourceModel(&model);

    double unsorted = 1e9, sorted = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // By turns, so that both see the same machine.
        proxy.sort(-1);
        unsorted = std::min(unsorted, scatteredFollow(model, other, 2 * round));
        proxy.sort(CostColumn, Qt::AscendingOrder);
        sorted = std::min(sorted, scatteredFollow(model, other, 2 * round + 1));
    }
    // The order shown must be the Cost order.
    for (int row = 1; row < proxy.rowCount(); ++row)
        if (proxy.index(row - 1, CostColumn).data().toInt()
            > proxy.index(row, CostColumn).data().toInt())
            fail("the rows shown are out of order at row " + std::to_string(row));
    sqlite3_close_v2(other);

    std::printf("every hundredth Cost changed elsewhere, %d rows, until shown\n", rows);
    std::printf("  unsorted %9.1f ms\n  sorted by Cost %9.1f ms  ratio %5.2f (goal <= 1.5)\n",
                unsorted * 1000, sorted * 1000, sorted / unsorted);
    return 0;
}
