#include "cataloguefolder.h"
#include "dbaccess.h"
#include "failureof.h"
#include "filecheck.h"
#include "recordrows.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "underwine.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <memory>

// Writes that fail (a full or failing disk, a write-protected file, an interrupted update, a
// refused new row) and rows that another program changed or deleted meanwhile: the file and
// the list stay as they were, or take the file's own values.
class TestRecordFailures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void failedWrite_data();
    void failedWrite();
    void interruptedUpdate_data();
    void interruptedUpdate();
    void refusedNewRecord_data();
    void refusedNewRecord();
    void updateOfDeletedRow();
    void cellWriteReadsRowBack_data();
    void cellWriteReadsRowBack();

private:
    QString path(const QString &name = "trains.db") const { return folder->filePath(name); }
    bool makeReadOnly(const QString &file);

    CatalogueFolder folder;
    QStringList immutable;
    QStringList readOnly;
};

void TestRecordFailures::init()
{
    QVERIFY(folder.begin());
}

void TestRecordFailures::cleanup()
{
    for (const QString &file : immutable)
        QProcess::execute("chattr", {"-i", file});
    immutable.clear();
    // Windows deletes no read-only file, nor the folder holding it.
    for (const QString &file : readOnly)
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    readOnly.clear();
    folder.end();
}

// Root writes past permission bits, so there the file is made immutable instead. Either way
// the data store can then only open it read-only. On Windows this sets the read-only attribute.
bool TestRecordFailures::makeReadOnly(const QString &file)
{
#ifdef Q_OS_UNIX
    const bool root = geteuid() == 0;
#else
    const bool root = false;
#endif
    if (!root) {
        if (!QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther))
            return false;
        readOnly << file;
    } else {
        if (QProcess::execute("chattr", {"+i", file}) != 0)
            return false;
        immutable << file;
    }
    QFile probe(file);
    return !probe.open(QIODevice::ReadWrite);
}

void TestRecordFailures::failedWrite_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");

    const struct
    {
        const char *cause;
        const char *message;
    } causes[] = {
        {"exclusive lock", "Can't execute prepared statement: database is locked"},
        // The commit is what fails here, after every statement has run.
        {"reader's shared lock", "Can't execute prepared statement: database is locked"},
        {"read-only file",
         "Can't execute prepared statement: attempt to write a readonly database"},
        {"trigger refuses", "Can't execute prepared statement: refused"},
    };
    for (const auto &cause : causes) {
        for (const char *operation : {"updateRecord", "newRecord", "deleteRecord"})
            QTest::addRow("%s: %s", operation, cause.cause)
                << cause.cause << operation << cause.message;
    }
}

