#include "dbaccess.h"
#include "failureof.h"
#include "recordrows.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "underwine.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <memory>

Q_DECLARE_METATYPE(QVector<TrainRow>)

namespace {

std::string text(const QByteArray &bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QVariantList newRow(qlonglong id)
{
    return {id, QByteArray("NEW"), QVariant(), QVariant(), QVariant(), QVariant()};
}

// Read with a fresh second connection: the file holds exactly the expected rows and is sound,
// no journal is left, and the list, in order, and the totals agree with the file. The record
// with id edited (if any) carries the caller's changes and is left out of the comparison.
void expectFile(DBAccess &db, const QString &path, const QVector<QVariantList> &expected,
                int edited = 0)
{
    const QVector<QVariantList> stored = storedTrains(path);
    QCOMPARE(stored, expected);
    {
        SqliteFile check(path);
        QVERIFY(check.integrityOk());
    }
    QVERIFY(!QFile::exists(path + "-journal"));
    QCOMPARE(db.getListSize(), stored.size());
    qlonglong total = 0;
    for (int i = 0; i < stored.size(); ++i) {
        const TrainRecord *record = db.getRecord(i);
        QVERIFY(record);
        QCOMPARE(qlonglong(record->getId()), stored[i][0].toLongLong());
        if (record->getId() != edited)
            QCOMPARE(image(*record), asLoaded(stored[i]));
        total += stored[i][4].toLongLong();
    }
    QCOMPARE(db.getRecordCount(), stored.size());
    QCOMPARE(db.getTotalCost(), int64_t(total));
}

#define EXPECT_FILE(...)                                                                           \
    do {                                                                                           \
        expectFile(__VA_ARGS__);                                                                   \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

void changeEveryField(TrainRecord *record)
{
    record->setReportingMark("SP");
    record->setRoadNumber(4321);
    record->setType("Caboose");
    record->setCost(77);
    record->setNotes("weathered");
}

} // namespace

class TestRecordChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void updateWritesEveryColumn();
    void numbersWritten_data();
    void numbersWritten();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void storedTextsSurviveWriteBack();
    void newRecordOnEmptyFile();
    void newRecordsTakeNextIds_data();
    void newRecordsTakeNextIds();
    void deleteFirstOfThree();
    void deleteRowAlreadyGone();
    void nullRecordRunsNothing();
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

    std::unique_ptr<QTemporaryDir> folder;
    QStringList immutable;
    QStringList readOnly;
};

void TestRecordChanges::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestRecordChanges::cleanup()
{
    for (const QString &file : immutable)
        QProcess::execute("chattr", {"-i", file});
    immutable.clear();
    // Windows deletes no read-only file, nor the folder holding it.
    for (const QString &file : readOnly)
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    readOnly.clear();
    folder.reset();
}

// Root writes past permission bits, so there the file is made immutable instead. Either way
// the data store can then only open it read-only. On Windows this sets the read-only attribute.
bool TestRecordChanges::makeReadOnly(const QString &file)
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

void TestRecordChanges::updateWritesEveryColumn()
{
    const QString file = path();
    makeCatalogue(file, threeTrains());
    QVector<QVariantList> expected = storedTrains(file);
    {
        DBAccess db(file.toUtf8().constData(), false);
        TrainRecord *record = db.getRecord(1);
        changeEveryField(record);
        db.updateRecord(record);
        expected[1] = {qlonglong(9),          QByteArray("SP"), qlonglong(4321),
                       QByteArray("Caboose"), qlonglong(77),    QByteArray("weathered")};
        EXPECT_FILE(db, file, expected);
    }
    DBAccess reopened(file.toUtf8().constData(), false);
    EXPECT_FILE(reopened, file, expected);
}

void TestRecordChanges::numbersWritten_data()
{
    QTest::addColumn<uint>("road");
    QTest::addColumn<int>("cost");
    QTest::addColumn<qlonglong>("storedRoad");

    QTest::newRow("cost 65535") << 0u << 65535 << qlonglong(0);
    QTest::newRow("cost 0, road 2147483647") << 2147483647u << 0 << qlonglong(2147483647);
    // Stored as the value, so that other programs and ORDER BY see no negative number.
    QTest::newRow("road 2147483648") << 2147483648u << 1 << qlonglong(2147483648LL);
    QTest::newRow("road 4000000001") << 4000000001u << 1 << qlonglong(4000000001LL);
    QTest::newRow("road 4294967295") << 4294967295u << 2 << qlonglong(4294967295LL);
}

void TestRecordChanges::numbersWritten()
{
    QFETCH(uint, road);
    QFETCH(int, cost);
    QFETCH(qlonglong, storedRoad);

    const QString file = path();
    makeCatalogue(file, threeTrains());
    {
        DBAccess db(file.toUtf8().constData(), false);
        TrainRecord *record = db.getRecord(0);
        record->setRoadNumber(static_cast<int32_t>(road));
        record->setCost(static_cast<uint16_t>(cost));
        db.updateRecord(record);
    }
    SqliteFile check(file);
    QCOMPARE(check.rows("SELECT Road_Num, Cost FROM Trains WHERE train_id = 7"),
             QVector<QVariantList>({{storedRoad, qlonglong(cost)}}));
    DBAccess reopened(file.toUtf8().constData(), false);
    QCOMPARE(reopened.getRecord(0)->getRoadNumber(), road);
    QCOMPARE(int(reopened.getRecord(0)->getCost()), cost);
}

void TestRecordChanges::textsRoundTrip_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("value");

