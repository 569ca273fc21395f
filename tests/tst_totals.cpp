/*
 * Checks the record count and cost total that the data store reports against what SQLite computes
 * from the same file. Two connections work on it: the store under test, and a plain one that makes
 * changes as another program would and also supplies the expected figures. Where changes follow
 * one another, a list of steps goes to one helper, which runs each and compares after it; the
 * steps form one history, so a later one relies on the rows and ids left by those before. The lock
 * test steers transactions by hand and expects failures in place of figures.
 */
#include "cataloguefolder.h"
#include "dbaccess.h"
#include "failureof.h"
#include "recordrows.h"
#include "sqlitefile.h"

#include <QtTest>

#include <functional>
#include <vector>

namespace {

// A change to the file, by the data store or by another connection.
struct Step
{
    // Names the step in the failure message. The pointer is not owned, so its text has to outlive
    // the run, as the string literals used here do.
    const char *what;
    std::function<void()> run;
};

// After every step the figures equal a fresh COUNT and SUM of the file, asked in both orders
// and twice each, so that kept figures are checked as well as fresh ones.
void expectTotalsFollow(DBAccess &db, SqliteFile &other, const std::vector<Step> &steps)
{
    bool countFirst = true;
    for (const Step &step : steps) {
        step.run();
        // A check that fails within a step returns only from its lambda, so the failed flag is
        // what stops later steps from running on a wrong state.
        if (QTest::currentTestFailed())
            return;
        const qlonglong count = other.value("SELECT COUNT(*) FROM Trains").toLongLong();
        // SQL's sum as it is, a real where a cost is not an integer.
        const CostSum cost = sumOf(other.value("SELECT SUM(Cost) FROM Trains"));
        for (int ask = 0; ask < 2; ++ask) {
            qlonglong gotCount = 0;
            CostSum gotCost;
            if (countFirst) {
                gotCount = db.getRecordCount();
                gotCost = db.getTotalCost();
            } else {
                gotCost = db.getTotalCost();
                gotCount = db.getRecordCount();
            }
            QVERIFY2(gotCount == count && gotCost == cost,
                     qPrintable(QString("after \"%1\": %2 rows costing %3, the file holds %4 "
                                        "costing %5")
                                    .arg(step.what)
                                    .arg(gotCount)
                                    .arg(QString::fromStdString(gotCost.text()))
                                    .arg(count)
                                    .arg(QString::fromStdString(cost.text()))));
        }
        // Whichever figure is asked for first is the one that meets the change, so the two take
        // turns: count first after the first step, cost first after the second.
        countFirst = !countFirst;
    }
}

// Searches the store's loaded list, not the file, so it can return a record whose row another
// connection has deleted. When the id is missing it marks the test failed and returns null, since
// qFail itself does not leave the function.
TrainRecord *recordWithId(DBAccess &db, int id)
{
    for (int i = 0; i < db.getListSize(); ++i) {
        if (db.getRecord(i)->getId() == id)
            return db.getRecord(i);
    }
    QTest::qFail(qPrintable(QString("no record with id %1").arg(id)), __FILE__, __LINE__);
    return nullptr;
}

} // namespace

// The count of records and their total cost: kept in step with every commit, this
// connection's and other programs', beyond 32 bits, and reported as unknown under a lock.
class TestTotals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyTableGivesZeros();
    void totalsFollowEveryCommit();
    void totalsBeyond32Bits();
    void totalsCountTheNewRowsDefaultCost();
    void lockedFileFailsTotals();

private:
    QString path(const QString &name = "trains.db") const { return folder->filePath(name); }
    CatalogueFolder folder;
};

void TestTotals::init()
{
    QVERIFY(folder.begin());
}

void TestTotals::cleanup()
{
    folder.end();
}

void TestTotals::emptyTableGivesZeros()
{
    const QString file = path();
    // The row is made and then deleted to leave a table with no rows, where SQL's SUM is NULL
    // rather than 0; the total must still come out as 0.
    makeCatalogue(file, {{1, "ATSF", 10, "Boxcar", 50, "a"}});
    {
        SqliteFile other(file);
        other.exec("DELETE FROM Trains");
    }
    DBAccess db(file.toUtf8().constData(), false);
    QCOMPARE(db.getListSize(), 0);
    QCOMPARE(db.getRecordCount(), 0);
    QCOMPARE(db.getTotalCost(), int64_t(0));
}