void TestRecordFailures::failedWrite()
{
    QFETCH(QString, cause);
    QFETCH(QString, operation);
    QFETCH(QString, message);

    const QString file = path();
    makeCatalogue(file, threeTrains());
    const QVector<QVariantList> before = storedTrains(file);
    if (cause == "read-only file") {
        const bool readOnly = makeReadOnly(file);
        if (!readOnly && !wineVersion().isEmpty())
            QSKIP("wine keeps the read-only attribute in the permission bits, which root "
                  "writes past");
        QVERIFY(readOnly);
    }
    DBAccess db(file.toUtf8().constData(), false);

    auto other = std::make_unique<SqliteFile>(file);
    if (cause == "exclusive lock") {
        QVERIFY(other->exec("BEGIN EXCLUSIVE"));
    } else if (cause == "reader's shared lock") {
        QVERIFY(other->exec("BEGIN; SELECT COUNT(*) FROM Trains"));
    } else if (cause == "trigger refuses") {
        // For updateRecord the last of its five statements is the one refused.
        const QString event = operation == "updateRecord" ? "UPDATE OF Notes"
            : operation == "newRecord"                    ? "INSERT"
                                                          : "DELETE";
        QVERIFY(other->exec(QString("CREATE TRIGGER refuse BEFORE %1 ON Trains "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                .arg(event)));
    }

    TrainRecord *record = db.getRecord(1);
    if (operation == "updateRecord")
        changeEveryField(record);
    const QVariantList edited = image(*record);
    auto attempt = [&] {
        if (operation == "updateRecord")
            db.updateRecord(record);
        else if (operation == "newRecord")
            db.newRecord();
        else
            db.deleteRecord(record);
    };
    QCOMPARE(failureOf(attempt), message);

    // Closing the second connection ends its transaction and lets go of its lock.
    if (cause == "trigger refuses")
        QVERIFY(other->exec("DROP TRIGGER refuse"));
    other.reset();
    EXPECT_FILE(db, file, before, operation == "updateRecord" ? 9 : 0);
    QCOMPARE(db.getRecord(1), record);
    QCOMPARE(image(*record), edited);
    if (cause == "read-only file")
        return;

    // Nothing of the failed attempt is left in the way of the next one.
    QCOMPARE(failureOf(attempt), QString("(nothing thrown)"));
    QVector<QVariantList> after = before;
    if (operation == "updateRecord")
        after[1] = edited;
    else if (operation == "newRecord")
        after << newRow(13);
    else
        after.remove(1);
    EXPECT_FILE(db, file, after);
}

void TestRecordFailures::interruptedUpdate_data()
{
    QTest::addColumn<QString>("column");
    for (const char *column : {"Reporting_Mark", "Road_Num", "Type", "Cost", "Notes"})
        QTest::newRow(column) << column;
}

void TestRecordFailures::interruptedUpdate()
{
    QFETCH(QString, column);

    const QString file = path();
    makeCatalogue(file, threeTrains());
    const QVector<QVariantList> before = storedTrains(file);
    DBAccess db(file.toUtf8().constData(), false);
    {
        SqliteFile other(file);
        other.exec(QString("CREATE TRIGGER refuse BEFORE UPDATE OF %1 ON Trains "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(column));
    }
    TrainRecord *record = db.getRecord(1);
    changeEveryField(record);
    QCOMPARE(failureOf([&] { db.updateRecord(record); }),
             QString("Can't execute prepared statement: refused"));
    // Every column keeps its old value, also those whose statements ran before.
    EXPECT_FILE(db, file, before, 9);
}

void TestRecordFailures::refusedNewRecord_data()
{
    QTest::addColumn<qlonglong>("largestId");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("message");

    QTest::newRow("insert refused")
        << qlonglong(3) << "BEFORE INSERT ON Trains BEGIN SELECT RAISE(ABORT, 'refused'); END"
        << "Can't execute prepared statement: refused";
    QTest::newRow("insert ignored")
        << qlonglong(3) << "BEFORE INSERT ON Trains BEGIN SELECT RAISE(IGNORE); END"
        << "Can't execute prepared statement: no row was added";
    QTest::newRow("id beyond 32 bits")
        << qlonglong(2147483646) << QString()
        << "Can't execute prepared statement: the new train_id 2147483648 does not fit in 32 "
           "bits";
}

void TestRecordFailures::refusedNewRecord()
{
    QFETCH(qlonglong, largestId);
    QFETCH(QString, trigger);
    QFETCH(QString, message);

    const QString file = path();
    makeCatalogue(
        file, {{1, "ATSF", 10, "Boxcar", 50, "red"}, {largestId, "UP", 11, "Hopper", 60, "grey"}});
    DBAccess db(file.toUtf8().constData(), false);
    // A first, successful insert of the store's own comes before the refused one.
    QCOMPARE(db.newRecord()->getId(), int(largestId + 1));
    const QVector<QVariantList> before = storedTrains(file);
    QCOMPARE(db.getRecordCount(), 3);
    QCOMPARE(db.getTotalCost(), int64_t(110));
    if (!trigger.isEmpty()) {
        SqliteFile other(file);
        other.exec("CREATE TRIGGER refuse " + trigger);
    }
    QCOMPARE(failureOf([&] { db.newRecord(); }), message);
    // No orphan row in the file, no record without a row in the list.
    EXPECT_FILE(db, file, before);
    if (trigger.isEmpty())
        return;
    {
        SqliteFile other(file);
        other.exec("DROP TRIGGER refuse");
    }
    QCOMPARE(db.newRecord()->getId(), int(largestId + 2));
    EXPECT_FILE(db, file, QVector<QVariantList>(before) << newRow(largestId + 2));
}

void TestRecordFailures::updateOfDeletedRow()
{
    const QString file = path();
    makeCatalogue(file, threeTrains());
    QVector<QVariantList> expected = storedTrains(file);
    DBAccess db(file.toUtf8().constData(), false);
    {
        SqliteFile other(file);
        other.exec("DELETE FROM Trains WHERE train_id = 9");
    }
    expected.remove(1);
    TrainRecord *record = db.getRecord(1);
    changeEveryField(record);
    QCOMPARE(failureOf([&] { db.updateRecord(record); }),
             QString("Can't execute prepared statement: the row with train_id 9 is no longer in "
                     "the file"));
    // Nothing written and no row brought back; the record stays in the list.
    QCOMPARE(storedTrains(file), expected);
    SqliteFile check(file);
    QVERIFY(check.integrityOk());
    QCOMPARE(db.getListSize(), 3);
    QCOMPARE(db.getRecord(1), record);
    QCOMPARE(db.getRecordCount(), 2);
    QCOMPARE(db.getTotalCost(), int64_t(50));
}

void TestRecordFailures::cellWriteReadsRowBack_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("Reporting_Mark")
        << int(TrainField::ReportingMark) << QVariant("CSX") << QVariant(QByteArray("CSX"));
    QTest::newRow("Road_Num") << int(TrainField::RoadNumber) << QVariant(77) << QVariant(77LL);
    QTest::newRow("Type") << int(TrainField::Type) << QVariant("Gondola")
                          << QVariant(QByteArray("Gondola"));
    QTest::newRow("Cost") << int(TrainField::Cost) << QVariant(4464) << QVariant(4464LL);
    QTest::newRow("Notes") << int(TrainField::Notes) << QVariant("weathered")
                           << QVariant(QByteArray("weathered"));
}

// Another program changed every column of a row since the load, and a cell of its record is
// written with no follow in between: the record then holds the row as the file does, the
// other program's values in the other columns.
void TestRecordFailures::cellWriteReadsRowBack()
{
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);

    const QString file = path();
    makeCatalogue(file, threeTrains());
    DBAccess db(file.toUtf8().constData(), false);
    {
        SqliteFile other(file);
        other.exec("UPDATE Trains SET Reporting_Mark = 'SP', Road_Num = 4000000000, Type = NULL, "
                   "Cost = 70000, Notes = 'secretary: sold to Bob' WHERE train_id = 9");
    }
    QVector<QVariantList> expected = storedTrains(file);
    expected[1][selectIndex(TrainField(field))] = stored;

    TrainRecord *record = db.getRecord(1);
    if (isTextField(TrainField(field)))
        db.updateText(record, TrainField(field), value.toString().toStdString());
    else
        db.updateNumber(record, TrainField(field), value.toInt());
    QCOMPARE(storedTrains(file), expected);
    QCOMPARE(db.getRecord(1), record);
    QCOMPARE(image(*record), asLoaded(expected[1]));
    QCOMPARE(image(*db.getRecord(0)), asLoaded(expected[0]));
    QCOMPARE(image(*db.getRecord(2)), asLoaded(expected[2]));
}

QTEST_GUILESS_MAIN(TestRecordFailures)
#include "tst_recordfailures.moc"