    QByteArray long100k;
    for (int i = 0; long100k.size() < 100000; ++i)
        long100k += QByteArray::number(i) + ' ';
    long100k.truncate(100000);
    // The euro sign's three bytes sit at 1022 to 1024, across where a 1024-byte buffer ends.
    const QByteArray acrossBuffer = QByteArray(1022, 'x') + "\xe2\x82\xac\xc3\xbc\xe6\x97\xa5";
    const struct
    {
        const char *name;
        QByteArray value;
    } values[] = {
        {"1023 bytes", QByteArray(1023, 'a')},
        {"1024 bytes", QByteArray(1024, 'b')},
        {"100000 bytes", long100k},
        {"multibyte UTF-8",
         "\xc3\x9c"
         "berf\xc3\xbchrung \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x9a\x82"},
        {"multibyte UTF-8 across 1024 bytes", acrossBuffer},
        {"zero byte inside", QByteArray("ab\0cd", 5)},
        {"empty", QByteArray()},
    };
    const char *fields[] = {"Reporting_Mark", "Type", "Notes"};
    for (int field = 0; field < 3; ++field) {
        for (const auto &value : values)
            QTest::addRow("%s: %s", fields[field], value.name) << field << value.value;
    }
}

void TestRecordChanges::textsRoundTrip()
{
    QFETCH(int, field);
    QFETCH(QByteArray, value);

    const QString file = path();
    makeCatalogue(file, threeTrains());
    QVector<QVariantList> expected = storedTrains(file);
    // The whole record is written: row 2's NULL Type is stored as the empty text it holds.
    expected[2][selectIndex(TrainField::Type)] = QByteArray("");
    const int column[] = {1, 3, 5};
    expected[2][column[field]] = value;
    {
        DBAccess db(file.toUtf8().constData(), false);
        TrainRecord *record = db.getRecord(2);
        if (field == 0)
            record->setReportingMark(text(value));
        else if (field == 1)
            record->setType(text(value));
        else
            record->setNotes(text(value));
        db.updateRecord(record);
        EXPECT_FILE(db, file, expected);
    }
    SqliteFile check(file);
    const char *names[] = {"Reporting_Mark", "Type", "Notes"};
    QCOMPARE(
        check.value(QString("SELECT typeof(%1) FROM Trains WHERE train_id = 12").arg(names[field]))
            .toByteArray(),
        QByteArray("text"));
    DBAccess reopened(file.toUtf8().constData(), false);
    const TrainRecord *loaded = reopened.getRecord(2);
    const std::string got = field == 0 ? loaded->getReportingMark()
        : field == 1                   ? loaded->getType()
                                       : loaded->getNotes();
    QCOMPARE(bytes(got), value);
}

void TestRecordChanges::storedTextsSurviveWriteBack()
{
    // Another tool stored texts that the program itself would never cut either.
    const QString file = path();
    const QByteArray mark("A\0B", 3);
    const QByteArray type = QByteArray(3000, 't') + QByteArray(1, '\0') + "tail";
    const QByteArray notes = QByteArray("\0", 1) + QByteArray(5000, 'n');
    makeCatalogue(file, {{1, mark, 10, type, 50, notes}});
    QVector<QVariantList> expected = storedTrains(file);
    QCOMPARE(expected[0][5].toByteArray(), notes);
    expected[0][4] = qlonglong(51);
    DBAccess db(file.toUtf8().constData(), false);
    TrainRecord *record = db.getRecord(0);
    record->setCost(51);
    db.updateRecord(record);
    EXPECT_FILE(db, file, expected);
}

