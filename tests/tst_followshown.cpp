// What views are told while the table follows other programs' commits. A copy of the rows
// kept only from the model's announcements must be what the model answers, and every row must
// show the file's row of its own record, however the follow reads and announces.

#include "announcedrows.h"
#include "cataloguefolder.h"
#include "dbaccess.h"
#include "following.h"
#include "sqlitefile.h"
#include "tablecheck.h"
#include "threetrains.h"
#include "trainrecord.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QtTest>

#include <algorithm>
#include <map>

namespace {

// Each row of the model shows the file's row with its record's train_id, and the records are
// the file's rows, one each.
void expectRecordsShowFile(DBAccess &db, const QAbstractItemModel *model, const QString &path)
{
    const QVector<QVariantList> stored = storedTrains(path);
    const QVector<QVariantList> shown = expectedRows(path);
    std::map<qlonglong, QVariantList> byId;
    for (int i = 0; i < stored.size(); ++i)
        byId[stored[i][0].toLongLong()] = shown[i];
    QVector<qlonglong> ids;
    QVector<QVariantList> expected;
    for (int row = 0; row < model->rowCount(); ++row) {
        const TrainRecord *record = db.getRecord(row);
        QVERIFY(record);
        ids << record->getId();
        const auto found = byId.find(record->getId());
        expected << (found == byId.end() ? QVariantList {"(no such row in the file)"}
                                         : found->second);
    }
    QCOMPARE(shownRows(model), expected);
    std::sort(ids.begin(), ids.end());
    QVector<qlonglong> fileIds;
    for (const auto &entry : byId)
        fileIds << entry.first;
    QCOMPARE(ids, fileIds);
}

#define EXPECT_SHOWN(following, path)                                                              \
    do {                                                                                           \
        checkAnnouncedRows((following).announced, &(following).model);                             \
        expectRecordsShowFile((following).db, &(following).model, path);                           \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// Nothing is left to follow, and the totals are the file's.
void expectAllFollowed(Following &following, SqliteFile &file)
{
    QVERIFY(!following.model.follow());
    QCOMPARE(following.db.getRecordCount(), file.value("SELECT COUNT(*) FROM Trains").toInt());
    QCOMPARE(following.db.getTotalCost(),
             file.value("SELECT TOTAL(Cost) FROM Trains").toLongLong());
}

} // namespace

class TestFollowShown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void everyCommitShown_data();
    void everyCommitShown();
    void commitSeenFirstElsewhere_data();
    void commitSeenFirstElsewhere();
    void editBringsOtherCells();

private:
    CatalogueFolder dir;
    QString path;
};

void TestFollowShown::initTestCase()
{
    registerModelSignalTypes();
}

void TestFollowShown::init()
{
    QVERIFY(dir.begin());
    path = dir.catalogue("three.db", threeTrains());
}

