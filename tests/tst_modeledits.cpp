/*
 * Edits single cells through the table model and compares the outcome in four places: the file,
 * the record in memory, the cells shown and the signals sent. The tests build a small catalogue,
 * open it with a DBAccess and a model, call setData, and read the file back over a separate
 * connection. They cover values taken and refused, rows that another program changed after the
 * load, and writes stopped by a lock. Expected contents come from the file itself before the edit,
 * with just the edited column replaced, so a stray change to another column or row fails too.
 */
#include "cataloguefolder.h"
#include "dbaccess.h"
#include "debugcapture.h"
#include "modelagreement.h"
#include "recordrows.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traincolumns.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Expected word for word twice: as the debug line and as the argument of writeFailed. Both kinds
// of lock in failedEdit must end in this same text.
const char lockedMessage[] = "Can't execute prepared statement: database is locked";

} // namespace

// A cell edited through the model: what the file, the record and the cells hold after it.
class TestModelEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void edit_data();
    void edit();
    void editKeepsOtherColumns_data();
    void editKeepsOtherColumns();
    void failedEdit_data();
    void failedEdit();

private:
    CatalogueFolder folder;
    QString path;
};

void TestModelEdits::initTestCase()
{
    // Needed before the tests make their spies: QSignalSpy can record an argument only if its type
    // is known to the meta-type system.
    registerModelSignalTypes();
}

// Runs before each data row, so an edit written by one row is never the starting state of the
// next.
void TestModelEdits::init()
{
    QVERIFY(folder.begin());
    path = folder->filePath("trains.db");
}

void TestModelEdits::cleanup()
{
    folder.end();
}

// result is what setData must return, cell what the model shows afterwards, stored what the file
// holds, and written whether an UPDATE may reach the file. Refused rows leave cell and stored
// empty, as edit() does not look at them then. Row -1 stands for an invalid index.
void TestModelEdits::edit_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("written");

    const int edit = Qt::EditRole;
    const QString zurich = QString("Z") + QChar(0x00fc) + QString("rich");
    // Row 2's notes keep their zero byte through the write of the whole record.
    // A number the cell's editor would refuse is not written, and not cut to one it takes.
    QTest::newRow("cost 65536") << 2 << 2 << edit << QVariant(65536) << false << QVariant()
                                << QVariant() << false;
    QTest::newRow("cost -1") << 0 << 2 << edit << QVariant(-1) << false << QVariant() << QVariant()
                             << false;
    QTest::newRow("cost 70000 as text")
        << 0 << 2 << edit << QVariant("70000") << false << QVariant() << QVariant() << false;
    QTest::newRow("cost 1.5") << 0 << 2 << edit << QVariant(1.5) << false << QVariant()
                              << QVariant() << false;
    // Text that reads as a number is stored as a number: "300" must come back as the integer 300,
    // from the cell and from the file.
    QTest::newRow("cost typed as text")
        << 0 << 2 << edit << QVariant("300") << true << QVariant(300LL) << QVariant(300LL) << true;
    QTest::newRow("road number not a number")
        << 0 << 1 << edit << QVariant("twelve") << false << QVariant() << QVariant() << false;
    // 4294967295 is the largest unsigned 32-bit number and must pass; the next row, one higher,
    // must be refused rather than wrap to 0.
    QTest::newRow("road number 4294967295")
        << 0 << 1 << edit << QVariant(4294967295u) << true << QVariant(4294967295LL)
        << QVariant(4294967295LL) << true;
    QTest::newRow("road number 4294967296")
        << 0 << 1 << edit << QVariant(4294967296LL) << false << QVariant() << QVariant() << false;
    // Above 2147483647, so a detour through a signed 32-bit int would turn it negative.
    QTest::newRow("road number 4000000000")
        << 0 << 1 << edit << QVariant(4000000000u) << true << QVariant(4000000000LL)
        << QVariant(4000000000LL) << true;
    QTest::newRow("road number 4000000000 as text")
        << 0 << 1 << edit << QVariant("4000000000") << true << QVariant(4000000000LL)
        << QVariant(4000000000LL) << true;
    // Refused, not wrapped: as an unsigned 32-bit number, -1 would become 4294967295, which is a
    // valid road number.
    QTest::newRow("road number -1 as text")
        << 0 << 1 << edit << QVariant("-1") << false << QVariant() << QVariant() << false;
    // The one character U+00FC is the two bytes C3 BC in the file, while the cell gives the text
    // back unchanged.
    QTest::newRow("reporting mark in UTF-8")
        << 1 << 0 << edit << QVariant(zurich) << true << QVariant(zurich)
        << QVariant(QByteArray("Z\xc3\xbcrich")) << true;
    QTest::newRow("type") << 1 << 3 << edit << QVariant("Flatcar") << true
                          << QVariant(QString("Flatcar")) << QVariant(QByteArray("Flatcar"))
                          << true;
    // Empty, not NULL, in the file.
    QTest::newRow("empty notes") << 0 << 4 << edit << QVariant(QString()) << true
                                 << QVariant(QString()) << QVariant(QByteArray("")) << true;
    // An unchanged value is still an edit: it is written and announced like any other.
    QTest::newRow("same value again")
        << 0 << 2 << edit << QVariant(50) << true << QVariant(50LL) << QVariant(50LL) << true;
    // With a role other than EditRole the call succeeds and announces the cell, but the value is
    // dropped: the cell stays 50 and the file gets no UPDATE.
    QTest::newRow("display role") << 0 << 2 << int(Qt::DisplayRole) << QVariant(999) << true
                                  << QVariant(50LL) << QVariant() << false;
    QTest::newRow("invalid index")
        << -1 << 2 << edit << QVariant(999) << false << QVariant() << QVariant() << false;
    // No record, nothing to announce: a dataChanged for the invalid index would be one that no
    // view can place.
    QTest::newRow("invalid index, display role") << -1 << 2 << int(Qt::DisplayRole) << QVariant(999)
                                                 << false << QVariant() << QVariant() << false;
}

