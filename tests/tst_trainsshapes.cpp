// Trains as other tools make it: train_id the rowid or not, a table WITHOUT ROWID, a view, a
// column named rowid, ids shared by several rows. The table shows the file's rows after each
// outside change, reads in parts only where train_id is the rowid, never shows a row twice
// while another program commits between two parts, and New Record edits its own row.

#include "announcedrows.h"
#include "cataloguefolder.h"
#include "dbaccess.h"
#include "following.h"
#include "sqlitefile.h"
#include "tablecheck.h"
#include "trainrecord.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QtTest>

#include <set>

Q_DECLARE_METATYPE(TrainsShape)

namespace {

const char columns[] = "Reporting_Mark TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT";

// Makes a Trains of the kind with rows train_ids first .. first + rows - 1, inserted in that
// order, so that rowids (1 ..) and train_ids differ when first is not 1.
bool makeTrains(const QString &path, const QString &kind, int rows, int first = 2)
{
    SqliteFile file(path);
    QString table = "Trains";
    QString create;
    if (kind == "rowid")
        create = QString("CREATE TABLE Trains (train_id INTEGER PRIMARY KEY NOT NULL, %1)");
    else if (kind == "int key")
        create = QString("CREATE TABLE Trains (train_id INT PRIMARY KEY, %1)");
    else if (kind == "no key")
        create = QString("CREATE TABLE Trains (train_id INTEGER, %1)");
    else if (kind == "without rowid")
        create = QString("CREATE TABLE Trains (train_id INTEGER PRIMARY KEY, %1) WITHOUT ROWID");
    else if (kind == "rowid column")
        create = QString("CREATE TABLE Trains (train_id INTEGER PRIMARY KEY NOT NULL, %1, "
                         "rowid TEXT)");
    else if (kind == "key desc")
        create = QString("CREATE TABLE Trains (train_id INTEGER PRIMARY KEY DESC, %1)");
    if (kind == "view") {
        table = "Stock";
        create = QString("CREATE TABLE Stock (train_id INTEGER PRIMARY KEY, %1);"
                         "CREATE VIEW Trains AS SELECT * FROM Stock");
    }
    return file.exec(create.arg(columns))
        && file.exec(QString("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i + 1 < %1) INSERT INTO %2 (train_id, Reporting_Mark, "
                             "Road_Num, Type, Cost, Notes) SELECT i + %3, 'M' || i, i, 'T', "
                             "i %% 100, 'n' || i FROM n")
                         .arg(rows)
                         .arg(table)
                         .arg(first)
                         .replace("%%", "%"));
}

// The table a change reaches: a view's rows live in Stock.
QString changed(const QString &kind, QString sql)
{
    return kind == "view" ? sql.replace("Trains", "Stock") : sql;
}

// No train_id in the list twice, where the file has none twice.
bool noRowTwice(const DBAccess &db)
{
    std::set<int32_t> ids;
    for (int row = 0; row < db.getListSize(); ++row)
        if (!ids.insert(db.record(row)->getId()).second)
            return false;
    return true;
}

// The rows as a set: rows that came in since the load are at the end, not in train_id order.
QStringList sortedRows(const QVector<QVariantList> &rows)
{
    QStringList all;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (const QVariant &cell : row)
            cells << cell.toString();
        all << cells.join('|');
    }
    all.sort();
    return all;
}

} // namespace

class TestTrainsShapes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void shapeLearned_data();
    void shapeLearned();
    void followsAnyShape_data();
    void followsAnyShape();
    void commitBetweenParts_data();
    void commitBetweenParts();
    void moreRowsThanOnePart_data();
    void moreRowsThanOnePart();
    void deleteBetweenParts();
    void interruptedReadShowsValues();
    void nextReadGoesOnWhereOneStopped();
    void newRecordTakesItsOwnRow_data();
    void newRecordTakesItsOwnRow();
    void sharedIdsStayInPlace();

private:
    CatalogueFolder dir;
    QString path;
};

void TestTrainsShapes::initTestCase()
{
    registerModelSignalTypes();
}

void TestTrainsShapes::init()
{
    QVERIFY(dir.begin());
    path = dir->filePath("trains.db");
}

