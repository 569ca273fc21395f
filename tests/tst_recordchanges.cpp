/*
 * Checks that updates, new records and deletions made through DBAccess reach the SQLite file, and
 * that the records it holds keep in step with that file. Most tests read the stored rows into
 * expected, change a record, make the same change in expected by hand and compare the two with
 * EXPECT_FILE, so untouched rows and columns are checked as well. SqliteFile serves as the other
 * program that reads, alters or locks the file. A second DBAccess shows what is loaded when the
 * file is opened again. Records are addressed by position, which is not their train_id.
 */
#include "cataloguefolder.h"
#include "dbaccess.h"
#include "failureof.h"
#include "filecheck.h"
#include "recordrows.h"
#include "sqlitefile.h"
#include "threetrains.h"

#include <QtTest>

// Allows a list of rows as a test column, for addColumn and QFETCH. The macro has to stand outside
// any namespace and before the first such use.
Q_DECLARE_METATYPE(QVector<TrainRow>)

namespace {

// The size is passed along so that a zero byte does not end the text: "ab\0cd" stays five bytes
// long, where the pointer alone would give "ab".
std::string text(const QByteArray &bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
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

private:
    QString path(const QString &name = "trains.db") const { return folder->filePath(name); }

    CatalogueFolder folder;
};

void TestRecordChanges::init()
{
    QVERIFY(folder.begin());
}

void TestRecordChanges::cleanup()
{
    folder.end();
}

void TestRecordChanges::updateWritesEveryColumn()
{
    const QString file = path();
    makeCatalogue(file, threeTrains());
    QVector<QVariantList> expected = storedTrains(file);
    {
        // The inner scope ends this DBAccess before the file is opened again, so the second
        // comparison cannot lean on records still in memory.
        DBAccess db(file.toUtf8().constData(), false);
        TrainRecord *record = db.getRecord(1);
        changeEveryField(record);
        db.updateRecord(record);
        // These values must match what changeEveryField() sets, in column order: id, mark, road
        // number, type, cost, notes. The id, 9, stays as it was.
        expected[1] = {qlonglong(9),          QByteArray("SP"), qlonglong(4321),
                       QByteArray("Caboose"), qlonglong(77),    QByteArray("weathered")};
        EXPECT_FILE(db, file, expected);
    }
    DBAccess reopened(file.toUtf8().constData(), false);
    EXPECT_FILE(reopened, file, expected);
}

void TestRecordChanges::numbersWritten_data()
{
    QTest::addColumn<qlonglong>("road");
    QTest::addColumn<int>("cost");
    QTest::addColumn<qlonglong>("storedRoad");

    // 65535 is the largest number 16 bits hold; 70000 squeezed into them would come back as 4464.
    QTest::newRow("cost 65535") << 0ll << 65535 << qlonglong(0);
    QTest::newRow("cost 70000") << 0ll << 70000 << qlonglong(0);
    QTest::newRow("cost -5") << 0ll << -5 << qlonglong(0);
    // Needs more than 32 bits: cut down to them it would be stored as 705032704.
    QTest::newRow("road 5000000000") << 5000000000ll << 1 << qlonglong(5000000000LL);
    QTest::newRow("cost 0, road 2147483647") << 2147483647ll << 0 << qlonglong(2147483647);
    // Stored as the value, so that other programs and ORDER BY see no negative number.
    QTest::newRow("road 2147483648") << 2147483648ll << 1 << qlonglong(2147483648LL);
    // Read as a signed 32-bit number this would be -294967295, the kind of value that must not
    // reach the file.
    QTest::newRow("road 4000000001") << 4000000001ll << 1 << qlonglong(4000000001LL);
    QTest::newRow("road 4294967295") << 4294967295ll << 2 << qlonglong(4294967295LL);
}

void TestRecordChanges::numbersWritten()
{
    QFETCH(qlonglong, road);
    QFETCH(int, cost);
    QFETCH(qlonglong, storedRoad);

    const QString file = path();
    makeCatalogue(file, threeTrains());
    {
        DBAccess db(file.toUtf8().constData(), false);
        TrainRecord *record = db.getRecord(0);
        record->setRoadNumber(road);
        record->setCost(cost);
        db.updateRecord(record);
    }
    // A plain SELECT shows the stored integers themselves; DBAccess reading back its own writing
    // could not tell a wrong value that it turns right again on loading.
    SqliteFile check(file);
    // Id 7 belongs to the record at position 0 in threeTrains().
    QCOMPARE(check.rows("SELECT Road_Num, Cost FROM Trains WHERE train_id = 7"),
             QVector<QVariantList>({{storedRoad, qlonglong(cost)}}));
    DBAccess reopened(file.toUtf8().constData(), false);
    QVERIFY(reopened.getRecord(0)->getRoadNumber() == StoredNumber(road));
    QVERIFY(reopened.getRecord(0)->getCost() == StoredNumber(cost));
}

void TestRecordChanges::textsRoundTrip_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("value");

