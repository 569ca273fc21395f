/*
 * Runs DBAccess on real SQLite files and compares what it reports with what the file holds. A test
 * writes its fixture first, then constructs DBAccess with a flag that picks between creating the
 * Trains table and loading one that exists, since the tests expect count, total and list to be
 * ready once the constructor returns. The file is then read through SqliteFile, a connection of
 * its own, so that DBAccess is not its own witness. Failed constructions go through failureOf(),
 * which yields the message to compare. The tests share nothing but the folder that init() begins
 * and cleanup() ends.
 */
#include "cataloguefolder.h"
#include "dbaccess.h"
#include "debugcapture.h"
#include "failureof.h"
#include "openfiles.h"
#include "recordrows.h"
#include "sqlitefile.h"

#include <QtTest>

#include <limits>
#include <memory>

namespace {

// The text is compared character by character: the leading spaces belong to it, and there is no
// line break or semicolon at the end. SQLite keeps a CREATE TABLE statement as it was written, so
// a change of spacing alone in the statement makes the tests fail.
const QStringList createTableLines = {
    "CREATE TABLE \"Trains\" (train_id INTEGER PRIMARY KEY NOT NULL,",
    " Reporting_Mark TEXT,",
    " Road_Num INTEGER,",
    " Type TEXT,",
    " Cost INTEGER,",
    " Notes TEXT )",
};

// Opens a connection of its own and closes it on return, so the text comes from the file and not
// from anything a DBAccess holds in memory.
QString storedCreateText(const QString &path)
{
    SqliteFile file(path);
    return QString::fromUtf8(
        file.value("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Trains'")
            .toByteArray());
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row, with init() and
// cleanup() around each run.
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

private:
    // Only builds a name inside the current folder. No file is made, which the tests of a missing
    // file depend on.
    QString path(const QString &name = "trains.db") const { return folder->filePath(name); }
    CatalogueFolder folder;
};

// A failure here makes Qt Test leave out the test function that would follow, so no test runs
// without its folder.
void TestDBAccess::init()
{
    QVERIFY(folder.begin());
}

void TestDBAccess::cleanup()
{
    folder.end();
}

void TestDBAccess::newDatabaseOnMissingPath()
{
    const QString file = path();
    // The bytes from toUtf8() live until the end of this declaration, so the pointer is good while
    // the constructor runs and no longer.
    DBAccess db(file.toUtf8().constData(), true);
    QVERIFY(QFile::exists(file));
    QCOMPARE(db.getRecordCount(), 0);
    QCOMPARE(db.getTotalCost(), int64_t(0));
    QCOMPARE(db.getListSize(), 0);

    SqliteFile check(file);
    // One row in all: an INTEGER PRIMARY KEY is the rowid itself and gets no index of its own, so
    // a second row would mean that something besides the table was created.
    QCOMPARE(check.rows("SELECT type, name FROM sqlite_master"),
             QVector<QVariantList>({{QByteArray("table"), QByteArray("Trains")}}));
    QCOMPARE(check.value("PRAGMA encoding").toByteArray(), QByteArray("UTF-8"));
    QVERIFY(check.integrityOk());
}

void TestDBAccess::storedCreateTableText()
{
    const QString file = path();
    {
        // The block ends the DBAccess before the file is read, so the text compared is what
        // remains after closing.
        DBAccess db(file.toUtf8().constData(), true);
    }
    const QString stored = storedCreateText(file);
    // Comparing lists first makes a failure name the line that differs, where the joined text
    // would only show two long strings.
    QCOMPARE(stored.split('\n'), createTableLines);
    QCOMPARE(stored, createTableLines.join('\n'));
}

void TestDBAccess::newDatabaseKeepsOtherTables()
{
    const QString file = path();
    {
        // Closed before DBAccess opens the file, so the two connections never meet. The NULL in
        // Bo's row shows later that the old rows were not rewritten with a default value.
        SqliteFile other(file);
        other.exec("CREATE TABLE Owners (name TEXT, since INTEGER);"
                   "INSERT INTO Owners VALUES ('Ann', 1987), ('Bo', NULL)");
    }
    {
        // Creating is allowed on a file that exists, as long as it has no Trains table; the row
        // "new: Trains exists" below holds the other half of this rule.
        DBAccess db(file.toUtf8().constData(), true);
        QCOMPARE(db.getRecordCount(), 0);
        QCOMPARE(db.getTotalCost(), int64_t(0));
        QCOMPARE(db.getListSize(), 0);
    }
    SqliteFile check(file);
    // Without ORDER BY the rows would come in an order that SQL does not promise. By name, Owners
    // sorts before Trains.
    QCOMPARE(check.rows("SELECT name FROM sqlite_master ORDER BY name"),
             QVector<QVariantList>({{QByteArray("Owners")}, {QByteArray("Trains")}}));
    QCOMPARE(check.rows("SELECT name, since FROM Owners ORDER BY name"),
             QVector<QVariantList>(
                 {{QByteArray("Ann"), qlonglong(1987)}, {QByteArray("Bo"), QVariant()}}));
    QCOMPARE(storedCreateText(file), createTableLines.join('\n'));
}

// The messages differ by the step that fails. SQLite opens a file without reading it, so a text
// file or a locked one passes the open and fails at the first statement, while a missing file
// fails at the open itself. An exclusive lock stops even the reading of the schema, which is why
// preparing a statement is enough to meet it.
void TestDBAccess::refusedFile_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("message");