void TestTrainsShapes::shapeLearned_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<TrainsShape>("shape");
    QTest::newRow("INTEGER PRIMARY KEY") << "rowid" << TrainsShape::TrainIdIsRowid;
    QTest::newRow("with a column named rowid") << "rowid column" << TrainsShape::TrainIdIsRowid;
    QTest::newRow("INT PRIMARY KEY") << "int key" << TrainsShape::OtherRowid;
    QTest::newRow("INTEGER PRIMARY KEY DESC") << "key desc" << TrainsShape::OtherRowid;
    QTest::newRow("no key") << "no key" << TrainsShape::OtherRowid;
    QTest::newRow("WITHOUT ROWID") << "without rowid" << TrainsShape::WithoutRowid;
    QTest::newRow("a view") << "view" << TrainsShape::View;
}

void TestTrainsShapes::shapeLearned()
{
    QFETCH(QString, kind);
    QFETCH(TrainsShape, shape);
    QVERIFY(makeTrains(path, kind, 3));
    DBAccess db(QFile::encodeName(path).constData(), false);
    QCOMPARE(db.shape(), shape);
    QCOMPARE(db.getListSize(), 3);
}

void TestTrainsShapes::followsAnyShape_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("change");
    const QStringList kinds
        = {"rowid", "rowid column", "int key", "key desc", "no key", "without rowid", "view"};
    const QStringList changes = {
        "INSERT INTO Trains (train_id, Reporting_Mark) VALUES (100, 'ADDED')",
        "DELETE FROM Trains WHERE train_id IN (3, 7, 9)",
        "UPDATE Trains SET Notes = 'changed' WHERE train_id % 2 = 0",
        "UPDATE Trains SET train_id = 50 WHERE train_id = 4",
    };
    for (const QString &kind : kinds)
        for (int i = 0; i < changes.size(); ++i)
            QTest::addRow("%s, change %d", qPrintable(kind), i) << kind << changes[i];
}

void TestTrainsShapes::followsAnyShape()
{
    QFETCH(QString, kind);
    QFETCH(QString, change);
    QVERIFY(makeTrains(path, kind, 10));
    Following following(path);
    // Parts of three rows: a file of ten is read in four when it can be read in parts.
    following.db.setChunkRows(3);
    QCOMPARE(shownRows(&following.model), expectedRows(path));

    SqliteFile other(path);
    QVERIFY(other.exec(changed(kind, change)));
    QVERIFY(following.model.follow());
    QCOMPARE(sortedRows(shownRows(&following.model)), sortedRows(expectedRows(path)));
    checkAnnouncedRows(following.announced, &following.model);
    QVERIFY(!following.model.follow());
}

void TestTrainsShapes::commitBetweenParts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("change");
    // Only where train_id is the rowid is a file read in parts; others are read whole.
    for (const QString kind : {"rowid", "rowid column"}) {
        // A row already read moves on beyond the part being read.
        QTest::addRow("%s, train_id moved up", qPrintable(kind))
            << kind << "UPDATE Trains SET train_id = 100 WHERE train_id = 3";
        // A row not read yet moves back into the part already read.
        QTest::addRow("%s, train_id moved down", qPrintable(kind))
            << kind << "UPDATE Trains SET train_id = 1 WHERE train_id = 10";
        // The row goes and comes back as a new row of the same train_id (a new rowid).
        QTest::addRow("%s, insert or replace", qPrintable(kind))
            << kind
            << "INSERT OR REPLACE INTO Trains (train_id, Reporting_Mark, Road_Num, Type, Cost, "
               "Notes) VALUES (3, 'REPL', 1, 'T', 1, 'r')";
        QTest::addRow("%s, deletes", qPrintable(kind))
            << kind << "DELETE FROM Trains WHERE train_id IN (3, 9)";
    }
}

void TestTrainsShapes::commitBetweenParts()
{
    QFETCH(QString, kind);
    QFETCH(QString, change);
    QVERIFY(makeTrains(path, kind, 10));
    Following following(path);
    following.db.setChunkRows(3);
    SqliteFile other(path);
    QVERIFY(other.exec("UPDATE Trains SET Notes = 'first' WHERE train_id = 11"));

    FollowStatus status = following.model.followStep();
    bool committed = false;
    int steps = 0;
    for (; (status == FollowStatus::Reading || status == FollowStatus::Interrupted) && steps < 100;
         ++steps) {
        if (!committed) {
            QVERIFY(other.exec(change));
            committed = true;
        }
        status = following.model.followStep();
        QVERIFY2(noRowTwice(following.db), qPrintable(QString("after step %1").arg(steps)));
    }
    QVERIFY(committed);
    QCOMPARE(status, FollowStatus::Followed);
    // What is shown is one moment of the file: here the last one.
    QCOMPARE(sortedRows(shownRows(&following.model)), sortedRows(expectedRows(path)));
    checkAnnouncedRows(following.announced, &following.model);
    QVERIFY(!following.model.follow());
}

