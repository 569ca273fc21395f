/*
 * Checks that a train record gives back what it was built with. Null texts read as empty strings,
 * and numbers keep their stored kind as well as their value. The number test is data driven: each
 * row names a kind and a value, numberOf turns the pair into a StoredNumber, and storedNumber
 * turns it back for comparison after a copy, a move and a setter. No file or database is opened.
 */
#include "recordrows.h"
#include "trainrecord.h"

#include <QtTest>

#include <limits>

class TestTrainRecord : public QObject
{
    Q_OBJECT

private slots:
    void nullTextsAreEmpty();
    void numbersKeptAsStored_data();
    void numbersKeptAsStored();
    void textsReadInPlace();
    void settersReplaceOneField();
};

void TestTrainRecord::nullTextsAreEmpty()
{
    const TrainRecord record(7, nullptr, 0, nullptr, 0, nullptr);
    QCOMPARE(record.getId(), 7);
    QVERIFY(record.getReportingMark().empty());
    QVERIFY(record.getType().empty());
    QVERIFY(record.getNotes().empty());

    const TrainRecord fresh(1, "NEW", 0, nullptr, 0, nullptr);
    // Read again after a second record was built with a mark, so an empty text shared between
    // records would show here.
    QCOMPARE(record.getReportingMark(), std::string());
    QCOMPARE(fresh.getReportingMark(), std::string("NEW"));
    QVERIFY(fresh.getType().empty());
    QVERIFY(fresh.getNotes().empty());
}

void TestTrainRecord::numbersKeptAsStored_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("70000") << int(StoredNumber::Kind::Integer) << QVariant(70000LL);
    QTest::newRow("-5") << int(StoredNumber::Kind::Integer) << QVariant(-5LL);
    QTest::newRow("5000000000") << int(StoredNumber::Kind::Integer) << QVariant(5000000000LL);
    QTest::newRow("smallest 64-bit")
        << int(StoredNumber::Kind::Integer) << QVariant(std::numeric_limits<qlonglong>::min());
    QTest::newRow("1.5") << int(StoredNumber::Kind::Real) << QVariant(1.5);
    QTest::newRow("abc") << int(StoredNumber::Kind::Text) << QVariant(QByteArray("abc"));
    // The length is given because the first byte is zero: without it the array would end there and
    // hold nothing.
    QTest::newRow("blob") << int(StoredNumber::Kind::Blob) << QVariant(QByteArray("\0\xff", 2));
    QTest::newRow("NULL") << int(StoredNumber::Kind::Null) << QVariant();
}

StoredNumber numberOf(int kind, const QVariant &value)
{
    // Named so that the bytes outlive the views made from them below; a temporary would be gone
    // before text() or blob() read it.
    const QByteArray bytes = value.toByteArray();
    switch (StoredNumber::Kind(kind)) {
    case StoredNumber::Kind::Integer:
        return StoredNumber(value.toLongLong());
    case StoredNumber::Kind::Real:
        return StoredNumber::real(value.toDouble());
    case StoredNumber::Kind::Text:
        return StoredNumber::text(std::string_view(bytes.constData(), size_t(bytes.size())));
    case StoredNumber::Kind::Blob:
        return StoredNumber::blob(std::string_view(bytes.constData(), size_t(bytes.size())));
    case StoredNumber::Kind::Null:
        break;
    }
    // Reached for Null, and for a kind that matches no case.
    return StoredNumber();
}

void TestTrainRecord::numbersKeptAsStored()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    // Whatever another program stored, the record holds it as it is, through every copy.
    TrainRecord record(1, "A", numberOf(kind, value), "B", numberOf(kind, value), "C");
    QCOMPARE(int(record.getRoadNumber().type()), kind);
    QCOMPARE(storedNumber(record.getRoadNumber()), value);
    QCOMPARE(storedNumber(record.getCost()), value);
    // Taken before the move, as record's own values can't be relied on once it has been moved
    // from.
    const TrainRecord copy = record;
    QVERIFY(copy.getCost() == record.getCost());
    TrainRecord moved = std::move(record);
    QCOMPARE(storedNumber(moved.getCost()), value);
    QVERIFY(moved.getCost() == copy.getCost());
    moved.setCost(0);
    QCOMPARE(storedNumber(moved.getCost()), QVariant(0LL));
    // The kind has to be tested as well as the value: toLongLong() gives 0 for "abc" too, yet the
    // text "abc" must not equal the integer 0 just set.
    QCOMPARE(moved.getCost() == copy.getCost(),
             kind == int(StoredNumber::Kind::Integer) && value.toLongLong() == 0);
    moved.setCost(copy.getCost());
    QCOMPARE(storedNumber(moved.getCost()), value);
    // The road number began with the same value as the cost, so this shows that neither setCost
    // reached it.
    QCOMPARE(storedNumber(moved.getRoadNumber()), value);
}

void TestTrainRecord::textsReadInPlace()
{
    const TrainRecord record(1, "UP", 0, "Hopper", 0, "a long note");
    // No copy is made for a reader.
    QCOMPARE(&record.getNotes(), &record.getNotes());
    QCOMPARE(&record.getReportingMark(), &record.getReportingMark());
    QCOMPARE(record.getNotes(), std::string("a long note"));
}

void TestTrainRecord::settersReplaceOneField()
{
    TrainRecord record(3, "ATSF", 1234, "Boxcar", 25, "red");
    // Only the three texts are replaced; the id, road number and cost are checked below to be as
    // constructed.
    record.setReportingMark("UP");
    record.setType("Hopper");
    record.setNotes("blue");
    QCOMPARE(record.getReportingMark(), std::string("UP"));
    QVERIFY(record.getRoadNumber() == StoredNumber(1234));
    QCOMPARE(record.getType(), std::string("Hopper"));
    QVERIFY(record.getCost() == StoredNumber(25));
    QCOMPARE(record.getNotes(), std::string("blue"));
    QCOMPARE(record.getId(), 3);
}

QTEST_APPLESS_MAIN(TestTrainRecord)
#include "tst_trainrecord.moc"
