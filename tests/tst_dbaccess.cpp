#include "dbaccess.h"
#include "debugcapture.h"
#include "failureof.h"
#include "openfiles.h"
#include "sqlitefile.h"

#include <QtTest>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

const QStringList createTableLines = {
    "CREATE TABLE \"Trains\" (train_id INTEGER PRIMARY KEY NOT NULL,",
    " Reporting_Mark TEXT,",
    " Road_Num INTEGER,",
    " Type TEXT,",
    " Cost INTEGER,",
    " Notes TEXT )",
};

QString storedCreateText(const QString &path)
{
    SqliteFile file(path);
    return QString::fromUtf8(
        file.value("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Trains'")
            .toByteArray());
}

// A change to the file, by the data store or by another connection.
struct Step
{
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
        if (QTest::currentTestFailed())
            return;
        const qlonglong count = other.value("SELECT COUNT(*) FROM Trains").toLongLong();
        const qlonglong cost
            = other.value("SELECT CAST(COALESCE(SUM(Cost), 0) AS INTEGER) FROM Trains")
                  .toLongLong();
        for (int ask = 0; ask < 2; ++ask) {
            qlonglong gotCount = 0;
            qlonglong gotCost = 0;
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
                                    .arg(gotCost)
                                    .arg(count)
                                    .arg(cost)));
        }
        countFirst = !countFirst;
    }
}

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

class TestDBAccess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newDatabaseOnMissingPath();
    void storedCreateTableText();
    void newDatabaseKeepsOtherTables();
    void refusedFile_data();
    void refusedFile();
    void nullColumnsLoadEmpty();
    void storedNumbersAsLoaded_data();
    void storedNumbersAsLoaded();
    void trainIdRange_data();
    void trainIdRange();
    void getRecordBounds_data();
    void getRecordBounds();
    void emptyTableGivesZeros();
    void totalsFollowEveryCommit();
    void totalsBeyond32Bits();
    void totalsCountTheNewRowsDefaultCost();
    void lockedFileFailsTotals();

private:
    QString path(const QString &name = "trains.db") const { return folder->filePath(name); }
    std::unique_ptr<QTemporaryDir> folder;
};

void TestDBAccess::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestDBAccess::cleanup()
{
    folder.reset();
}

void TestDBAccess::newDatabaseOnMissingPath()
{
    const QString file = path();
    DBAccess db(file.toUtf8().constData(), true);
    QVERIFY(QFile::exists(file));
    QCOMPARE(db.getRecordCount(), 0);
    QCOMPARE(db.getTotalCost(), int64_t(0));
    QCOMPARE(db.getListSize(), 0);

    SqliteFile check(file);
    QCOMPARE(check.rows("SELECT type, name FROM sqlite_master"),
             QVector<QVariantList>({{QByteArray("table"), QByteArray("Trains")}}));
    QCOMPARE(check.value("PRAGMA encoding").toByteArray(), QByteArray("UTF-8"));
    QVERIFY(check.integrityOk());
}

void TestDBAccess::storedCreateTableText()
{
    const QString file = path();
    {
        DBAccess db(file.toUtf8().constData(), true);
    }
    const QString stored = storedCreateText(file);
    QCOMPARE(stored.split('\n'), createTableLines);
    QCOMPARE(stored, createTableLines.join('\n'));
}

void TestDBAccess::newDatabaseKeepsOtherTables()
{
    const QString file = path();
    {
        SqliteFile other(file);
        other.exec("CREATE TABLE Owners (name TEXT, since INTEGER);"
                   "INSERT INTO Owners VALUES ('Ann', 1987), ('Bo', NULL)");
    }
    {
        DBAccess db(file.toUtf8().constData(), true);
        QCOMPARE(db.getRecordCount(), 0);
        QCOMPARE(db.getTotalCost(), int64_t(0));
        QCOMPARE(db.getListSize(), 0);
    }
    SqliteFile check(file);
    QCOMPARE(check.rows("SELECT name FROM sqlite_master ORDER BY name"),
             QVector<QVariantList>({{QByteArray("Owners")}, {QByteArray("Trains")}}));
    QCOMPARE(check.rows("SELECT name, since FROM Owners ORDER BY name"),
             QVector<QVariantList>(
                 {{QByteArray("Ann"), qlonglong(1987)}, {QByteArray("Bo"), QVariant()}}));
    QCOMPARE(storedCreateText(file), createTableLines.join('\n'));
}