void TestTrainsShapes::moreRowsThanOnePart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("rowid") << "rowid";
    QTest::newRow("no key") << "no key";
}

void TestTrainsShapes::moreRowsThanOnePart()
{
    // More rows than the store reads in one part by default.
    QFETCH(QString, kind);
    QVERIFY(makeTrains(path, kind, 5000, 1));
    Following following(path);
    QCOMPARE(following.db.getListSize(), 5000);
    SqliteFile other(path);
    QVERIFY(other.exec("DELETE FROM Trains WHERE train_id IN (1, 2500, 4999);"
                       "UPDATE Trains SET Notes = 'late' WHERE train_id = 4998;"
                       "INSERT INTO Trains (train_id, Reporting_Mark) VALUES (6000, 'ADDED')"));
    int reading = 0;
    FollowStatus status;
    while ((status = following.model.followStep()) == FollowStatus::Reading && reading < 100)
        ++reading;
    QCOMPARE(status, FollowStatus::Followed);
    // Read in parts only where train_id is the rowid.
    QCOMPARE(reading, kind == "rowid" ? 1 : 0);
    QCOMPARE(following.db.getListSize(), 4998);
    QCOMPARE(shownRows(&following.model), expectedRows(path));
    checkAnnouncedRows(following.announced, &following.model);
}

void TestTrainsShapes::deleteBetweenParts()
{
    QVERIFY(makeTrains(path, "rowid", 10, 1));
    Following following(path);
    following.db.setChunkRows(3);
    SqliteFile other(path);
    QVERIFY(other.exec("UPDATE Trains SET Notes = 'other' WHERE train_id = 8"));
    QCOMPARE(following.model.followStep(), FollowStatus::Reading);
    // The user deletes a row the read has already passed.
    following.model.removeRecord(1);
    while (following.model.followStep() == FollowStatus::Reading) { }
    QCOMPARE(shownRows(&following.model), expectedRows(path));
    QVERIFY(!following.model.follow());
    checkAnnouncedRows(following.announced, &following.model);
}

void TestTrainsShapes::interruptedReadShowsValues()
{
    // A read that a commit interrupts goes on: each part shows the file as it was when that
    // part was read, rows that went included, and a read of one moment ends it.
    QVERIFY(makeTrains(path, "rowid", 10, 1));
    Following following(path);
    following.db.setChunkRows(3);
    SqliteFile other(path);
    QVERIFY(other.exec("UPDATE Trains SET Notes = 'first' WHERE train_id = 2"));
    QCOMPARE(following.model.followStep(), FollowStatus::Reading); // 1 to 3
    QVERIFY(other.exec("DELETE FROM Trains WHERE train_id = 9"));
    QCOMPARE(following.model.followStep(), FollowStatus::Reading); // 4 to 6
    QCOMPARE(following.model.rowCount(), 10);
    QCOMPARE(following.model.followStep(), FollowStatus::Reading); // 7, 8 and 10: 9 is gone
    QCOMPARE(following.model.rowCount(), 9);
    QCOMPARE(following.model.followStep(), FollowStatus::Interrupted); // the last part
    QCOMPARE(shownCell(&following.model, 1, NotesColumn), QVariant(QString("first")));
    checkAnnouncedRows(following.announced, &following.model);
    FollowStatus status;
    while ((status = following.model.followStep()) == FollowStatus::Reading
           || status == FollowStatus::Interrupted) { }
    QCOMPARE(status, FollowStatus::Followed);
    QCOMPARE(shownRows(&following.model), expectedRows(path));
    checkAnnouncedRows(following.announced, &following.model);
}