void TestFollowShown::everyCommitShown_data()
{
    // Other programs' commits, each followed once.
    QTest::addColumn<QStringList>("commits");

    QTest::newRow("Notes of one row")
        << QStringList {"UPDATE Trains SET Notes = 'sold to Bob' WHERE train_id = 9"};
    QTest::newRow("Notes of rows apart")
        << QStringList {"UPDATE Trains SET Notes = Notes || '!' WHERE train_id IN (7, 12)"};
    QTest::newRow("every column of one row")
        << QStringList {"UPDATE Trains SET Reporting_Mark = 'SP', Road_Num = 5, Type = 'Flat', "
                        "Cost = 7, Notes = 'x' WHERE train_id = 12"};
    QTest::newRow("rows added") << QStringList {
        "INSERT INTO Trains VALUES (20, 'CN', 1, 'Flat', 5, 'a'), (21, 'CP', 2, 'Tank', 6, 'b')"};
    QTest::newRow("first row deleted") << QStringList {"DELETE FROM Trains WHERE train_id = 7"};
    QTest::newRow("every row deleted, then one added") << QStringList {
        "DELETE FROM Trains", "INSERT INTO Trains VALUES (1, 'GN', 3, 'Reefer', 8, 'c')"};
    const QString tenMore = "WITH RECURSIVE n(i) AS (SELECT 20 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 29) INSERT INTO Trains SELECT i, 'M' || i, i, 'T', i, "
                            "'n' || i FROM n";
    QTest::newRow("scattered deletes, changes and additions")
        << QStringList {tenMore,
                        "BEGIN; DELETE FROM Trains WHERE train_id IN (7, 21, 22, 25, 29);"
                        "UPDATE Trains SET Notes = 'changed' WHERE train_id IN (9, 23, 28);"
                        "UPDATE Trains SET Cost = 1 WHERE train_id = 26;"
                        "INSERT INTO Trains VALUES (40, 'X', 1, 'Y', 2, 'Z'); COMMIT"};
    // A row deleted and then added again with its old train_id has its record after the
    // others; the changes of the rows around a deleted one must still reach their own records.
    const QStringList rowBack
        = {"INSERT INTO Trains VALUES (20, 'CN', 1, 'Flat', 5, 'a'), (30, 'CP', 2, 'Tank', 6, 'b')",
           "DELETE FROM Trains WHERE train_id = 9",
           "INSERT INTO Trains VALUES (9, 'UP', 9, 'Hopper', 9, 'back')"};
    QTest::newRow("a row back with its old id") << rowBack
            + QStringList {"BEGIN; DELETE FROM Trains WHERE train_id = 20;"
                           "UPDATE Trains SET Notes = 'changed' WHERE train_id IN (9, 12);"
                           "COMMIT"};
    QTest::newRow("a row back with its old id, then every row changed") << rowBack
            + QStringList {"BEGIN; DELETE FROM Trains WHERE train_id IN (7, 30);"
                           "UPDATE Trains SET Notes = Notes || train_id, Cost = train_id;"
                           "COMMIT"};
}

void TestFollowShown::everyCommitShown()
{
    QFETCH(QStringList, commits);

    Following following(path);
    SqliteFile other(path);
    for (const QString &commit : commits) {
        QVERIFY(other.exec(commit));
        QVERIFY(following.model.follow());
        EXPECT_SHOWN(following, path);
    }
    expectAllFollowed(following, other);
}

void TestFollowShown::commitSeenFirstElsewhere_data()
{
    // What notices another program's commit before any follow does.
    QTest::addColumn<QString>("first");
    QTest::newRow("the count") << "count";
    QTest::newRow("the total cost") << "cost";
    QTest::newRow("the user's New Record") << "new";
    QTest::newRow("the user's Delete") << "delete";
}

void TestFollowShown::commitSeenFirstElsewhere()
{
    QFETCH(QString, first);

    Following following(path);
    SqliteFile other(path);
    QVERIFY(other.exec("UPDATE Trains SET Notes = 'sold to Bob' WHERE train_id = 9;"
                       "INSERT INTO Trains VALUES (20, 'CN', 1, 'Flat', 5, 'new')"));
    // The data store learns of the commit here; the rows are still the old ones.
    if (first == "count") {
        QCOMPARE(following.db.getRecordCount(), 4);
    } else if (first == "cost") {
        QCOMPARE(following.db.getTotalCost(), int64_t(65590));
    } else if (first == "new") {
        following.db.newRecord();
    } else {
        following.model.removeRecord(0);
    }
    checkAnnouncedRows(following.announced, &following.model);
    QCOMPARE(shownRows(&following.model).at(first == "delete" ? 0 : 1).at(NotesColumn),
             QVariant(QString::fromUtf8("grün")));

    // The next follow shows it all the same.
    QVERIFY(following.model.follow());
    EXPECT_SHOWN(following, path);
    expectAllFollowed(following, other);
}

// Another program changed the row's other cells just before the user's edit: the row as
// written back is announced too, or a view would keep showing the old values, since no
// follow finds anything left to show.
void TestFollowShown::editBringsOtherCells()
{
    Following following(path);
    {
        SqliteFile other(path);
        QVERIFY(other.exec("UPDATE Trains SET Reporting_Mark = 'SP', Notes = 'sold' "
                           "WHERE train_id = 9"));
    }
    QVERIFY(following.model.setData(following.model.index(1, CostColumn), 123, Qt::EditRole));
    EXPECT_SHOWN(following, path);
    following.model.follow();
    EXPECT_SHOWN(following, path);
}

QTEST_GUILESS_MAIN(TestFollowShown)
#include "tst_followshown.moc"