void TestDBAccess::refusedFile_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("message");

    QTest::newRow("open: no file")
        << "missing" << false << "Can't open database: unable to open database file";
    QTest::newRow("open: not a database")
        << "text" << false << "Can't create prepared statement: file is not a database";
    QTest::newRow("open: no Trains table")
        << "other tables" << false << "Can't create prepared statement: no such table: Trains";
    QTest::newRow("open: Trains without Notes")
        << "no notes" << false << "Can't create prepared statement: no such column: Notes";
    QTest::newRow("open: locked") << "locked" << false
                                  << "Can't create prepared statement: database is locked";
    QTest::newRow("new: Trains exists")
        << "catalogue" << true << "Can't create database: table \"Trains\" already exists";
    QTest::newRow("new: not a database")
        << "text" << true << "Can't create database: file is not a database";
    QTest::newRow("new: no such folder")
        << "missing folder" << true << "Can't open database: unable to open database file";
    QTest::newRow("new: locked") << "locked" << true << "Can't create database: database is locked";
}

void TestDBAccess::refusedFile()
{
    QFETCH(QString, fixture);
    QFETCH(bool, create);
    QFETCH(QString, message);

    const QString file = path(fixture == "missing folder" ? "nowhere/trains.db" : "trains.db");
    if (fixture == "catalogue" || fixture == "locked") {
        makeCatalogue(file, {{1, "ATSF", 10, "Boxcar", 50, "a"}, {2, "UP", 11, "Hopper", 60, "b"}});
    } else if (fixture == "other tables" || fixture == "no notes") {
        SqliteFile other(file);
        other.exec(fixture == "other tables"
                       ? "CREATE TABLE Owners (name TEXT); INSERT INTO Owners VALUES ('Ann')"
                       : "CREATE TABLE Trains (train_id INTEGER PRIMARY KEY, Reporting_Mark TEXT, "
                         "Road_Num INTEGER, Type TEXT, Cost INTEGER);"
                         "INSERT INTO Trains VALUES (1, 'ATSF', 10, 'Boxcar', 50)");
    } else if (fixture == "text") {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray("Rolling stock, written down by hand.\n").repeated(64));
    }
    const bool existed = QFile::exists(file);
    const QByteArray before = contents(file);

    std::unique_ptr<SqliteFile> locker;
    if (fixture == "locked") {
        locker = std::make_unique<SqliteFile>(file);
        QVERIFY(locker->exec("BEGIN EXCLUSIVE"));
    }
    QCOMPARE(failureOf([&] { DBAccess db(file.toUtf8().constData(), create); }), message);
    locker.reset();

    // The failed construction left no descriptor, journal, lock or change behind.
    QCOMPARE(descriptorsInto(folder->path()), QStringList());
    QCOMPARE(QFile::exists(file), existed);
    QCOMPARE(contents(file), before);
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files),
             existed ? QStringList {"trains.db"} : QStringList());
    if (fixture == "catalogue" || fixture == "locked") {
        {
            SqliteFile other(file);
            QCOMPARE(other.tryExec("BEGIN EXCLUSIVE; ROLLBACK"), 0);
        }
        const QString moved = path("moved.db");
        QVERIFY(QFile::rename(file, moved));
        DBAccess db(moved.toUtf8().constData(), false);
        QCOMPARE(db.getListSize(), 2);
        QCOMPARE(db.getTotalCost(), int64_t(110));
    }
}

