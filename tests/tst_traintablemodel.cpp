/*
 * Asks a TrainTableModel directly for its answers, over a real SQLite file in a folder made afresh
 * for each test and each data row. Most tests write the three sample trains to the file, open it
 * with a DBAccess, build the model on that and put a WatchedModel on the model. That order is
 * needed, since each takes a pointer to the one before. Another program is played by a second
 * SqliteFile on the same path, and its changes show in the model once follow() has run. An index
 * kept from before such a change then stands for a row that is gone.
 */
#include "cataloguefolder.h"
#include "dbaccess.h"
#include "debugcapture.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traincolumns.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

// The model's answers: headers, flags, the cells' values and roles, rows not yet announced.
class TestTrainTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyFile();
    void headers_data();
    void headers();
    void flagsAndParentsOnTheModel();
    void cellValues_data();
    void cellValues();
    void otherRolesLogNothing();
    void rowWithoutRecord();

private:
    CatalogueFolder folder;
    QString path;
};

void TestTrainTableModel::initTestCase()
{
    // QSignalSpy can only store arguments whose types the meta-type system knows, so this runs
    // once, ahead of the first spy.
    registerModelSignalTypes();
}

void TestTrainTableModel::init()
{
    // A failure here makes QtTest skip the test function, so no test runs without its folder.
    QVERIFY(folder.begin());
    // Only the name is set; the file comes into being in the test itself.
    path = folder->filePath("trains.db");
}

void TestTrainTableModel::cleanup()
{
    // The test function has returned by now, on failure too, so its local connections are
    // destroyed before the folder ends.
    folder.end();
}

void TestTrainTableModel::emptyFile()
{
    // No makeCatalogue() has run, so the path names no file yet; the tests that have one pass
    // false here.
    DBAccess db(path.toUtf8().constData(), true);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QTableView view;
    view.setModel(&model);

    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 5);
    QStringList titles;
    // The count comes from the view's header, which takes it from the model, so the loop asks for
    // just the sections a user would see.
    for (int section = 0; section < view.horizontalHeader()->count(); ++section)
        titles << model.headerData(section, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"Reporting Mark", "Road Number", "Cost", "Type", "Notes"}));
    QCOMPARE(view.verticalHeader()->count(), 0);
}

void TestTrainTableModel::headers_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    // QTest checks the type of each value streamed into a row against its column's type, so the
    // enum values have to become int first.
    const int horizontal = Qt::Horizontal;
    const int vertical = Qt::Vertical;
    const int display = Qt::DisplayRole;
    QTest::newRow("section 0") << 0 << horizontal << display << QVariant("Reporting Mark");
    QTest::newRow("section 1") << 1 << horizontal << display << QVariant("Road Number");
    QTest::newRow("section 2") << 2 << horizontal << display << QVariant("Cost");
    QTest::newRow("section 3") << 3 << horizontal << display << QVariant("Type");
    QTest::newRow("section 4") << 4 << horizontal << display << QVariant("Notes");
    // Sections -1 and 5 lie just outside the valid 0 to 4.
    QTest::newRow("section -1") << -1 << horizontal << display << QVariant();
    QTest::newRow("section 5") << 5 << horizontal << display << QVariant();
    QTest::newRow("vertical 0") << 0 << vertical << display << QVariant();
    QTest::newRow("vertical 2") << 2 << vertical << display << QVariant();
    // Section 2 has a title for the display role, so the empty answer expected here and in the
    // next row is due to the role alone.
    QTest::newRow("tool tip") << 2 << horizontal << int(Qt::ToolTipRole) << QVariant();
    QTest::newRow("edit role") << 2 << horizontal << int(Qt::EditRole) << QVariant();
}

void TestTrainTableModel::headers()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    makeCatalogue(path, threeTrains());
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);

    const QVariant header
        = model.headerData(section, static_cast<Qt::Orientation>(orientation), role);
    // Comparing two QVariants can convert between types, so the type is checked on its own first.
    // An invalid expected value stands for no answer and has the type UnknownType.
    QCOMPARE(header.userType(),
             expected.isValid() ? int(QMetaType::QString) : int(QMetaType::UnknownType));
    QCOMPARE(header, expected);
}

void TestTrainTableModel::flagsAndParentsOnTheModel()
{
    makeCatalogue(path, threeTrains());
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);

    const int editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column)
            QCOMPARE(int(model.flags(model.index(row, column))), editable);
    }
    // The root index too, unlike a plain table: the tester is spared this by its proxy.
    QCOMPARE(int(model.flags(QModelIndex())), editable);
    // The counts do not look at the parent either.
    QCOMPARE(model.rowCount(model.index(1, 2)), 3);
    QCOMPARE(model.columnCount(model.index(1, 2)), 5);
}