void TestModelEdits::edit()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, result);
    QFETCH(QVariant, cell);
    QFETCH(QVariant, stored);
    QFETCH(bool, written);

    makeCatalogue(path, threeTrains());
    {
        // The counting goes into the file before the DBAccess opens it, over a connection that
        // ends with this block.
        SqliteFile other(path);
        QVERIFY(other.exec(countWritesSql));
    }
    // Read before the edit. A refused value must leave the file equal to this, and a written one
    // may differ in a single place.
    QVector<QVariantList> expected = storedTrains(path);
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy failed(&model, &TrainTableModel::writeFailed);

    const QModelIndex index = row < 0 ? QModelIndex() : model.index(row, column);
    QCOMPARE(model.setData(index, value, role), result);

    // Holds for refused values too: writeFailed is for writes that the file turned down, not for
    // values that the model does not take.
    QCOMPARE(failed.size(), 0);
    if (result) {
        // An edit announces its row as written back, whole.
        QCOMPARE(changed.size(), 1);
        // An edit reports the row from its first to its last column, since the write may bring in
        // other columns as the file has them. A display-role call reports just its own index.
        const bool edit = role == Qt::EditRole;
        QCOMPARE(changed[0][0].value<QModelIndex>(), edit ? index.siblingAtColumn(0) : index);
        QCOMPARE(changed[0][1].value<QModelIndex>(),
                 edit ? index.siblingAtColumn(TrainColumnCount - 1) : index);
        // An empty list of roles tells the views that any role may have changed.
        QVERIFY(changed[0][2].value<QVector<int>>().isEmpty());
        const QVariant shownValue = model.data(index, Qt::EditRole);
        // The type is compared on its own because QVariant can find numbers of different types
        // equal, such as an int 300 and a long long 300.
        QCOMPARE(shownValue.userType(), cell.userType());
        QCOMPARE(shownValue, cell);
        QCOMPARE(model.data(index, Qt::DisplayRole), cell);
    } else {
        QCOMPARE(changed.size(), 0);
    }

    SqliteFile check(path);
    // One UPDATE, of the edited column only.
    QCOMPARE(check.value("SELECT COUNT(*) FROM Writes").toLongLong(), written ? 1LL : 0LL);
    if (written) {
        expected[row][selectIndex(fieldOfColumn(column))] = stored;
        // The count above shows one write; this one shows that it hit the edited train, so row 0
        // must leave no write for an id other than its own.
        QCOMPARE(check
                     .value(QString("SELECT COUNT(*) FROM Writes WHERE train_id <> %1")
                                .arg(expected[row][0].toLongLong()))
                     .toLongLong(),
                 0LL);
    }
    QCOMPARE(storedTrains(path), expected);
    EXPECT_AGREEMENT(model, db, path);
}

