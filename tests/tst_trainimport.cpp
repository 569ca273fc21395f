// The import command on real files: all or nothing, the follow held off while it is open,
// one announcement at the commit, new train_ids for every kind of Trains another tool makes,
// and the refusals of a row that cannot be added.

#include "cataloguefolder.h"
#include "dbaccess.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "trainimport.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Fields left unset are written as NULL, so a train made here has only a mark and, if given, a
// cost.
ImportedTrain train(const char *mark, std::optional<uint16_t> cost = std::nullopt)
{
    ImportedTrain values;
    values.reportingMark = std::string(mark);
    values.cost = cost;
    return values;
}

} // namespace

class TestTrainImport : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void committedInOneAnnouncement();
    void nothingWithoutCommit();
    void failedRowWritesNothing();
    void followWaits();
    void shapes_data();
    void shapes();
    void viewRefused();
    void skippedRowRefused();
    void idBeyond32Bits();

private:
    CatalogueFolder folder;
    QString three;
};

void TestTrainImport::init()
{
    QVERIFY(folder.begin());
    three = folder.catalogue("three.db", threeTrains());
}

void TestTrainImport::committedInOneAnnouncement()
{
    DBAccess db(three.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watch(&model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy totals(&model, &TrainTableModel::totalsChanged);
    {
        TrainImport import(db);
        import.add(train("SP", 20));
        // A row at the edges: 4294967295 is the largest unsigned 32-bit value, the empty type must
        // stay apart from NULL, and the length 5 keeps the zero byte at which a plain literal
        // would end.
        ImportedTrain full;
        full.roadNumber = 4294967295u;
        full.type = std::string("");
        full.notes = std::string("ab\0cd", 5);
        import.add(full);
        QCOMPARE(import.size(), 2);
        // Rows added so far are only pending, so the model may announce nothing before the commit.
        QCOMPARE(inserted.size(), 0);
        import.commit();
    }
    QCOMPARE(inserted.size(), 1);
    // rowsInserted carries the parent, the first and the last row, so one signal for 3 to 4 covers
    // both trains.
    QCOMPARE(inserted[0][1].toInt(), 3);
    QCOMPARE(inserted[0][2].toInt(), 4);
    QVERIFY(!totals.isEmpty());
    const Totals last = totals.last()[0].value<Totals>();
    QCOMPARE(last.count(), 5);
    // The three trains cost 65585; SP adds 20 and the unset cost of the second row adds nothing.
    QCOMPARE(last.cost(), qint64(65605));
    const QVariant null;
    const QVector<QVariantList> stored = storedTrains(three);
    QCOMPARE(stored[3], QVariantList({13, QByteArray("SP"), null, null, 20, null}));
    QCOMPARE(stored[4],
             QVariantList(
                 {14, null, qlonglong(4294967295), QByteArray(""), null, QByteArray("ab\0cd", 5)}));
    QCOMPARE(db.getRecord(3)->getId(), 13);
    QCOMPARE(db.getRecord(4)->getRoadNumber(), 4294967295u);
    QCOMPARE(db.getRecord(4)->getNotes(), std::string("ab\0cd", 5));
    QCOMPARE(db.getTotals().cost(), qint64(65605));
}

void TestTrainImport::nothingWithoutCommit()
{
    const QVector<QVariantList> before = storedTrains(three);
    DBAccess db(three.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    {
        // Left without a commit, the import is undone when the block ends, which must take back
        // all 50000 rows and the 50000 they add to the cost.
        TrainImport import(db);
        for (int row = 0; row < 50000; ++row)
            import.add(train("SP", 1));
    }
    QCOMPARE(storedTrains(three), before);
    QCOMPARE(db.getListSize(), 3);
    QCOMPARE(inserted.size(), 0);
    const Totals after = db.getTotals();
    QCOMPARE(after.count(), 3);
    QCOMPARE(after.cost(), qint64(65585));
    // The connection takes the next command as before.
    db.newRecord();
    // storedTrains reads the file by its path, so a transaction still open after the abandoned
    // import would hide the new row and leave 3.
    QCOMPARE(storedTrains(three).size(), 4);
}

void TestTrainImport::failedRowWritesNothing()
{
    SqliteFile(three).exec("CREATE TRIGGER refuse BEFORE INSERT ON Trains WHEN "
                           "NEW.Reporting_Mark = 'BAD' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QVector<QVariantList> before = storedTrains(three);
    DBAccess db(three.toUtf8().constData(), false);
    {
        TrainImport import(db);
        import.add(train("SP"));
        // RAISE(ABORT) undoes only the refused insert. SP's row stays pending in the transaction
        // until the import goes out of scope, so the file is compared after the block.
        try {
            import.add(train("BAD"));
            QFAIL("the refused row was taken");
        } catch (const DBException &e) {
            QCOMPARE(QString(e.getMessage()), QString("Can't execute prepared statement: refused"));
        }
    }
    QCOMPARE(storedTrains(three), before);
    QCOMPARE(db.getListSize(), 3);
}

void TestTrainImport::followWaits()
{
    DBAccess db(three.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watch(&model);
    {
        TrainImport import(db);
        import.add(train("SP"));
        // What the import inserted is this connection's own: a follow would take it for
        // another program's rows.
        QCOMPARE(db.followStep(), FollowStatus::Locked);
        QCOMPARE(model.rowCount(), 3);
        import.commit();
    }
    QCOMPARE(model.rowCount(), 4);
    // The follow runs again, and must not take the committed row for a change from outside.
    QCOMPARE(db.followStep(), FollowStatus::Unchanged);
    QCOMPARE(model.rowCount(), 4);
}

void TestTrainImport::shapes_data()
{
    QTest::addColumn<QString>("create");
    // Only the exact type INTEGER makes a primary key an alias of the rowid. With INT, SQLite
    // leaves an omitted train_id NULL, so the insert has to supply the id itself.
    QTest::newRow("train_id not the rowid")
        << "CREATE TABLE Trains (train_id INT PRIMARY KEY, Reporting_Mark TEXT, Road_Num "
           "INTEGER, Type TEXT, Cost INTEGER, Notes TEXT)";
    QTest::newRow("no key at all") << "CREATE TABLE Trains (train_id, Reporting_Mark, Road_Num, "
                                      "Type, Cost, Notes, Colour TEXT DEFAULT 'red')";
    // Such a table has no rowid at all, so the last inserted rowid cannot tell the new id.
    QTest::newRow("without rowid")
        << "CREATE TABLE Trains (train_id INTEGER PRIMARY KEY, Reporting_Mark TEXT, Road_Num "
           "INTEGER, Type TEXT, Cost INTEGER, Notes TEXT) WITHOUT ROWID";
}

void TestTrainImport::shapes()
{
    QFETCH(QString, create);

    const QString path = folder->filePath("other.db");
    {
        SqliteFile file(path);
        QVERIFY(file.exec(create));
        // The largest id is stored first, so new ids must follow the maximum, giving 41 and 42;
        // counting on from the last row would give 8, and counting rows would give 3.
        QVERIFY(file.exec("INSERT INTO Trains (train_id, Reporting_Mark) VALUES (40, 'A'), "
                          "(7, 'B')"));
    }
    DBAccess db(path.toUtf8().constData(), false);
    {
        TrainImport import(db);
        import.add(train("SP", 5));
        import.add(train("UP", 6));
        import.commit();
    }
    QCOMPARE(SqliteFile(path).rows("SELECT train_id, Reporting_Mark, Cost FROM Trains "
                                   "WHERE train_id > 40 ORDER BY train_id"),
             QVector<QVariantList>({{41, QByteArray("SP"), 5}, {42, QByteArray("UP"), 6}}));
    QCOMPARE(db.getListSize(), 4);
    // The new records stand after the two loaded ones in the list, in the order they were added.
    QCOMPARE(db.getRecord(2)->getId(), 41);
    QCOMPARE(db.getRecord(3)->getId(), 42);
}

void TestTrainImport::viewRefused()
{
    const QString path = folder->filePath("view.db");
    {
        SqliteFile file(path);
        QVERIFY(file.exec("CREATE TABLE t (train_id INTEGER PRIMARY KEY, Reporting_Mark, "
                          "Road_Num, Type, Cost, Notes); CREATE VIEW Trains AS SELECT * FROM t"));
    }
    DBAccess db(path.toUtf8().constData(), false);
    try {
        // The refusal must come from the constructor, before any row is added. Opening a file
        // whose Trains is a view is allowed, so DBAccess sits outside the try.
        TrainImport import(db);
        QFAIL("an import into a view began");
    } catch (const DBException &e) {
        QCOMPARE(QString(e.getMessage()),
                 QString("Can't execute prepared statement: Trains is a view, which Consistra "
                         "cannot change"));
    }
}

void TestTrainImport::skippedRowRefused()
{
    // RAISE(IGNORE) drops the insert without an error, so SQLite reports success and the import
    // has to notice that no row came of it.
    SqliteFile(three).exec("CREATE TRIGGER skip BEFORE INSERT ON Trains BEGIN SELECT "
                           "RAISE(IGNORE); END");
    DBAccess db(three.toUtf8().constData(), false);
    TrainImport import(db);
    try {
        import.add(train("SP"));
        QFAIL("a skipped row was taken for added");
    } catch (const DBException &e) {
        QCOMPARE(QString(e.getMessage()),
                 QString("Can't execute prepared statement: no row was added"));
    }
}

void TestTrainImport::idBeyond32Bits()
{
    // 2147483647 is the largest signed 32-bit value, so the next id is 2147483648, which SQLite
    // could store but a 32-bit id could not hold.
    SqliteFile(three).exec(
        "INSERT INTO Trains (train_id, Reporting_Mark) VALUES (2147483647, 'LAST')");
    const QVector<QVariantList> before = storedTrains(three);
    DBAccess db(three.toUtf8().constData(), false);
    {
        TrainImport import(db);
        try {
            import.add(train("SP"));
            QFAIL("a train_id beyond 32 bits was taken");
        } catch (const DBException &e) {
            QCOMPARE(QString(e.getMessage()),
                     QString("Can't execute prepared statement: the new train_id 2147483648 "
                             "does not fit in 32 bits"));
        }
    }
    // The rows to compare with were read after LAST went in, so equality means that only the
    // import's row is absent.
    QCOMPARE(storedTrains(three), before);
}

// An application object without a GUI is enough, as the model is used with no view or window.
QTEST_GUILESS_MAIN(TestTrainImport)
#include "tst_trainimport.moc"