void TestTrainTableModel::cellValues_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("reporting mark") << 0 << 0 << QVariant(QString("ATSF"));
    // The LL suffix makes this a 64-bit variant. A plain 1234 would be an int and fail the type
    // check in cellValues().
    QTest::newRow("road number") << 0 << 1 << QVariant(1234LL);
    QTest::newRow("cost") << 0 << 2 << QVariant(50LL);
    QTest::newRow("type") << 0 << 3 << QVariant(QString("Boxcar"));
    QTest::newRow("notes") << 0 << 4 << QVariant(QString("red"));
    QTest::newRow("road number stored as -1") << 1 << 1 << QVariant(-1LL);
    QTest::newRow("cost 65535") << 1 << 2 << QVariant(65535LL);
    QTest::newRow("UTF-8 notes") << 1 << 4
                                 << QVariant(QString("gr") + QChar(0x00fc) + QString("n"));
    QTest::newRow("road number 0") << 2 << 1 << QVariant(0LL);
    QTest::newRow("cost 0") << 2 << 2 << QVariant(0LL);
    // A valid variant holding a null string, not an invalid variant: the cell of a NULL text still
    // has the type QString.
    QTest::newRow("NULL type") << 2 << 3 << QVariant(QString());
    // Built in pieces, because a literal with the zero inside would end at it and leave "ab"
    // instead of five characters.
    QTest::newRow("notes with a zero byte") << 2 << 4 << QVariant(QString("ab") + QChar(0) + "cd");
}

void TestTrainTableModel::cellValues()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, expected);

    makeCatalogue(path, threeTrains());
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);

    // Starts after the file is open and the model built, so the lines compared at the end come
    // from the data() calls.
    DebugCapture capture;
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
        // The view picks its cell editor by this type.
        const QVariant value = model.data(model.index(row, column), role);
        QCOMPARE(value.userType(), expected.userType());
        QCOMPARE(value, expected);
    }
    QCOMPARE(debugLines, QStringList());
}

void TestTrainTableModel::otherRolesLogNothing()
{
    makeCatalogue(path, threeTrains());
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    // Taken while row 2 still exists. Unlike a persistent index, a plain one is not adjusted when
    // rows go.
    const QModelIndex last = model.index(2, 2);
    {
        // Another program deletes the last row; after the follow a plain index that a view
        // kept points past the list.
        SqliteFile other(path);
        QVERIFY(other.exec("DELETE FROM Trains WHERE train_id = 12"));
    }
    QVERIFY(model.follow());
    QCOMPARE(db.getListSize(), 2);

    DebugCapture capture;
    for (int role : {int(Qt::DecorationRole), int(Qt::ToolTipRole), int(Qt::SizeHintRole)}) {
        // A live cell, a row past the list of two and no cell at all. For display and edit the
        // last two would log lines, as rowWithoutRecord() shows; for these roles nothing may be
        // logged.
        for (const QModelIndex &index : {model.index(0, 0), last, QModelIndex()})
            QVERIFY(!model.data(index, role).isValid());
    }
    QCOMPARE(debugLines, QStringList());
}

void TestTrainTableModel::rowWithoutRecord()
{
    makeCatalogue(path, threeTrains());
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    const QModelIndex pastTheList = model.index(2, 2);
    {
        SqliteFile other(path);
        QVERIFY(other.exec("INSERT INTO Trains (train_id, Reporting_Mark) VALUES (20, 'CN')"));
        QVERIFY(other.exec(countWritesSql));
    }
    // Until a follow has announced it, the row added elsewhere is not counted: no row is
    // without a record.
    QCOMPARE(model.rowCount(), 3);
    {
        SqliteFile other(path);
        QVERIFY(other.exec("DELETE FROM Trains WHERE train_id = 12"));
    }
    // One follow takes in both changes: 3 rows, less train_id 12, plus train_id 20, are 3 again.
    // The count alone would not show that, so the text of row 2 is checked too.
    QVERIFY(model.follow());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(2, 0).data().toString(), QString("CN"));
    {
        SqliteFile other(path);
        QVERIFY(other.exec("DELETE FROM Trains WHERE train_id = 20"));
    }
    QVERIFY(model.follow());
    QCOMPARE(model.rowCount(), 2);
    // Read after the last change from outside, so a difference at the end could only come from
    // setData().
    const QVector<QVariantList> before = storedTrains(path);

    {
        DebugCapture capture;
        // Three calls with two lines each give the six lines below. An invalid index has row -1,
        // hence the last number.
        QVERIFY(!model.data(pastTheList).isValid());
        QVERIFY(!model.data(pastTheList, Qt::EditRole).isValid());
        QVERIFY(!model.data(QModelIndex()).isValid());
        // The data store's line comes first, then the model's with the row.
        QCOMPARE(debugLines,
                 QStringList({"RETURN NULL", "ERROR: TrainRecord NULL.  Row  2", "RETURN NULL",
                              "ERROR: TrainRecord NULL.  Row  2", "RETURN NULL",
                              "ERROR: TrainRecord NULL.  Row  -1"}));
    }

    // Both spies start after the last follow(), so signals sent by following are not counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy failed(&model, &TrainTableModel::writeFailed);
    QCOMPARE(model.setData(pastTheList, 999), false);
    QCOMPARE(model.setData(pastTheList, 999, Qt::DisplayRole), false);
    // The refusal shows in the return value alone: no cell is announced as changed and no write as
    // failed.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(failed.size(), 0);
    SqliteFile check(path);
    QCOMPARE(check.value("SELECT COUNT(*) FROM Writes").toLongLong(), 0);
    QCOMPARE(storedTrains(path), before);
}

QTEST_MAIN(TestTrainTableModel)
#include "tst_traintablemodel.moc"