// Crosses five changes made elsewhere with five edits, one for each column, which gives 25 rows.
// Some pairs touch the same column, and there the user's edit must win.
void TestModelEdits::editKeepsOtherColumns_data()
{
    QTest::addColumn<QString>("otherChange");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");

    // Row 5 starts with values that no record can hold: a wide road number, a wide cost,
    // NULL texts. Another program then changes the row after the load, and the user edits
    // one cell of the stale row.
    const struct
    {
        const char *name;
        const char *sql;
    } others[] = {
        {"nothing", ""},
        {"Notes elsewhere",
         "UPDATE Trains SET Notes = 'secretary: sold to Bob' WHERE train_id = 5"},
        {"Cost 12.25 elsewhere", "UPDATE Trains SET Cost = 12.25 WHERE train_id = 5"},
        {"Road_Num 'abc' elsewhere", "UPDATE Trains SET Road_Num = 'abc' WHERE train_id = 5"},
        {"Type NULL, mark elsewhere",
         "UPDATE Trains SET Type = NULL, Reporting_Mark = 'SP' WHERE train_id = 5"},
    };
    // value is what setData gets and stored what the file returns: texts as UTF-8 bytes, numbers
    // as 64-bit integers. The cost 4464 is 70000 - 65536, the number that the row's first cost
    // would turn into if cut to 16 bits, so a write skipped as "no change" would leave 70000 in
    // the file.
    const struct
    {
        const char *name;
        int column;
        QVariant value;
        QVariant stored;
    } edits[] = {
        {"mark", 0, QVariant("CSX"), QVariant(QByteArray("CSX"))},
        {"road number", 1, QVariant(77u), QVariant(77LL)},
        {"cost", 2, QVariant(4464), QVariant(4464LL)},
        {"type", 3, QVariant("Gondola"), QVariant(QByteArray("Gondola"))},
        {"notes", 4, QVariant(QString()), QVariant(QByteArray(""))},
    };
    for (const auto &other : others)
        for (const auto &edit : edits)
            QTest::addRow("%s, edit %s", other.name, edit.name)
                << QString(other.sql) << edit.column << edit.value << edit.stored;
}

// The order makes the case: load the model, change the file elsewhere, then edit the stale row.
// The edit must write its own column and take over the others from the file.
void TestModelEdits::editKeepsOtherColumns()
{
    QFETCH(QString, otherChange);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);

    // Train 3 is a neighbour that no step touches; it shows that the edit stays in its row.
    makeCatalogue(path,
                  {{3, "ATSF", 1, "Boxcar", 10, "first"},
                   {5, "UP", 4000000000LL, QVariant(), 70000, QVariant()}});
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    {
        SqliteFile other(path);
        if (!otherChange.isEmpty())
            QVERIFY(other.exec(otherChange));
    }
    // Read after the other program's change and before the edit, so it holds that change and the
    // values too wide for a record.
    QVector<QVariantList> expected = storedTrains(path);

    QVERIFY(model.setData(model.index(1, column), value, Qt::EditRole));

    expected[1][selectIndex(fieldOfColumn(column))] = stored;
    // With "Notes elsewhere, edit mark", train 5 must end with the mark CSX, the secretary's note,
    // and still 4000000000 and 70000. Writing the whole record back would lose these.
    QCOMPARE(storedTrains(path), expected);
    // The record, and so the row shown, is the row as the file now holds it.
    QCOMPARE(image(*db.getRecord(1)), asLoaded(expected[1]));
    QCOMPARE(cells(model, 1), shown(asLoaded(expected[1])));
}

// Each lock is a transaction left open, so it lasts until the connection that runs it is closed.
void TestModelEdits::failedEdit_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");

    const QString exclusive = "BEGIN EXCLUSIVE";
    // With a reader's lock every UPDATE runs and only the commit fails.
    const QString reader = "BEGIN; SELECT COUNT(*) FROM Trains";
    QTest::newRow("exclusive lock, cost") << exclusive << 2 << QVariant(999);
    QTest::newRow("exclusive lock, reporting mark") << exclusive << 0 << QVariant("SP");
    QTest::newRow("reader's lock, road number") << reader << 1 << QVariant(4321);
    QTest::newRow("reader's lock, notes") << reader << 4 << QVariant("weathered");
}

void TestModelEdits::failedEdit()
{
    QFETCH(QString, lock);
    QFETCH(int, column);
    QFETCH(QVariant, value);

    makeCatalogue(path, threeTrains());
    // Read before the lock is taken, as an exclusive lock can keep readers out as well.
    const QVector<QVariantList> before = storedTrains(path);
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy failed(&model, &TrainTableModel::writeFailed);
    const QModelIndex index = model.index(1, column);
    const QVariantList rowBefore = cells(model, 1);

    // Held by pointer so that the lock can be dropped in the middle of the test, before the file
    // is read again.
    auto other = std::make_unique<SqliteFile>(path);
    QVERIFY(other->exec(lock));
    {
        DebugCapture capture;
        QCOMPARE(model.setData(index, value), false);
        // The whole list is compared, so a second debug line from the same failure would also fail
        // here.
        QCOMPARE(debugLines, QStringList({lockedMessage}));
    }
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), QString(lockedMessage));
    // Nothing changed, so nothing is announced; the cells and the record below must still show the
    // old value, not the one that never reached the file.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(cells(model, 1), rowBefore);
    QCOMPARE(image(*db.getRecord(1)), asLoaded(before[1]));

    // Closing the connection ends its transaction and frees the file for the reads below.
    other.reset();
    QCOMPARE(storedTrains(path), before);
    EXPECT_AGREEMENT(model, db, path);
}

QTEST_MAIN(TestModelEdits)
#include "tst_modeledits.moc"
