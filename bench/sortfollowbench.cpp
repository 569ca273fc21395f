// Another program's new Cost for every hundredth row, in one commit, until the table shows
// it: sorted by Cost against the same follow unsorted, as a ratio of the same run. Then the
// Undo of a Delete of every row, unsorted and sorted by a number and by a text, against one
// prepared INSERT per row in one transaction.
//   consistra_sortfollowbench [rows] [rounds]   (default 1000000 rows, 3 rounds)

#include "changerecorder.h"
#include "dbaccess.h"
#include "findsortproxy.h"
#include "traincolumns.h"
#include "traintablemodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Ends the run with exit code 1 after the message, so a failed step never leads to printed figures
// that look valid. It doesn't return, so callers need no error path after it.
[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "consistra_sortfollowbench: %s\n", message.c_str());
    std::exit(1);
}

// Runs SQL whose result rows are not needed. Outside an explicit BEGIN each statement commits by
// itself, which is what makes the UPDATE in scatteredFollow a single commit.
void exec(sqlite3 *db, const std::string &sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql + ": " + sqlite3_errmsg(db));
}

// Creates the file through DBAccess, then fills it over a plain SQLite connection. The inner scope
// closes the DBAccess before the second connection opens the file.
void makeCatalogue(const std::string &path, int rows)
{
    {
        DBAccess created(path.c_str(), true);
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("cannot open " + path);
    // The recursive query counts i from 1 to rows, and one statement inserts them all. The
    // products scatter the values so that sorting has real work: i = 1 gives mark M919 and Cost
    // 35761, i = 2 gives M838 and Cost 11522. Marks repeat after 1000 rows, so a sort by mark
    // meets many equal keys.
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
    // The step is never a multiple of 60000 in the rounds used here, so each touched row really
    // changes, and the remainder keeps Cost within 0 to 59999. In round 0 a Cost of 59000 becomes
    // 66001 % 60000 = 6001, which moves the row far in the sorted order.
    exec(other,
         "UPDATE Trains SET Cost = (Cost + " + std::to_string(7001 * (round + 1))
             + ") % 60000 WHERE train_id % 100 = 0");
    // Started after the commit, so the other connection's write is not part of the figure.
    const auto start = std::chrono::steady_clock::now();
    if (!model.follow())
        fail("the follow found nothing");
    return seconds(start);
}

// Keeps what the last Delete removed, for its Undo.
class DeletedRows : public ChangeRecorder
{
public:
    // Only deletes matter here; the other reports are ignored and leave the kept rows as they are.
    void cellWritten(int32_t, TrainField, StoredValues) override { }
    void rowsAdded(StoredValues, Added) override { }
    void rowsImported(RowPrints) override { }
    void rowsDeleted(StoredValues rows, ExtraValues extra) override
    {
        // Each Delete replaces what the one before left, so the two members always belong to the
        // same Delete.
        deleted = std::move(rows);
        extras = std::move(extra);
    }

    StoredValues deleted;
    ExtraValues extras;
};

// Every row deleted, then put back; the seconds of the putting back.
double undoDeleteAll(DBAccess &db, DeletedRows &recorder)
{
    // Row positions from 0 to the list size less one. The size is read anew on each call, so a
    // call relies on the previous one having put its rows back.
    std::vector<int> all(static_cast<size_t>(db.getListSize()));
    for (size_t row = 0; row < all.size(); ++row)
        all[row] = static_cast<int>(row);
    // The recorder must already be set on db: this call is what fills recorder.deleted and
    // recorder.extras for putBack below. It stays outside the timing.
    db.deleteRecords(all);
    const auto start = std::chrono::steady_clock::now();
    db.putBack(recorder.deleted, recorder.extras);
    return seconds(start);
}

// The floor: one prepared INSERT per row, in one transaction, into an empty table.
double insertFloor(const std::string &path, int rows)
{
    {
        DBAccess created(path.c_str(), true);
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("cannot open " + path);
    sqlite3_stmt *insert = nullptr;
    // The time covers BEGIN, preparing, the inserts and COMMIT, but not creating the file or
    // closing the connection.
    const auto start = std::chrono::steady_clock::now();
    exec(db, "BEGIN");
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO Trains (train_id, Reporting_Mark, Road_Num, Type, Cost, "
                           "Notes) VALUES (?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr)
        != SQLITE_OK)
        fail(sqlite3_errmsg(db));
    for (int i = 1; i <= rows; ++i) {
        const std::string mark = "M" + std::to_string(i * 7919 % 1000);
        const std::string note = "note " + std::to_string(i);
        sqlite3_bind_int(insert, 1, i);
        // SQLITE_TRANSIENT makes SQLite take its own copy, since mark and note end with each pass
        // of the loop. The literal "Boxcar" outlives the statement and can be bound as
        // SQLITE_STATIC.
        sqlite3_bind_text(insert, 2, mark.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, i);
        sqlite3_bind_text(insert, 4, "Boxcar", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 5, static_cast<int>(i * 2654435761LL % 60000));
        sqlite3_bind_text(insert, 6, note.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            fail(sqlite3_errmsg(db));
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    const double taken = seconds(start);
    sqlite3_close_v2(db);
    return taken;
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

    // A second connection to the same file plays the other program. Its writes bypass db, which is
    // why scatteredFollow has to call follow().
    sqlite3 *other = nullptr;
    if (sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("cannot open " + path);
    // Declared in order of dependence: at the end the proxy goes first, then the model, then db,
    // and the temporary directory only after them.
    DBAccess db(path.c_str(), false);
    TrainTableModel model(&db, nullptr);
    FindSortProxy proxy;
    proxy.setSourceModel(&model);

    // Times in seconds, started far above any real run so that the first round replaces them; the
    // fastest round is kept.
    double unsorted = 1e9, sorted = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // By turns, so that both see the same machine.
        proxy.sort(-1);
        // The two calls of a round get different numbers, 0 and 1, then 2 and 3, so each commit
        // adds a different step to Cost.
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
    // Shows the first figures before the long Undo part begins, even when the output goes to a
    // pipe.
    std::fflush(stdout);

    DeletedRows recorder;
    // Set only now, so the follow rounds above run without a recorder.
    db.setRecorder(&recorder);
    const std::string floorPath = QDir(dir.path()).filePath("floor.db").toStdString();
    double floor = 1e9, plain = 1e9, byCost = 1e9, byMark = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // The floor is measured on a new file each round, since it inserts the same train_id
        // values from 1 again.
        QFile::remove(QString::fromStdString(floorPath));
        floor = std::min(floor, insertFloor(floorPath, rows));
        proxy.sort(-1);
        plain = std::min(plain, undoDeleteAll(db, recorder));
        proxy.sort(CostColumn, Qt::AscendingOrder);
        byCost = std::min(byCost, undoDeleteAll(db, recorder));
        proxy.sort(ReportingMarkColumn, Qt::AscendingOrder);
        byMark = std::min(byMark, undoDeleteAll(db, recorder));
    }
    // The recorder was declared after db and is destroyed before it, so db must let go of the
    // pointer first.
    db.setRecorder(nullptr);
    // One check after the last round is enough for the count: rows lost in an earlier Undo would
    // be missing from the later Deletes too, and so still be missing here.
    if (proxy.rowCount() != rows)
        fail("the Undo left " + std::to_string(proxy.rowCount()) + " rows");
    std::printf("Undo of a Delete of all %d rows; floor (prepared INSERTs) %9.1f ms\n", rows,
                floor * 1000);
    // Each ratio divides by the same floor: 3 s against a floor of 2 s prints 1.50.
    std::printf("  unsorted %9.1f ms  ratio %5.2f\n", plain * 1000, plain / floor);
    std::printf("  sorted by Cost %9.1f ms  ratio %5.2f (goal <= 1.5)\n", byCost * 1000,
                byCost / floor);
    std::printf("  sorted by Reporting Mark %9.1f ms  ratio %5.2f (goal <= 1.5)\n", byMark * 1000,
                byMark / floor);
    return 0;
}
