#include "announcedrows.h"
#include "cataloguefolder.h"
#include "dbaccess.h"
#include "followcontroller.h"
#include "following.h"
#include "sqlitefile.h"
#include "tablecheck.h"
#include "threetrains.h"
#include "trainrecord.h"
#include "traintablemodel.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <map>

namespace {

// Signals of a model, counted by kind.
struct Announcements
{
    explicit Announcements(QAbstractItemModel *model)
        : removed(model, &QAbstractItemModel::rowsRemoved),
          inserted(model, &QAbstractItemModel::rowsInserted),
          changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset),
          layout(model, &QAbstractItemModel::layoutChanged)
    {
    }
    int total() const
    {
        return removed.size() + inserted.size() + changed.size() + reset.size() + layout.size();
    }
    QSignalSpy removed, inserted, changed, reset, layout;
};

} // namespace

// Another connection or another process commits while the catalogue is open: the model
// shows the file as it is and announces exactly what changed.
class TestFollow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void followsOtherConnection_data();
    void followsOtherConnection();
    void nothingChangedSendsNothing();
    void idsThatAreNoKey();
    void editOfRowDeletedElsewhere();

private:
    CatalogueFolder dir;
    QString path;
};

void TestFollow::initTestCase()
{
    registerModelSignalTypes();
}

void TestFollow::init()
{
    QVERIFY(dir.begin());
    path = dir.catalogue("five.db", fiveTrains());
}

void TestFollow::followsOtherConnection_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("changed");
    // Runs of removed rows from several places come as one layout change.
    QTest::addColumn<int>("layout");

    QTest::newRow("insert") << "INSERT INTO Trains VALUES (9, 'SP', 1, 'Tank', 5, 'new')" << 0 << 1
                            << 0 << 0;
    QTest::newRow("delete first") << "DELETE FROM Trains WHERE train_id = 1" << 1 << 0 << 0 << 0;
    QTest::newRow("delete middle") << "DELETE FROM Trains WHERE train_id = 3" << 1 << 0 << 0 << 0;
    QTest::newRow("delete all") << "DELETE FROM Trains" << 1 << 0 << 0 << 0;
    QTest::newRow("update notes") << "UPDATE Trains SET Notes = 'secretary: sold to Bob' "
                                     "WHERE train_id = 2"
                                  << 0 << 0 << 1 << 0;
    QTest::newRow("update to values no record holds")
        << "UPDATE Trains SET Cost = 70000, Road_Num = 'abc', Type = NULL WHERE train_id = 4" << 0
        << 0 << 1 << 0;
    // Two runs of removed rows, two changed rows apart, two rows added.
    QTest::newRow("several at once") << "BEGIN; DELETE FROM Trains WHERE train_id IN (1, 4);"
                                        "UPDATE Trains SET Cost = 7 WHERE train_id IN (2, 5);"
                                        "INSERT INTO Trains VALUES (10, 'A', 1, 'B', 2, 'C');"
                                        "INSERT INTO Trains (Reporting_Mark) VALUES ('D');"
                                        "COMMIT"
                                     << 0 << 1 << 2 << 1;
}

