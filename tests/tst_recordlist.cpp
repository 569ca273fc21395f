#include "dbaccess.h"
#include "sqlitefile.h"

#include <QTemporaryDir>
#include <QtTest>

// A delete removes exactly the record it was given, by pointer, whatever rows were looked up
// or deleted since it was taken.
class TestRecordList : public QObject
{
    Q_OBJECT

private slots:
    void deleteFindsRecord_data();
    void deleteFindsRecord();

private:
    QTemporaryDir dir;
};

void TestRecordList::deleteFindsRecord_data()
{
    QTest::addColumn<int>("target");
    // The position looked up after the record was taken; -1 for none.
    QTest::addColumn<int>("lookup");
    // Deleting the last record first leaves the last lookup past the end of the list.
    QTest::addColumn<bool>("shrinkFirst");

    QTest::newRow("looked up just before") << 2 << 2 << false;
    QTest::newRow("another row looked up since") << 0 << 3 << false;
    QTest::newRow("last lookup past the end") << 1 << -1 << true;
}

void TestRecordList::deleteFindsRecord()
{
    QFETCH(int, target);
    QFETCH(int, lookup);
    QFETCH(bool, shrinkFirst);

    const QString file = dir.filePath(QString("%1.db").arg(QTest::currentDataTag()));
    makeCatalogue(file,
                  {{1, "ATSF", 10, "Boxcar", 50, "red"},
                   {2, "UP", 11, "Hopper", 60, "grey"},
                   {3, "BN", 12, "Tank Car", 40, "black"},
                   {4, "CSX", 13, "Gondola", 70, "rusty"}});
    DBAccess db(file.toUtf8().constData(), false);
    QVector<TrainRecord *> listed;
    QVector<qlonglong> ids;
    for (int i = 0; i < db.getListSize(); ++i) {
        listed << db.getRecord(i);
        ids << listed.last()->getId();
    }
    QCOMPARE(listed.size(), 4);
    TrainRecord *record = listed[target];

    if (shrinkFirst) {
        db.deleteRecord(db.getRecord(3));
        listed.removeLast();
        ids.removeLast();
    }
    if (lookup >= 0)
        QVERIFY(db.getRecord(lookup));
    db.deleteRecord(record);
    listed.remove(target);
    ids.remove(target);

    QCOMPARE(db.getListSize(), listed.size());
    for (int i = 0; i < listed.size(); ++i)
        QCOMPARE(db.getRecord(i), listed[i]);
    QVector<qlonglong> stored;
    for (const QVariantList &row : storedTrains(file))
        stored << row[0].toLongLong();
    QCOMPARE(stored, ids);
    QCOMPARE(db.getRecordCount(), ids.size());
}

QTEST_GUILESS_MAIN(TestRecordList)
#include "tst_recordlist.moc"