void TestRecordChanges::newRecordOnEmptyFile()
{
    const QString file = path();
    makeCatalogue(file);
    DBAccess db(file.toUtf8().constData(), false);
    TrainRecord *record = db.newRecord();
    QVERIFY(record);
    QCOMPARE(record->getId(), 1);
    QCOMPARE(record->getReportingMark(), std::string("NEW"));
    QCOMPARE(record->getRoadNumber(), 0u);
    QCOMPARE(record->getType(), std::string());
    QCOMPARE(int(record->getCost()), 0);
    QCOMPARE(record->getNotes(), std::string());
    QCOMPARE(db.getRecord(0), record);
    EXPECT_FILE(db, file, {newRow(1)});
}

void TestRecordChanges::newRecordsTakeNextIds_data()
{
    QTest::addColumn<QVector<TrainRow>>("fixture");
    QTest::addColumn<int>("firstId");

    QTest::newRow("empty file") << QVector<TrainRow>() << 1;
    QTest::newRow("ids 3 and 7") << QVector<TrainRow>(
        {{3, "ATSF", 1, "Boxcar", 5, "a"}, {7, "UP", 2, "Hopper", 6, "b"}})
                                 << 8;
}

void TestRecordChanges::newRecordsTakeNextIds()
{
    QFETCH(QVector<TrainRow>, fixture);
    QFETCH(int, firstId);

    const QString file = path();
    makeCatalogue(file, fixture);
    QVector<QVariantList> expected = storedTrains(file);
    DBAccess db(file.toUtf8().constData(), false);
    TrainRecord *first = db.newRecord();
    TrainRecord *second = db.newRecord();
    QCOMPARE(first->getId(), firstId);
    QCOMPARE(second->getId(), firstId + 1);
    QCOMPARE(db.getRecord(fixture.size()), first);
    QCOMPARE(db.getRecord(fixture.size() + 1), second);
    expected << newRow(firstId) << newRow(firstId + 1);
    EXPECT_FILE(db, file, expected);
}

void TestRecordChanges::deleteFirstOfThree()
{
    const QString file = path();
    makeCatalogue(file, threeTrains());
    QVector<QVariantList> expected = storedTrains(file);
    DBAccess db(file.toUtf8().constData(), false);
    TrainRecord *second = db.getRecord(1);
    TrainRecord *third = db.getRecord(2);
    db.deleteRecord(db.getRecord(0));
    QCOMPARE(db.getRecord(0), second);
    QCOMPARE(db.getRecord(1), third);
    expected.removeFirst();
    EXPECT_FILE(db, file, expected);
    QCOMPARE(db.getRecordCount(), 2);
}

void TestRecordChanges::deleteRowAlreadyGone()
{
    const QString file = path();
    makeCatalogue(file, threeTrains());
    QVector<QVariantList> expected = storedTrains(file);
    DBAccess db(file.toUtf8().constData(), false);
    {
        SqliteFile other(file);
        other.exec("DELETE FROM Trains WHERE train_id = 9");
    }
    QCOMPARE(failureOf([&] { db.deleteRecord(db.getRecord(1)); }), QString("(nothing thrown)"));
    expected.remove(1);
    EXPECT_FILE(db, file, expected);
}

void TestRecordChanges::nullRecordRunsNothing()
{
    const QString file = path();
    makeCatalogue(file, threeTrains());
    const QVector<QVariantList> expected = storedTrains(file);
    DBAccess db(file.toUtf8().constData(), false);
    {
        // Any statement on the file would fail against this lock.
        SqliteFile other(file);
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        QCOMPARE(failureOf([&] { db.updateRecord(nullptr); }), QString("(nothing thrown)"));
        QCOMPARE(failureOf([&] { db.deleteRecord(nullptr); }), QString("(nothing thrown)"));
        QCOMPARE(failureOf([&] { db.getRecordCount(); }), QString("No records"));
    }
    EXPECT_FILE(db, file, expected);
}

void TestRecordChanges::failedWrite_data()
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

void TestRecordChanges::failedWrite()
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

void TestRecordChanges::interruptedUpdate_data()
{
    QTest::addColumn<QString>("column");
    for (const char *column : {"Reporting_Mark", "Road_Num", "Type", "Cost", "Notes"})
        QTest::newRow(column) << column;
}

void TestRecordChanges::interruptedUpdate()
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

void TestRecordChanges::refusedNewRecord_data()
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

void TestRecordChanges::refusedNewRecord()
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

void TestRecordChanges::updateOfDeletedRow()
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

void TestRecordChanges::cellWriteReadsRowBack_data()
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
void TestRecordChanges::cellWriteReadsRowBack()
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

QTEST_GUILESS_MAIN(TestRecordChanges)
#include "tst_recordchanges.moc"