void TestTotals::totalsFollowEveryCommit()
{
    const QString file = path();
    makeCatalogue(file,
                  {{1, "A", 1, "T", 10, ""}, {2, "B", 2, "T", 20, ""}, {3, "C", 3, "T", 30, ""}});
    DBAccess db(file.toUtf8().constData(), false);
    SqliteFile other(file);
    auto setCost = [&](int id, int cost) {
        TrainRecord *record = recordWithId(db, id);
        if (!record)
            return;
        record->setCost(cost);
        db.updateRecord(record);
    };
    auto remove = [&](int id) {
        if (TrainRecord *record = recordWithId(db, id))
            db.deleteRecord(record);
    };

    // Ids 5 and 6 in the steps are the rows of the first two store adds. Before the first of them
    // the file holds costs of 40, 25 and 30, so 95 in three rows. Deleting the row already gone
    // needs the list still to hold id 1, and must lower neither figure.
    expectTotalsFollow(
        db, other,
        {
            {"loading", [] {}},
            {"other inserts",
             [&] { other.exec("INSERT INTO Trains (train_id, Cost) VALUES (4, 40)"); }},
            {"other deletes", [&] { other.exec("DELETE FROM Trains WHERE train_id = 1"); }},
            {"other changes a cost",
             [&] { other.exec("UPDATE Trains SET Cost = 25 WHERE train_id = 2"); }},
            {"other changes a text only",
             [&] { other.exec("UPDATE Trains SET Notes = 'x' WHERE train_id = 3"); }},
            {"store adds", [&] { db.newRecord(); }},
            // The record still holds 20; the file's 25 is what the total loses.
            {"store changes a cost", [&] { setCost(2, 99); }},
            {"store deletes", [&] { remove(3); }},
            {"store deletes a row already gone", [&] { remove(1); }},
            {"other changes a cost, store adds straight after",
             [&] {
                 // No figures are asked for between the two writes, so a store that just added its
                 // new row to the kept total would miss the rise from 40 to 41.
                 other.exec("UPDATE Trains SET Cost = 41 WHERE train_id = 4");
                 db.newRecord();
             }},
            {"other inserts, store changes a cost straight after",
             [&] {
                 other.exec("INSERT INTO Trains (train_id, Cost) VALUES (10, 1000)");
                 setCost(5, 5);
             }},
            {"other changes the cost that the store overwrites",
             [&] {
                 // The last total counted 99 for this row, but the file holds 7000 by the time of
                 // the write. The new total must count 1, a net fall of 98.
                 other.exec("UPDATE Trains SET Cost = 7000 WHERE train_id = 2");
                 setCost(2, 1);
             }},
            {"other deletes the row that the store deletes",
             [&] {
                 other.exec("DELETE FROM Trains WHERE train_id = 6");
                 remove(6);
             }},
            {"store's write refused by a trigger",
             [&] {
                 other.exec("CREATE TRIGGER refuse BEFORE UPDATE OF Notes ON Trains "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
                 // Creating the trigger changed the file, so the total is asked for here, before
                 // the refused write, which must then leave it alone.
                 db.getTotalCost();
                 TrainRecord *record = recordWithId(db, 2);
                 record->setCost(3000);
                 // The trigger watches Notes although only the cost was set, so the store's update
                 // names that column too. The file still holds 1 for this row, not the 3000 set in
                 // memory.
                 QCOMPARE(failureOf([&] { db.updateRecord(record); }),
                          QString("Can't execute prepared statement: refused"));
                 other.exec("DROP TRIGGER refuse");
             }},
            {"other adds a trigger that deletes more",
             [&] {
                 // Deleting id 5 will now take id 10 with it: two rows and 5 + 1000 off the total
                 // from one delete by the store.
                 other.exec("CREATE TRIGGER more AFTER DELETE ON Trains WHEN OLD.train_id = 5 "
                            "BEGIN DELETE FROM Trains WHERE train_id = 10; END");
             }},
            {"store's delete fires it", [&] { remove(5); }},
            {"other adds a trigger that prices new rows",
             [&] {
                 // The trigger sets the cost after the insert, so the total must rise by 300
                 // whatever cost the store's insert gave.
                 other.exec("CREATE TRIGGER price AFTER INSERT ON Trains BEGIN "
                            "UPDATE Trains SET Cost = 300 WHERE train_id = NEW.train_id; END");
             }},
            {"store's insert fires it", [&] { db.newRecord(); }},
            {"other stores a real cost",
             [&] { other.exec("UPDATE Trains SET Cost = 2.5 WHERE train_id = 4"); }},
            {"store adds beside the real cost", [&] { db.newRecord(); }},
            {"other empties the table", [&] { other.exec("DELETE FROM Trains"); }},
            {"store adds to the empty table", [&] { db.newRecord(); }},
        });
}

void TestTotals::totalsBeyond32Bits()
{
    const QString file = path();
    makeCatalogue(file,
                  {{1, "A", 1, "T", qlonglong(2000000000), ""},
                   {2, "B", 2, "T", qlonglong(2000000000), ""},
                   {3, "C", 3, "T", 500, ""}});
    DBAccess db(file.toUtf8().constData(), false);
    // 2000000000 twice plus 500 is past the signed 32-bit maximum of 2147483647; the 3000000000
    // added below makes 7000000500, past the unsigned one of 4294967295 too.
    QCOMPARE(db.getTotalCost(), int64_t(4000000500));
    SqliteFile other(file);

    expectTotalsFollow(
        db, other,
        {
            {"loading", [] {}},
            {"other adds 3000000000",
             [&] { other.exec("INSERT INTO Trains (train_id, Cost) VALUES (4, 3000000000)"); }},
            // The record holds the stored cost, which its write leaves as it was.
            {"store writes a wide cost back",
             [&] {
                 TrainRecord *record = recordWithId(db, 1);
                 QVERIFY(record->getCost() == StoredNumber(2000000000));
                 db.updateRecord(record);
             }},
            {"store deletes a wide cost", [&] { db.deleteRecord(recordWithId(db, 2)); }},
            {"store adds", [&] { db.newRecord(); }},
            {"other adds 2^40",
             [&] { other.exec("INSERT INTO Trains (train_id, Cost) VALUES (20, 1099511627776)"); }},
            {"store changes a cost",
             [&] {
                 TrainRecord *record = recordWithId(db, 3);
                 record->setCost(65535);
                 db.updateRecord(record);
             }},
        });
}

void TestTotals::totalsCountTheNewRowsDefaultCost()
{
    // A file made by another tool may give new rows a cost of their own.
    const QString file = path();
    {
        SqliteFile other(file);
        // The table is created by hand because its defaults are what is tested: the total goes
        // from 100 to 125 and 150 as the two store adds bring 25 each.
        other.exec("CREATE TABLE Trains (train_id INTEGER PRIMARY KEY NOT NULL, "
                   "Reporting_Mark TEXT, Road_Num INTEGER DEFAULT 9, Type TEXT, "
                   "Cost INTEGER DEFAULT 25, Notes TEXT DEFAULT 'none');"
                   "INSERT INTO Trains (train_id, Cost) VALUES (1, 100)");
    }
    DBAccess db(file.toUtf8().constData(), false);
    QCOMPARE(db.getTotalCost(), int64_t(100));
    SqliteFile other(file);
    expectTotalsFollow(db, other,
                       {
                           {"store adds",
                            [&] {
                                const TrainRecord *record = db.newRecord();
                                QVERIFY(record->getCost() == StoredNumber(25));
                                QVERIFY(record->getRoadNumber() == StoredNumber(9));
                            }},
                           {"store adds again", [&] { db.newRecord(); }},
                       });
}

void TestTotals::lockedFileFailsTotals()
{
    const QString file = path();
    makeCatalogue(file, {{1, "ATSF", 10, "Boxcar", 10, "a"}, {2, "UP", 11, "Hopper", 20, "b"}});
    DBAccess db(file.toUtf8().constData(), false);
    SqliteFile other(file);
    // Figures kept from before the lock must not hide it.
    QCOMPARE(db.getRecordCount(), 2);
    QCOMPARE(db.getTotalCost(), int64_t(30));

    // An exclusive transaction keeps the store's connection from even reading the file, so it
    // cannot tell whether its kept figures still hold.
    QVERIFY(other.exec("BEGIN EXCLUSIVE"));
    QCOMPARE(failureOf([&] { db.getRecordCount(); }), QString("No records"));
    QCOMPARE(failureOf([&] { db.getTotalCost(); }), QString("No cost"));
    // Asked again because the first failure must not leave the old 30 to be handed out on the next
    // call.
    QCOMPARE(failureOf([&] { db.getTotalCost(); }), QString("No cost"));
    QCOMPARE(db.getListSize(), 2);
    QVERIFY(other.exec("ROLLBACK"));
    QCOMPARE(db.getTotalCost(), int64_t(30));
    QCOMPARE(db.getRecordCount(), 2);

    // The lock holder's committed change shows once the lock is gone.
    QVERIFY(other.exec("BEGIN EXCLUSIVE"));
    QVERIFY(other.exec("INSERT INTO Trains (train_id, Cost) VALUES (3, 5)"));
    QCOMPARE(failureOf([&] { db.getTotalCost(); }), QString("No cost"));
    QCOMPARE(failureOf([&] { db.getRecordCount(); }), QString("No records"));
    QVERIFY(other.exec("COMMIT"));
    QCOMPARE(db.getRecordCount(), 3);
    QCOMPARE(db.getTotalCost(), int64_t(35));

    // A change that is written but not committed does not count yet.
    QVERIFY(other.exec("BEGIN IMMEDIATE; INSERT INTO Trains (train_id, Cost) VALUES (4, 7)"));
    // BEGIN IMMEDIATE holds off other writers but not readers, so the store answers here, with 35
    // and not 42.
    QCOMPARE(db.getRecordCount(), 3);
    QCOMPARE(db.getTotalCost(), int64_t(35));
    // The commit needs the file free of readers, so it also shows that the store's queries left no
    // read lock behind.
    QVERIFY(other.exec("COMMIT"));
    QCOMPARE(db.getRecordCount(), 4);
    QCOMPARE(db.getTotalCost(), int64_t(42));
}

QTEST_APPLESS_MAIN(TestTotals)
#include "tst_totals.moc"