    // The fixture "missing" matches no branch in refusedFile(), so no file is written; the same
    // goes for "missing folder".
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

    // The folder "nowhere" is never made. SQLite creates a missing file but not a missing folder,
    // so even a new database is refused there.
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
        // 37 bytes repeated 64 times make 2368, well past the 100 bytes of a database header. An
        // empty file would not do, as SQLite takes it for an empty database.
        text.write(QByteArray("Rolling stock, written down by hand.\n").repeated(64));
    }
    // Both are noted before the lock is taken and before DBAccess sees the file, so later
    // differences can only come from the attempt.
    const bool existed = QFile::exists(file);
    const QByteArray before = contents(file);

    // Held by pointer because the lock must end in the middle of the test: reset() closes the
    // connection, which rolls its transaction back, and only then are the file and its locks
    // examined.
    std::unique_ptr<SqliteFile> locker;
    if (fixture == "locked") {
        locker = std::make_unique<SqliteFile>(file);
        QVERIFY(locker->exec("BEGIN EXCLUSIVE"));
    }
    QCOMPARE(failureOf([&] { DBAccess db(file.toUtf8().constData(), create); }), message);
    locker.reset();

    // The failed construction left no descriptor, journal, lock or change behind.
    QCOMPARE(descriptorsInto(folder->path()), QStringList());
    // For "open: no file" this is false on both sides: opening must not leave an empty file
    // behind.
    QCOMPARE(QFile::exists(file), existed);
    QCOMPARE(contents(file), before);
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files),
             existed ? QStringList {"trains.db"} : QStringList());
    if (fixture == "catalogue" || fixture == "locked") {
        {
            // BEGIN EXCLUSIVE is refused while another connection holds a lock on the file, so its
            // success shows that none was left. The block closes this connection before the
            // rename.
            SqliteFile other(file);
            QCOMPARE(other.tryExec("BEGIN EXCLUSIVE; ROLLBACK"), 0);
        }
        // Windows can refuse to rename a file that is still held open, so the rename is one more
        // check for a leftover handle. The moved file must then load in full: two records, costs
        // 50 + 60 = 110.
        const QString moved = path("moved.db");
        QVERIFY(QFile::rename(file, moved));
        DBAccess db(moved.toUtf8().constData(), false);
        QCOMPARE(db.getListSize(), 2);
        QCOMPARE(db.getTotalCost(), int64_t(110));
    }
}

// The row has an id and NULL in the other five columns. Text columns load as empty strings, while
// the two numbers must stay distinguishable from 0.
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
    // NULL numbers stay NULL, to be written back as they are.
    QVERIFY(record->getRoadNumber().isNull());
    QCOMPARE(record->getType(), std::string());
    QVERIFY(record->getCost().isNull());
    QCOMPARE(record->getNotes(), std::string());
    // The count is of rows, not of values: COUNT(Cost) would give 0 here.
    QCOMPARE(db.getRecordCount(), 1);
    // In SQL the sum of nothing but NULL is NULL; the total has to come out as 0.
    QCOMPARE(db.getTotalCost(), int64_t(0));
}