    // Counting numbers, "0 1 2 3 " and so on, instead of one letter repeated: a piece lost,
    // doubled or moved then changes the text even if the length is right.
    QByteArray long100k;
    for (int i = 0; long100k.size() < 100000; ++i)
        long100k += QByteArray::number(i) + ' ';
    long100k.truncate(100000);
    // The euro sign's three bytes sit at 1022 to 1024, across where a 1024-byte buffer ends.
    const QByteArray acrossBuffer = QByteArray(1022, 'x') + "\xe2\x82\xac\xc3\xbc\xe6\x97\xa5";
    // Lengths are given wherever a value holds a zero byte. One literal is split after \x9c
    // because a hex escape takes in all the hex digits that follow, and the b and e of the next
    // word are such digits.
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
    // Three fields by seven values make 21 rows, named like "Type: empty". The number of the field
    // is also the index into column[] and names[] in the test itself, so the three lists must keep
    // one order.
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
    // Maps the field's number to its place in a stored row: 0 to column 1, 1 to column 3, 2 to
    // column 5.
    const int column[] = {1, 3, 5};
    // Has to come after the empty Type is set above: for field 1 both write the same cell, and the
    // tested value must win.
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
    // typeof() tells text from blob and null, which comparing the bytes would not: a value with a
    // zero byte inside and an empty one must both be stored as text.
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
    // The lengths are spelled out because a literal on its own would end at its zero byte.
    const QByteArray mark("A\0B", 3);
    const QByteArray type = QByteArray(3000, 't') + QByteArray(1, '\0') + "tail";
    const QByteArray notes = QByteArray("\0", 1) + QByteArray(5000, 'n');
    makeCatalogue(file, {{1, mark, 10, type, 50, notes}});
    QVector<QVariantList> expected = storedTrains(file);
    // Tests the fixture before the program: all 5001 bytes, the leading zero byte included, must
    // be in the file, or the comparison after the update would prove nothing.
    QCOMPARE(expected[0][5].toByteArray(), notes);
    // Only the cost changes, from 50 to 51. The update writes the texts back too, and they must
    // come out byte for byte as they went in.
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
    // Road number and cost begin as null, not as 0, while the texts other than the mark begin
    // empty.
    QVERIFY(record->getRoadNumber().isNull());
    QCOMPARE(record->getType(), std::string());
    QVERIFY(record->getCost().isNull());
    QCOMPARE(record->getNotes(), std::string());
    // Compares pointers: the record handed out is the very one that DBAccess holds at position 0.
    QCOMPARE(db.getRecord(0), record);
    EXPECT_FILE(db, file, {newRow(1)});
}

void TestRecordChanges::newRecordsTakeNextIds_data()
{
    QTest::addColumn<QVector<TrainRow>>("fixture");
    QTest::addColumn<int>("firstId");

    QTest::newRow("empty file") << QVector<TrainRow>() << 1;
    // The next id follows the highest one: 8, neither the free 4 nor 3, which counting the two
    // rows would give.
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
    // New records join at the end: with two rows in the fixture they stand at positions 2 and 3.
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
    // Taken before the deletion, to show that the other records stay the same objects and only
    // move up one place.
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
        // Removes the row with id 9 behind the back of db, which still holds it as the record at
        // position 1.
        SqliteFile other(file);
        other.exec("DELETE FROM Trains WHERE train_id = 9");
    }
    // A DELETE that finds no row is no error in SQLite, so nothing may be thrown, and the record
    // has to leave the list all the same.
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
        // Proves that the lock works: a call that does read the file fails here, so the silence of
        // the two calls above means that they ran no statement.
        QCOMPARE(failureOf([&] { db.getRecordCount(); }), QString("No records"));
    }
    // Compared after the inner scope, because the lock has to be gone before the file can be read.
    EXPECT_FILE(db, file, expected);
}

// Runs with a QCoreApplication only, so these tests need no display.
QTEST_GUILESS_MAIN(TestRecordChanges)
#include "tst_recordchanges.moc"