void TestDBAccess::nullColumnsLoadEmpty()
{
    const QString file = path();
    makeCatalogue(file, {{5, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    DBAccess db(file.toUtf8().constData(), false);
    QCOMPARE(db.getListSize(), 1);
    const TrainRecord *record = db.getRecord(0);
    QVERIFY(record);
    QCOMPARE(record->getId(), 5);
    QCOMPARE(record->getReportingMark(), std::string());
    QCOMPARE(record->getRoadNumber(), 0u);
    QCOMPARE(record->getType(), std::string());
    QCOMPARE(int(record->getCost()), 0);
    QCOMPARE(record->getNotes(), std::string());
    QCOMPARE(db.getRecordCount(), 1);
    QCOMPARE(db.getTotalCost(), int64_t(0));
}

void TestDBAccess::storedNumbersAsLoaded_data()
{
    QTest::addColumn<qlonglong>("storedRoad");
    QTest::addColumn<qlonglong>("storedCost");
    QTest::addColumn<uint>("road");
    QTest::addColumn<int>("cost");

    QTest::newRow("cost 65535") << qlonglong(7) << qlonglong(65535) << 7u << 65535;
    QTest::newRow("cost 65536") << qlonglong(7) << qlonglong(65536) << 7u << 0;
    QTest::newRow("cost 65537") << qlonglong(7) << qlonglong(65537) << 7u << 1;
    QTest::newRow("cost -1") << qlonglong(7) << qlonglong(-1) << 7u << 65535;
    QTest::newRow("road -1") << qlonglong(-1) << qlonglong(3) << 4294967295u << 3;
    QTest::newRow("road 2147483648") << qlonglong(2147483648LL) << qlonglong(3) << 2147483648u << 3;
    QTest::newRow("road 4294967295") << qlonglong(4294967295LL) << qlonglong(3) << 4294967295u << 3;
}

void TestDBAccess::storedNumbersAsLoaded()
{
    QFETCH(qlonglong, storedRoad);
    QFETCH(qlonglong, storedCost);
    QFETCH(uint, road);
    QFETCH(int, cost);

    const QString file = path();
    makeCatalogue(file, {{1, "ATSF", storedRoad, "Boxcar", storedCost, "n"}});
    DBAccess db(file.toUtf8().constData(), false);
    const TrainRecord *record = db.getRecord(0);
    QVERIFY(record);
    QCOMPARE(record->getRoadNumber(), road);
    QCOMPARE(int(record->getCost()), cost);
    // The total adds what the file holds, not the 16-bit costs of the records.
    QCOMPARE(db.getTotalCost(), int64_t(storedCost));
}

void TestDBAccess::trainIdRange_data()
{
    QTest::addColumn<qlonglong>("id");
    QTest::addColumn<QString>("message");

    QTest::newRow("2147483647") << qlonglong(2147483647) << QString();
    QTest::newRow("-2147483648") << qlonglong(-2147483648LL) << QString();
    QTest::newRow("2147483648") << qlonglong(2147483648LL)
                                << "Can't read from database: train_id 2147483648 does not fit "
                                   "in 32 bits";
    QTest::newRow("-2147483649") << qlonglong(-2147483649LL)
                                 << "Can't read from database: train_id -2147483649 does not fit "
                                    "in 32 bits";
    // Cut to 32 bits it would be 1, the id of the other row.
    QTest::newRow("4294967297") << qlonglong(4294967297LL)
                                << "Can't read from database: train_id 4294967297 does not fit "
                                   "in 32 bits";
}

void TestDBAccess::trainIdRange()
{
    QFETCH(qlonglong, id);
    QFETCH(QString, message);

    const QString file = path();
    makeCatalogue(file, {{1, "ATSF", 10, "Boxcar", 50, "a"}, {id, "UP", 11, "Hopper", 60, "b"}});
    if (message.isEmpty()) {
        DBAccess db(file.toUtf8().constData(), false);
        QCOMPARE(db.getListSize(), 2);
        QCOMPARE(db.getRecordCount(), 2);
        QVector<qlonglong> ids;
        for (int i = 0; i < db.getListSize(); ++i)
            ids << db.getRecord(i)->getId();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, QVector<qlonglong>({std::min(id, 1LL), std::max(id, 1LL)}));
    } else {
        QCOMPARE(failureOf([&] { DBAccess db(file.toUtf8().constData(), false); }), message);
        QCOMPARE(descriptorsInto(folder->path()), QStringList());
    }
}

void TestDBAccess::getRecordBounds_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id"); // 0: no record there

    QTest::newRow("first") << 3 << 0 << 1;
    QTest::newRow("last: n - 1") << 3 << 2 << 3;
    QTest::newRow("n") << 3 << 3 << 0;
    QTest::newRow("-1") << 3 << -1 << 0;
    QTest::newRow("int min") << 3 << std::numeric_limits<int>::min() << 0;
    QTest::newRow("int max") << 3 << std::numeric_limits<int>::max() << 0;
    QTest::newRow("empty list: 0") << 0 << 0 << 0;
}

void TestDBAccess::getRecordBounds()
{
    QFETCH(int, rows);
    QFETCH(int, index);
    QFETCH(int, id);

    const QString file = path();
    QVector<TrainRow> fixture;
    for (int i = 1; i <= rows; ++i)
        fixture.push_back({i, QString("M%1").arg(i), i, "T", i, "n"});
    makeCatalogue(file, fixture);
    DBAccess db(file.toUtf8().constData(), false);
    QCOMPARE(db.getListSize(), rows);

    TrainRecord *record = nullptr;
    {
        DebugCapture capture;
        record = db.getRecord(index);
    }
    if (id == 0) {
        QCOMPARE(record, static_cast<TrainRecord *>(nullptr));
        QCOMPARE(debugLines, QStringList {"RETURN NULL"});
    } else {
        QVERIFY(record);
        QCOMPARE(record->getId(), id);
        QCOMPARE(record->getReportingMark(), QString("M%1").arg(id).toStdString());
        QCOMPARE(debugLines, QStringList());
    }
}

void TestDBAccess::emptyTableGivesZeros()
{
    const QString file = path();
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

void TestDBAccess::totalsFollowEveryCommit()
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
        record->setCost(static_cast<uint16_t>(cost));
        db.updateRecord(record);
    };
    auto remove = [&](int id) {
        if (TrainRecord *record = recordWithId(db, id))
            db.deleteRecord(record);
    };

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
                 db.getTotalCost();
                 TrainRecord *record = recordWithId(db, 2);
                 record->setCost(3000);
                 QCOMPARE(failureOf([&] { db.updateRecord(record); }),
                          QString("Can't execute prepared statement: refused"));
                 other.exec("DROP TRIGGER refuse");
             }},
            {"other adds a trigger that deletes more",
             [&] {
                 other.exec("CREATE TRIGGER more AFTER DELETE ON Trains WHEN OLD.train_id = 5 "
                            "BEGIN DELETE FROM Trains WHERE train_id = 10; END");
             }},
            {"store's delete fires it", [&] { remove(5); }},
            {"other adds a trigger that prices new rows",
             [&] {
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

void TestDBAccess::totalsBeyond32Bits()
{
    const QString file = path();
    makeCatalogue(file,
                  {{1, "A", 1, "T", qlonglong(2000000000), ""},
                   {2, "B", 2, "T", qlonglong(2000000000), ""},
                   {3, "C", 3, "T", 500, ""}});
    DBAccess db(file.toUtf8().constData(), false);
    QCOMPARE(db.getTotalCost(), int64_t(4000000500));
    SqliteFile other(file);

    expectTotalsFollow(
        db, other,
        {
            {"loading", [] {}},
            {"other adds 3000000000",
             [&] { other.exec("INSERT INTO Trains (train_id, Cost) VALUES (4, 3000000000)"); }},
            // The record holds only the low 16 bits, which replace the stored cost.
            {"store writes a wide cost back",
             [&] {
                 TrainRecord *record = recordWithId(db, 1);
                 QCOMPARE(int(record->getCost()), 2000000000 % 65536);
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

void TestDBAccess::totalsCountTheNewRowsDefaultCost()
{
    // A file made by another tool may give new rows a cost of their own.
    const QString file = path();
    {
        SqliteFile other(file);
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
                                QCOMPARE(int(record->getCost()), 25);
                                QCOMPARE(record->getRoadNumber(), 9u);
                            }},
                           {"store adds again", [&] { db.newRecord(); }},
                       });
}

void TestDBAccess::lockedFileFailsTotals()
{
    const QString file = path();
    makeCatalogue(file, {{1, "ATSF", 10, "Boxcar", 10, "a"}, {2, "UP", 11, "Hopper", 20, "b"}});
    DBAccess db(file.toUtf8().constData(), false);
    SqliteFile other(file);
    // Figures kept from before the lock must not hide it.
    QCOMPARE(db.getRecordCount(), 2);
    QCOMPARE(db.getTotalCost(), int64_t(30));

    QVERIFY(other.exec("BEGIN EXCLUSIVE"));
    QCOMPARE(failureOf([&] { db.getRecordCount(); }), QString("No records"));
    QCOMPARE(failureOf([&] { db.getTotalCost(); }), QString("No cost"));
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
    QCOMPARE(db.getRecordCount(), 3);
    QCOMPARE(db.getTotalCost(), int64_t(35));
    QVERIFY(other.exec("COMMIT"));
    QCOMPARE(db.getRecordCount(), 4);
    QCOMPARE(db.getTotalCost(), int64_t(42));
}

QTEST_APPLESS_MAIN(TestDBAccess)
#include "tst_dbaccess.moc"
