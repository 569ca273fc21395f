/*
 * Builds TrainRecord objects in memory and reads them back through their getters, to pin down how
 * null texts and out-of-range numbers are held. The cost test runs once per row of its data
 * function, and no test relies on another's record.
 */
#include "trainrecord.h"

#include <QtTest>

class TestTrainRecord : public QObject
{
    Q_OBJECT

private slots:
    void nullTextsAreEmpty();
    void costKeepsLow16Bits_data();
    void costKeepsLow16Bits();
    void roadNumberIsUnsigned();
    void settersReplaceOneField();
};

void TestTrainRecord::nullTextsAreEmpty()
{
    const TrainRecord record(7, nullptr, 0, nullptr, 0, nullptr);
    QCOMPARE(record.getId(), 7);
    QVERIFY(record.getReportingMark().empty());
    QVERIFY(record.getType().empty());
    QVERIFY(record.getNotes().empty());

    // A null empties only its own field: the mark given beside two nulls is kept.
    const TrainRecord fresh(1, "NEW", 0, nullptr, 0, nullptr);
    QCOMPARE(record.getReportingMark(), std::string());
    QCOMPARE(fresh.getReportingMark(), std::string("NEW"));
    QVERIFY(fresh.getType().empty());
    QVERIFY(fresh.getNotes().empty());
}

void TestTrainRecord::costKeepsLow16Bits_data()
{
    QTest::addColumn<int>("wide");
    QTest::addColumn<int>("held");
    QTest::newRow("65535") << 65535 << 65535;
    QTest::newRow("65536") << 65536 << 0;
    QTest::newRow("-1") << -1 << 65535;
    // Only the remainder after 65536 is held, here 4464.
    QTest::newRow("70000") << 70000 << 70000 - 65536;
}

void TestTrainRecord::costKeepsLow16Bits()
{
    QFETCH(int, wide);
    QFETCH(int, held);
    // The int a column read or a typed value gives, as it is: the record itself keeps 16 bits.
    TrainRecord record(1, "A", 0, "B", wide, "C");
    QCOMPARE(int(record.getCost()), held);
    // Clears what the constructor stored, so the second compare depends on setCost, except in the
    // 65536 row, where 0 is also the expected value.
    record.setCost(0);
    record.setCost(wide);
    QCOMPARE(int(record.getCost()), held);
}

void TestTrainRecord::roadNumberIsUnsigned()
{
    TrainRecord record(1, nullptr, -1, nullptr, 0, nullptr);
    // Negative numbers wrap modulo 2^32, so -1 reads back as 4294967296 - 1.
    QCOMPARE(record.getRoadNumber(), 4294967295u);
    record.setRoadNumber(-2);
    QCOMPARE(record.getRoadNumber(), 4294967294u);
}

void TestTrainRecord::settersReplaceOneField()
{
    TrainRecord record(3, "ATSF", 1234, "Boxcar", 25, "red");
    record.setReportingMark("UP");
    record.setType("Hopper");
    record.setNotes("blue");
    QCOMPARE(record.getReportingMark(), std::string("UP"));
    // Road number, cost and id had no setter call, so they must still hold the constructor's
    // values.
    QCOMPARE(record.getRoadNumber(), 1234u);
    QCOMPARE(record.getType(), std::string("Hopper"));
    QCOMPARE(int(record.getCost()), 25);
    QCOMPARE(record.getNotes(), std::string("blue"));
    QCOMPARE(record.getId(), 3);
}

QTEST_APPLESS_MAIN(TestTrainRecord)
#include "tst_trainrecord.moc"