// One column varies while the other keeps a plain value, 7 or 3, so a failure points at one of
// them. The numbers lie around the 16-bit and 32-bit limits: 5000000000 cut to 32 bits would be
// 705032704, and 4294967295 would turn into -1. SQLite lets an INTEGER column hold 1.5 or "abc" as
// they are.
void TestDBAccess::storedNumbersAsLoaded_data()
{
    QTest::addColumn<QVariant>("storedRoad");
    QTest::addColumn<QVariant>("storedCost");

    const QVariant seven(7LL);
    QTest::newRow("cost 65535") << seven << QVariant(65535LL);
    QTest::newRow("cost 65536") << seven << QVariant(65536LL);
    QTest::newRow("cost 70000") << seven << QVariant(70000LL);
    QTest::newRow("cost -1") << seven << QVariant(-1LL);
    QTest::newRow("cost -5") << seven << QVariant(-5LL);
    QTest::newRow("cost 5000000000") << seven << QVariant(5000000000LL);
    QTest::newRow("cost 1.5") << seven << QVariant(1.5);
    QTest::newRow("cost abc") << seven << QVariant(QByteArray("abc"));
    QTest::newRow("cost NULL") << seven << QVariant();
    QTest::newRow("road -1") << QVariant(-1LL) << QVariant(3LL);
    QTest::newRow("road 2147483648") << QVariant(2147483648LL) << QVariant(3LL);
    QTest::newRow("road 4294967295") << QVariant(4294967295LL) << QVariant(3LL);
    QTest::newRow("road 5000000000") << QVariant(5000000000LL) << QVariant(3LL);
    QTest::newRow("road 2.5") << QVariant(2.5) << QVariant(3LL);
    QTest::newRow("road abc") << QVariant(QByteArray("abc")) << QVariant(3LL);
}

void TestDBAccess::storedNumbersAsLoaded()
{
    QFETCH(QVariant, storedRoad);
    QFETCH(QVariant, storedCost);

    const QString file = path();
    makeCatalogue(file, {{1, "ATSF", storedRoad, "Boxcar", storedCost, "n"}});
    DBAccess db(file.toUtf8().constData(), false);
    const TrainRecord *record = db.getRecord(0);
    QVERIFY(record);
    // The record holds what the file holds, of any type and size.
    QCOMPARE(storedTrains(file).at(0).at(2), storedRoad);
    QCOMPARE(storedNumber(record->getRoadNumber()), storedRoad);
    QCOMPARE(storedNumber(record->getCost()), storedCost);
    // The total is SQL's sum of what the file holds.
    QCOMPARE(db.getTotalCost(), sumOf(SqliteFile(file).value("SELECT SUM(Cost) FROM Trains")));
}

// The two limits of a signed 32-bit integer load; one step beyond either is refused. An empty
// message marks the rows that must load.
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
    // The row with id 1 is good in every case, so a refusal shows that one bad id fails the whole
    // load instead of being left out of the list.
    makeCatalogue(file, {{1, "ATSF", 10, "Boxcar", 50, "a"}, {id, "UP", 11, "Hopper", 60, "b"}});
    if (message.isEmpty()) {
        DBAccess db(file.toUtf8().constData(), false);
        QCOMPARE(db.getListSize(), 2);
        QCOMPARE(db.getRecordCount(), 2);
        QVector<qlonglong> ids;
        for (int i = 0; i < db.getListSize(); ++i)
            ids << db.getRecord(i)->getId();
        // Sorted because the order of the list is not what is tested. For -2147483648 the expected
        // ids are {-2147483648, 1}, for 2147483647 they are {1, 2147483647}.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, QVector<qlonglong>({std::min(id, 1LL), std::max(id, 1LL)}));
    } else {
        QCOMPARE(failureOf([&] { DBAccess db(file.toUtf8().constData(), false); }), message);
        QCOMPARE(descriptorsInto(folder->path()), QStringList());
    }
}

// Besides the neighbours of the valid range, the two extremes of int catch a bounds check that
// does arithmetic on the index. Index 0 is valid with three rows and must not be with none.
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
    // Ids count from 1, so the record at index 2 has id 3 and mark "M3", and 0 stays free to mean
    // that no record is expected.
    for (int i = 1; i <= rows; ++i)
        fixture.push_back({i, QString("M%1").arg(i), i, "T", i, "n"});
    makeCatalogue(file, fixture);
    DBAccess db(file.toUtf8().constData(), false);
    QCOMPARE(db.getListSize(), rows);

    TrainRecord *record = nullptr;
    {
        // The capture spans this one call, so lines written while the catalogue loads are not
        // counted. The lines are compared after it has ended, which keeps the test's own output
        // out of them.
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

// No application object is made: nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(TestDBAccess)
#include "tst_dbaccess.moc"
