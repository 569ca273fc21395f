#include "dbaccess.h"
#include "recordpool.h"
#include "sqlitefile.h"
#include "trainstable.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A second connection's rows by a recursive query, which every SQLite has.
QString manyRows(int rows)
{
    return QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "INSERT INTO Trains (Reporting_Mark, Road_Num, Type, Cost, Notes) "
                   "SELECT 'M' || i, i, 'Boxcar', i % 100, 'a note of some length, row ' || i "
                   "FROM n")
        .arg(rows);
}

} // namespace

class TestOpenCount : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commitDuringTheOpen();
    void largestIdFarFromCount_data();
    void largestIdFarFromCount();
    void poolReusesAndGivesBack();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestOpenCount::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestOpenCount::cleanup()
{
    dir.reset();
}

void TestOpenCount::commitDuringTheOpen()
{
    // Long enough a read that the open asks its observer while it reads.
    const int rows = 300000;
    const int late = 25;
    const QString path = dir->filePath("busy.db");
    makeCatalogue(path);
    {
        SqliteFile file(path);
        QVERIFY(file.exec("PRAGMA journal_mode = WAL"));
        QVERIFY(file.exec(manyRows(rows)));
    }
    // Commits rows of its own from a second connection the first time the open asks whether
    // it is still wanted, that is while the open reads.
    class Observer : public OpenObserver
    {
    public:
        Observer(const QString &path, int rows) : path(path), rows(rows) { }
        bool stillWanted(const Progress &progress) override
        {
            if (!inserted && QByteArray(progress.what) == "Reading the records") {
                inserted = true;
                SqliteFile other(path);
                committed = other.exec(manyRows(rows));
            }
            return true;
        }
        bool inserted = false;
        bool committed = false;

    private:
        QString path;
        int rows;
    } observer(path, late);

    DBAccess db(path.toUtf8().constData(), false, {}, &observer);
    QVERIFY(observer.inserted);
    QVERIFY(observer.committed);
    // The list, its figures and the moment they come from are one read of the file.
    QCOMPARE(db.getListSize(), rows);
    QCOMPARE(db.keptTotals().count(), rows);
    // Asked again, the file's count includes what was committed during the open.
    QCOMPARE(db.getRecordCount(), rows + late);
    // And a follow brings the rows the open could not see.
    for (int step = 0; step < 100 && db.getListSize() != rows + late; ++step)
        QVERIFY(db.followStep() != FollowStatus::Failed);
    QCOMPARE(db.getListSize(), rows + late);
    QCOMPARE(db.keptTotals().count(), rows + late);
}

void TestOpenCount::largestIdFarFromCount_data()
{
    QTest::addColumn<QString>("create");
    QTest::addColumn<QList<qlonglong>>("ids");

    const QString rowidKey = "CREATE TABLE Trains (train_id INTEGER PRIMARY KEY, Reporting_Mark "
                             "TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT)";
    const QString otherKey = "CREATE TABLE Trains (train_id INT PRIMARY KEY, Reporting_Mark "
                             "TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT)";
    const QString noRowid = otherKey + " WITHOUT ROWID";
    const QList<qlonglong> far = {1, 2, 2147483647};
    const QList<qlonglong> negative = {-2147483647 - 1, -7, -3};
    QTest::newRow("train_id the rowid, up to 2^31 - 1") << rowidKey << far;
    QTest::newRow("train_id the rowid, all below 0") << rowidKey << negative;
    QTest::newRow("a rowid of its own, up to 2^31 - 1") << otherKey << far;
    QTest::newRow("WITHOUT ROWID, up to 2^31 - 1") << noRowid << far;
}

void TestOpenCount::largestIdFarFromCount()
{
    QFETCH(QString, create);
    QFETCH(QList<qlonglong>, ids);
    const QString path = dir->filePath("sparse.db");
    {
        SqliteFile file(path);
        QVERIFY(file.exec(create));
        for (qlonglong id : ids)
            QVERIFY(
                file.exec(QString("INSERT INTO Trains VALUES (%1, 'M', 1, 'T', 5, 'N')").arg(id)));
        // Another tool's own rowids may run far above its rows too.
        if (!create.endsWith("WITHOUT ROWID") && !create.contains("INTEGER PRIMARY KEY"))
            QVERIFY(file.exec("UPDATE Trains SET rowid = rowid + 9000000000000000000"));
    }
    {
        // The room made for the rows stays within what the file can hold.
        Connection connection(path.toUtf8().constData(), false);
        TrainsTable table(connection);
        table.learnShape();
        const int64_t estimate = table.sizeEstimate();
        QVERIFY2(estimate <= QFileInfo(path).size(), qPrintable(QString::number(estimate)));
        QCOMPARE(estimate < 0, create.endsWith("WITHOUT ROWID"));
    }
    DBAccess db(path.toUtf8().constData(), false);
    QCOMPARE(db.getListSize(), ids.size());
    QCOMPARE(db.keptTotals().count(), ids.size());
    QCOMPARE(db.getRecordCount(), ids.size());
    QCOMPARE(db.getTotalCost().text(), std::to_string(5 * ids.size()));
    for (int row = 0; row < ids.size(); ++row)
        QCOMPARE(qlonglong(db.record(row)->getId()), ids.at(row));
}

void TestOpenCount::poolReusesAndGivesBack()
{
    RecordPool pool(40, 16);
    std::vector<void *> taken;
    for (int i = 0; i < 40; ++i)
        taken.push_back(pool.allocate());
    QCOMPARE(pool.inUse(), size_t(40));
    QCOMPARE(pool.blocks(), size_t(3));
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t j = i + 1; j < taken.size(); ++j)
            QVERIFY(taken[i] != taken[j]);
    // Slots given back are used again before any new block.
    for (int i = 0; i < 20; ++i) {
        pool.release(taken.back());
        taken.pop_back();
    }
    for (int i = 0; i < 20; ++i)
        taken.push_back(pool.allocate());
    QCOMPARE(pool.blocks(), size_t(3));
    // Once none is in use the blocks go back.
    for (void *slot : taken)
        pool.release(slot);
    QCOMPARE(pool.inUse(), size_t(0));
    QCOMPARE(pool.blocks(), size_t(0));

    // The records of a catalogue go back when it closes.
    const size_t before = TrainRecord::pooled();
    const QString path = dir->filePath("pooled.db");
    makeCatalogue(path);
    {
        SqliteFile file(path);
        QVERIFY(file.exec(manyRows(3000)));
    }
    {
        DBAccess db(path.toUtf8().constData(), false);
        QCOMPARE(TrainRecord::pooled(), before + 3000);
    }
    QCOMPARE(TrainRecord::pooled(), before);
}

QTEST_GUILESS_MAIN(TestOpenCount)
#include "tst_opencount.moc"