void TestFollow::followsOtherConnection()
{
    QFETCH(QString, sql);
    QFETCH(int, removed);
    QFETCH(int, inserted);
    QFETCH(int, changed);
    QFETCH(int, layout);

    DBAccess db(QFile::encodeName(path).constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    std::map<qlonglong, const TrainRecord *> borrowed;
    for (int row = 0; row < db.getListSize(); ++row)
        borrowed[db.getRecord(row)->getId()] = db.getRecord(row);

    SqliteFile other(path);
    QVERIFY(other.exec(sql));
    // Until the follow the table is the list as it was announced: no empty row, no hidden
    // record.
    QCOMPARE(model.rowCount(), fiveTrains().size());
    Announcements seen(&model);
    QVERIFY(model.follow());

    QCOMPARE(seen.removed.size(), removed);
    QCOMPARE(seen.inserted.size(), inserted);
    QCOMPARE(seen.changed.size(), changed);
    QCOMPARE(seen.reset.size(), 0);
    QCOMPARE(seen.layout.size(), layout);
    checkModelMatchesFile(&model, path);
    // Every record still in the file is the same object, updated in place.
    for (int row = 0; row < db.getListSize(); ++row) {
        const TrainRecord *record = db.getRecord(row);
        const auto before = borrowed.find(record->getId());
        if (before != borrowed.end())
            QCOMPARE(record, before->second);
    }
    QCOMPARE(db.getRecordCount(), other.value("SELECT COUNT(*) FROM Trains").toInt());
    QCOMPARE(db.getTotalCost(), other.value("SELECT TOTAL(Cost) FROM Trains").toLongLong());
    // Once followed, a second follow finds nothing to do.
    QVERIFY(!model.follow());
    QCOMPARE(seen.total(), removed + inserted + changed + layout);
}

void TestFollow::nothingChangedSendsNothing()
{
    DBAccess db(QFile::encodeName(path).constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    Announcements seen(&model);
    QVERIFY(!model.follow());
    // A commit that leaves every value as it was: the file changed, no row did.
    SqliteFile other(path);
    QVERIFY(
        other.exec("BEGIN; UPDATE Trains SET Cost = Cost + 1; UPDATE Trains SET Cost = Cost - 1;"
                   "COMMIT"));
    QVERIFY(model.follow());
    QVERIFY(!model.follow());
    // Our own writes are already in the list and need no follow.
    QVERIFY(model.setData(model.index(1, 4), "mine"));
    QCOMPARE(seen.total(), 1);
    QVERIFY(!model.follow());
    QCOMPARE(seen.total(), 1);
    checkModelMatchesFile(&model, path);
}

void TestFollow::idsThatAreNoKey()
{
    // Another tool made train_id no key: one id names several rows, and each row still gets
    // a record of its own.
    const QString file = dir->filePath("nokey.db");
    {
        SqliteFile other(file);
        QVERIFY(
            other.exec("CREATE TABLE Trains (train_id INTEGER, Reporting_Mark TEXT, "
                       "Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT);"
                       "INSERT INTO Trains VALUES (1, 'A', 1, 'T', 1, 'n'), (1, 'B', 2, 'T', 2, "
                       "'n'), (2, 'C', 3, 'T', 3, 'n')"));
    }
    DBAccess db(QFile::encodeName(file).constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    SqliteFile other(file);
    QVERIFY(other.exec("DELETE FROM Trains WHERE Reporting_Mark = 'A';"
                       "INSERT INTO Trains VALUES (1, 'D', 4, 'T', 4, 'n')"));
    QVERIFY(model.follow());
    QStringList marks;
    for (int row = 0; row < model.rowCount(); ++row)
        marks << cellText(&model, row, 0);
    marks.sort();
    QCOMPARE(marks, QStringList({"B", "C", "D"}));
    QCOMPARE(db.getRecordCount(), 3);
    QCOMPARE(db.getTotalCost(), 9);
}

void TestFollow::editOfRowDeletedElsewhere()
{
    DBAccess db(QFile::encodeName(path).constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QSignalSpy failed(&model, &TrainTableModel::writeFailed);
    {
        SqliteFile other(path);
        QVERIFY(other.exec("DELETE FROM Trains WHERE train_id IN (1, 3)"));
    }
    const QVector<QVariantList> before = storedTrains(path);
    // Row 2 showed train_id 3 when the edit began; the follow before the write takes it away
    // and the edit must reach no other row.
    QVERIFY(!model.setData(model.index(2, 4), "meant for train 3"));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(),
             QString("Can't execute prepared statement: the row with "
                     "train_id 3 is no longer in the file"));
    QCOMPARE(storedTrains(path), before);
    checkModelMatchesFile(&model, path);
    // The rows now are the file's: row 0 is train_id 2.
    QVERIFY(model.setData(model.index(0, 4), "meant for train 2"));
    SqliteFile check(path);
    QCOMPARE(check.value("SELECT Notes FROM Trains WHERE train_id = 2").toByteArray(),
             QByteArray("meant for train 2"));
}

QTEST_MAIN(TestFollow)
#include "tst_follow.moc"