void TestTrainsShapes::nextReadGoesOnWhereOneStopped()
{
    // Under a program that commits before every read gets through, the rows past the first
    // parts still show their new values: no read starts again.
    QVERIFY(makeTrains(path, "rowid", 10, 1));
    Following following(path);
    following.db.setChunkRows(3);
    SqliteFile other(path);
    QVERIFY(other.exec("UPDATE Trains SET Notes = 'late' WHERE train_id = 9"));
    QCOMPARE(following.model.followStep(), FollowStatus::Reading); // 1 to 3
    QVERIFY(other.exec("UPDATE Trains SET Notes = 'other' WHERE train_id = 1"));
    QCOMPARE(following.model.followStep(), FollowStatus::Reading); // 4 to 6
    QCOMPARE(following.model.followStep(), FollowStatus::Reading); // 7 to 9
    QVERIFY(other.exec("UPDATE Trains SET Notes = 'again' WHERE train_id = 1"));
    QCOMPARE(following.model.followStep(), FollowStatus::Interrupted);
    QCOMPARE(shownCell(&following.model, 8, NotesColumn), QVariant(QString("late")));
    checkAnnouncedRows(following.announced, &following.model);
    QVERIFY(noRowTwice(following.db));
}

void TestTrainsShapes::newRecordTakesItsOwnRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("newId");
    QTest::newRow("INTEGER PRIMARY KEY") << "rowid" << 5;
    QTest::newRow("INT PRIMARY KEY") << "int key" << 5;
    QTest::newRow("no key") << "no key" << 5;
    QTest::newRow("WITHOUT ROWID") << "without rowid" << 5;
}

void TestTrainsShapes::newRecordTakesItsOwnRow()
{
    // Rows with train_ids 2, 3 and 4 at rowids 1 to 3.
    QFETCH(QString, kind);
    QFETCH(int, newId);
    QVERIFY(makeTrains(path, kind, 3, 2));
    const QVector<QVariantList> before = storedTrains(path);
    Following following(path);
    const TrainRecord *added = following.db.newRecord();
    QCOMPARE(added->getId(), newId);
    QCOMPARE(following.model.rowCount(), 4);
    QVERIFY(following.model.setData(following.model.index(3, 0), "MINE"));

    SqliteFile file(path);
    QCOMPARE(file.value(QString("SELECT Reporting_Mark FROM Trains WHERE train_id = %1").arg(newId))
                 .toByteArray(),
             QByteArray("MINE"));
    // No other row changed, none is without an id.
    QCOMPARE(storedTrains(path).mid(0, 3), before);
    QCOMPARE(file.value("SELECT COUNT(*) FROM Trains WHERE train_id IS NULL").toInt(), 0);
    QCOMPARE(shownRows(&following.model), expectedRows(path));
    // Another program's commit shows nothing new.
    QVERIFY(file.exec("UPDATE Trains SET Notes = 'seen' WHERE train_id = 2"));
    QVERIFY(following.model.follow());
    QCOMPARE(shownRows(&following.model), expectedRows(path));
    checkAnnouncedRows(following.announced, &following.model);
}

void TestTrainsShapes::sharedIdsStayInPlace()
{
    // Two rows share train_id 5 in a Trains without a key; the rows between them go.
    SqliteFile file(path);
    QVERIFY(file.exec(QString("CREATE TABLE Trains (train_id INTEGER, %1);"
                              "INSERT INTO Trains VALUES (5, 'A', 1, 'T', 1, 'a'), "
                              "(6, 'B', 2, 'T', 2, 'b'), (5, 'C', 3, 'T', 3, 'c'), "
                              "(7, 'D', 4, 'T', 4, 'd')")
                          .arg(columns)));
    Following following(path);
    const QStringList marks = {shownCell(&following.model, 0, 0).toString(),
                               shownCell(&following.model, 1, 0).toString()};
    QCOMPARE(shownCell(&following.model, 2, 0).toString(), QString("B"));
    QVERIFY(file.exec("DELETE FROM Trains WHERE train_id = 6"));
    QVERIFY(following.model.follow());
    QCOMPARE(following.model.rowCount(), 3);
    // Both rows of id 5 stay where they were, each with its own values.
    QCOMPARE(shownCell(&following.model, 0, 0).toString(), marks[0]);
    QCOMPARE(shownCell(&following.model, 1, 0).toString(), marks[1]);
    QCOMPARE(shownCell(&following.model, 2, 0).toString(), QString("D"));
    checkAnnouncedRows(following.announced, &following.model);
}

QTEST_MAIN(TestTrainsShapes)
#include "tst_trainsshapes.moc"
