#include "dbaccess.h"
#include "debugcapture.h"
#include "recordrows.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traincolumns.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

const char lockedMessage[] = "Can't execute prepared statement: database is locked";

// Every UPDATE of a Trains row is counted, so that a test sees whether a write ran even when
// it leaves the same values.
const char countWritesSql[] = "CREATE TABLE Writes (train_id INTEGER);"
                              "CREATE TRIGGER counted AFTER UPDATE ON Trains "
                              "BEGIN INSERT INTO Writes VALUES (NEW.train_id); END";

QString wholeText(const QVariant &stored)
{
    const QByteArray bytes = stored.toByteArray();
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

// What the five cells of a stored row show, in view order.
QVariantList shown(const QVariantList &row)
{
    return {wholeText(row[1]),
            QVariant(static_cast<uint>(static_cast<int32_t>(row[2].toLongLong()))),
            QVariant(static_cast<int>(static_cast<uint16_t>(row[4].toLongLong()))),
            wholeText(row[3]), wholeText(row[5])};
}

QVariantList cells(const QAbstractItemModel &model, int row)
{
    QVariantList values;
    for (int column = 0; column < model.columnCount(); ++column)
        values << model.index(row, column).data();
    return values;
}

QList<qlonglong> storedIds(const QString &path)
{
    QList<qlonglong> ids;
    for (const QVariantList &row : storedTrains(path))
        ids << row[0].toLongLong();
    return ids;
}

// The reporting marks of the rows that the view has been told about.
QStringList viewRows(const QTableView &view)
{
    QStringList marks;
    for (int row = 0; row < view.verticalHeader()->count(); ++row)
        marks << view.model()->index(row, 0).data().toString();
    return marks;
}

// The file (read with a second connection), the data store's list, the model and the view
// all hold the same rows in the same order.
void expectAgreement(TrainTableModel &model, DBAccess &db, const QString &path,
                     const QTableView *view = nullptr)
{
    const QVector<QVariantList> stored = storedTrains(path);
    QCOMPARE(db.getListSize(), stored.size());
    QCOMPARE(model.rowCount(), stored.size());
    QStringList marks;
    for (int row = 0; row < stored.size(); ++row) {
        const TrainRecord *record = db.getRecord(row);
        QVERIFY(record);
        QCOMPARE(image(*record), asLoaded(stored[row]));
        QCOMPARE(cells(model, row), shown(stored[row]));
        marks << shown(stored[row])[0].toString();
    }
    if (view)
        QCOMPARE(viewRows(*view), marks);
}

#define EXPECT_AGREEMENT(...)                                                                      \
    do {                                                                                           \
        expectAgreement(__VA_ARGS__);                                                              \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// A whole-table dataChanged, as sent after an added or removed record.
// A command changes no cell: it sends the file's figures once, through their own signal.
void expectTotalsSent(const QSignalSpy &changed, const QSignalSpy &totals, int count)
{
    QCOMPARE(changed.size(), 0);
    QCOMPARE(totals.size(), 1);
    const Totals sent = totals[0][0].value<Totals>();
    QVERIFY(sent.countKnown());
    QCOMPARE(sent.count(), count);
}

} // namespace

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
    void edit_data();
    void edit();
    void editKeepsOtherColumns_data();
    void editKeepsOtherColumns();
    void newRecordAnnounced();
    void removeRecordAtRow_data();
    void removeRecordAtRow();
    void failedEdit_data();
    void failedEdit();
    void failedRemove();
    void deleteRecordsAllOrNone_data();
    void deleteRecordsAllOrNone();

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString path;
};

void TestTrainTableModel::initTestCase()
{
    qRegisterMetaType<QModelIndex>();
    qRegisterMetaType<QVector<int>>();
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
}

void TestTrainTableModel::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    path = folder->filePath("trains.db");
}

void TestTrainTableModel::cleanup()
{
    folder.reset();
}

void TestTrainTableModel::emptyFile()
{
    DBAccess db(path.toUtf8().constData(), true);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QTableView view;
    view.setModel(&model);

    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 5);
    QStringList titles;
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

    const int horizontal = Qt::Horizontal;
    const int vertical = Qt::Vertical;
    const int display = Qt::DisplayRole;
    QTest::newRow("section 0") << 0 << horizontal << display << QVariant("Reporting Mark");
    QTest::newRow("section 1") << 1 << horizontal << display << QVariant("Road Number");
    QTest::newRow("section 2") << 2 << horizontal << display << QVariant("Cost");
    QTest::newRow("section 3") << 3 << horizontal << display << QVariant("Type");
    QTest::newRow("section 4") << 4 << horizontal << display << QVariant("Notes");
    QTest::newRow("section -1") << -1 << horizontal << display << QVariant();
    QTest::newRow("section 5") << 5 << horizontal << display << QVariant();
    QTest::newRow("vertical 0") << 0 << vertical << display << QVariant();
    QTest::newRow("vertical 2") << 2 << vertical << display << QVariant();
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
    QTest::newRow("road number") << 0 << 1 << QVariant(1234u);
    QTest::newRow("cost") << 0 << 2 << QVariant(50);
    QTest::newRow("type") << 0 << 3 << QVariant(QString("Boxcar"));
    QTest::newRow("notes") << 0 << 4 << QVariant(QString("red"));
    QTest::newRow("road number stored as -1") << 1 << 1 << QVariant(4294967295u);
    QTest::newRow("cost 65535") << 1 << 2 << QVariant(65535);
    QTest::newRow("UTF-8 notes") << 1 << 4
                                 << QVariant(QString("gr") + QChar(0x00fc) + QString("n"));
    QTest::newRow("road number 0") << 2 << 1 << QVariant(0u);
    QTest::newRow("cost 0") << 2 << 2 << QVariant(0);
    QTest::newRow("NULL type") << 2 << 3 << QVariant(QString());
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
    QVERIFY(model.follow());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(2, 0).data().toString(), QString("CN"));
    {
        SqliteFile other(path);
        QVERIFY(other.exec("DELETE FROM Trains WHERE train_id = 20"));
    }
    QVERIFY(model.follow());
    QCOMPARE(model.rowCount(), 2);
    const QVector<QVariantList> before = storedTrains(path);

    {
        DebugCapture capture;
        QVERIFY(!model.data(pastTheList).isValid());
        QVERIFY(!model.data(pastTheList, Qt::EditRole).isValid());
        QVERIFY(!model.data(QModelIndex()).isValid());
        // The data store's line comes first, then the model's with the row.
        QCOMPARE(debugLines,
                 QStringList({"RETURN NULL", "ERROR: TrainRecord NULL.  Row  2", "RETURN NULL",
                              "ERROR: TrainRecord NULL.  Row  2", "RETURN NULL",
                              "ERROR: TrainRecord NULL.  Row  -1"}));
    }

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy failed(&model, &TrainTableModel::writeFailed);
    QCOMPARE(model.setData(pastTheList, 999), false);
    QCOMPARE(model.setData(pastTheList, 999, Qt::DisplayRole), false);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(failed.size(), 0);
    SqliteFile check(path);
    QCOMPARE(check.value("SELECT COUNT(*) FROM Writes").toLongLong(), 0);
    QCOMPARE(storedTrains(path), before);
}

void TestTrainTableModel::edit_data()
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
    QTest::newRow("cost 65536") << 2 << 2 << edit << QVariant(65536) << true << QVariant(0)
                                << QVariant(0LL) << true;
    QTest::newRow("cost -1") << 0 << 2 << edit << QVariant(-1) << true << QVariant(65535)
                             << QVariant(65535LL) << true;
    QTest::newRow("cost typed as text")
        << 0 << 2 << edit << QVariant("300") << true << QVariant(300) << QVariant(300LL) << true;
    QTest::newRow("road number not a number")
        << 0 << 1 << edit << QVariant("twelve") << true << QVariant(0u) << QVariant(0LL) << true;
    QTest::newRow("road number 4294967295")
        << 0 << 1 << edit << QVariant(4294967295u) << true << QVariant(4294967295u)
        << QVariant(4294967295LL) << true;
    QTest::newRow("road number 4000000000")
        << 0 << 1 << edit << QVariant(4000000000u) << true << QVariant(4000000000u)
        << QVariant(4000000000LL) << true;
    QTest::newRow("road number 4000000000 as text")
        << 0 << 1 << edit << QVariant("4000000000") << true << QVariant(4000000000u)
        << QVariant(4000000000LL) << true;
    QTest::newRow("road number -1 as text")
        << 0 << 1 << edit << QVariant("-1") << true << QVariant(4294967295u)
        << QVariant(4294967295LL) << true;
    QTest::newRow("reporting mark in UTF-8")
        << 1 << 0 << edit << QVariant(zurich) << true << QVariant(zurich)
        << QVariant(QByteArray("Z\xc3\xbcrich")) << true;
    QTest::newRow("type") << 1 << 3 << edit << QVariant("Flatcar") << true
                          << QVariant(QString("Flatcar")) << QVariant(QByteArray("Flatcar"))
                          << true;
    // Empty, not NULL, in the file.
    QTest::newRow("empty notes") << 0 << 4 << edit << QVariant(QString()) << true
                                 << QVariant(QString()) << QVariant(QByteArray("")) << true;
    QTest::newRow("same value again")
        << 0 << 2 << edit << QVariant(50) << true << QVariant(50) << QVariant(50LL) << true;
    QTest::newRow("display role") << 0 << 2 << int(Qt::DisplayRole) << QVariant(999) << true
                                  << QVariant(50) << QVariant() << false;
    QTest::newRow("invalid index")
        << -1 << 2 << edit << QVariant(999) << false << QVariant() << QVariant() << false;
    // No record, nothing to announce: a dataChanged for the invalid index would be one that no
    // view can place.
    QTest::newRow("invalid index, display role") << -1 << 2 << int(Qt::DisplayRole) << QVariant(999)
                                                 << false << QVariant() << QVariant() << false;
}

void TestTrainTableModel::edit()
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
        SqliteFile other(path);
        QVERIFY(other.exec(countWritesSql));
    }
    QVector<QVariantList> expected = storedTrains(path);
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy failed(&model, &TrainTableModel::writeFailed);

    const QModelIndex index = row < 0 ? QModelIndex() : model.index(row, column);
    QCOMPARE(model.setData(index, value, role), result);

    QCOMPARE(failed.size(), 0);
    if (result) {
        // An edit announces its row as written back, whole.
        QCOMPARE(changed.size(), 1);
        const bool edit = role == Qt::EditRole;
        QCOMPARE(changed[0][0].value<QModelIndex>(), edit ? index.siblingAtColumn(0) : index);
        QCOMPARE(changed[0][1].value<QModelIndex>(),
                 edit ? index.siblingAtColumn(TrainColumnCount - 1) : index);
        QVERIFY(changed[0][2].value<QVector<int>>().isEmpty());
        const QVariant shownValue = model.data(index, Qt::EditRole);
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
        QCOMPARE(check
                     .value(QString("SELECT COUNT(*) FROM Writes WHERE train_id <> %1")
                                .arg(expected[row][0].toLongLong()))
                     .toLongLong(),
                 0LL);
    }
    QCOMPARE(storedTrains(path), expected);
    EXPECT_AGREEMENT(model, db, path);
}

void TestTrainTableModel::editKeepsOtherColumns_data()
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

void TestTrainTableModel::editKeepsOtherColumns()
{
    QFETCH(QString, otherChange);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);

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
    QVector<QVariantList> expected = storedTrains(path);

    QVERIFY(model.setData(model.index(1, column), value, Qt::EditRole));

    expected[1][selectIndex(fieldOfColumn(column))] = stored;
    QCOMPARE(storedTrains(path), expected);
    // The record, and so the row shown, is the row as the file now holds it.
    QCOMPARE(image(*db.getRecord(1)), asLoaded(expected[1]));
    QCOMPARE(cells(model, 1), shown(asLoaded(expected[1])));
}

void TestTrainTableModel::newRecordAnnounced()
{
    makeCatalogue(path, threeTrains());
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QTableView view;
    view.setModel(&model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy totals(&model, &TrainTableModel::totalsChanged);

    db.newRecord();

    QCOMPARE(inserted.size(), 1);
    QVERIFY(!inserted[0][0].value<QModelIndex>().isValid());
    QCOMPARE(inserted[0][1].toInt(), 3);
    QCOMPARE(inserted[0][2].toInt(), 3);
    expectTotalsSent(changed, totals, 4);
    QCOMPARE(viewRows(view), QStringList({"ATSF", "UP", "BN", "NEW"}));
    EXPECT_AGREEMENT(model, db, path, &view);
}

void TestTrainTableModel::removeRecordAtRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<qlonglong>>("remaining");
    QTest::addColumn<QStringList>("shownRows");

    QTest::newRow("row 1") << 1 << QList<qlonglong>({7, 12}) << QStringList({"ATSF", "BN"});
    // Rows without a record: nothing is announced and nothing deleted.
    QTest::newRow("past the end") << 3 << QList<qlonglong>({7, 9, 12})
                                  << QStringList({"ATSF", "UP", "BN"});
    QTest::newRow("row -1") << -1 << QList<qlonglong>({7, 9, 12})
                            << QStringList({"ATSF", "UP", "BN"});
}

void TestTrainTableModel::removeRecordAtRow()
{
    QFETCH(int, row);
    QFETCH(QList<qlonglong>, remaining);
    QFETCH(QStringList, shownRows);

    makeCatalogue(path, threeTrains());
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QTableView view;
    view.setModel(&model);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy totals(&model, &TrainTableModel::totalsChanged);

    model.removeRecord(row);

    QCOMPARE(storedIds(path), remaining);
    if (remaining.size() < 3) {
        QCOMPARE(removed.size(), 1);
        QVERIFY(!removed[0][0].value<QModelIndex>().isValid());
        QCOMPARE(removed[0][1].toInt(), row);
        QCOMPARE(removed[0][2].toInt(), row);
        expectTotalsSent(changed, totals, 2);
    } else {
        QCOMPARE(removed.size(), 0);
        QCOMPARE(changed.size(), 0);
    }
    QCOMPARE(viewRows(view), shownRows);
    EXPECT_AGREEMENT(model, db, path, &view);
}

void TestTrainTableModel::failedEdit_data()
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

void TestTrainTableModel::failedEdit()
{
    QFETCH(QString, lock);
    QFETCH(int, column);
    QFETCH(QVariant, value);

    makeCatalogue(path, threeTrains());
    const QVector<QVariantList> before = storedTrains(path);
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy failed(&model, &TrainTableModel::writeFailed);
    const QModelIndex index = model.index(1, column);
    const QVariantList rowBefore = cells(model, 1);

    auto other = std::make_unique<SqliteFile>(path);
    QVERIFY(other->exec(lock));
    {
        DebugCapture capture;
        QCOMPARE(model.setData(index, value), false);
        QCOMPARE(debugLines, QStringList({lockedMessage}));
    }
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), QString(lockedMessage));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(cells(model, 1), rowBefore);
    QCOMPARE(image(*db.getRecord(1)), asLoaded(before[1]));

    other.reset();
    QCOMPARE(storedTrains(path), before);
    EXPECT_AGREEMENT(model, db, path);
}

void TestTrainTableModel::failedRemove()
{
    makeCatalogue(path, threeTrains());
    const QVector<QVariantList> before = storedTrains(path);
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QTableView view;
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);

    auto other = std::make_unique<SqliteFile>(path);
    QVERIFY(other->exec("BEGIN EXCLUSIVE"));
    QString message = "(nothing thrown)";
    try {
        model.removeRecord(1);
    } catch (const DBException &error) {
        message = QString::fromUtf8(error.getMessage());
    }
    // A fresh tester checks the state the failure left, with the file still locked.
    QCOMPARE(message, QString(lockedMessage));
    QCOMPARE(aboutToRemove.size(), 0);
    QCOMPARE(removed.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(layout.size(), 0);

    // The count cannot be read past the lock; the model answers the list's length.
    QVERIFY_EXCEPTION_THROWN(db.getRecordCount(), DBException);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(viewRows(view), QStringList({"ATSF", "UP", "BN"}));
    QCoreApplication::processEvents();

    other.reset();
    QCOMPARE(storedTrains(path), before);
    EXPECT_AGREEMENT(model, db, path, &view);
}

void TestTrainTableModel::deleteRecordsAllOrNone_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("all go") << QString();
    // The second row's delete is refused: the first one is undone with it.
    QTest::newRow("one refused") << "CREATE TRIGGER keep BEFORE DELETE ON Trains WHEN "
                                    "OLD.train_id = 12 BEGIN SELECT RAISE(ABORT, 'kept'); END";
}

void TestTrainTableModel::deleteRecordsAllOrNone()
{
    QFETCH(QString, trigger);
    makeCatalogue(path, threeTrains());
    if (!trigger.isEmpty())
        QVERIFY(SqliteFile(path).exec(trigger));
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QTableView view;
    view.setModel(&model);
    view.setCurrentIndex(model.index(1, 3));
    QSignalSpy renumbered(&model, &TrainTableModel::rowsRenumbered);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy totals(&model, &TrainTableModel::totalsChanged);

    QString message;
    try {
        db.deleteRecords({2, 0, 2});
    } catch (const DBException &e) {
        message = QString::fromUtf8(e.getMessage());
    }
    QCOMPARE(removed.size(), 0);
    if (!trigger.isEmpty()) {
        QCOMPARE(message, QString("Can't execute prepared statement: kept"));
        QCOMPARE(storedIds(path), QList<qlonglong>({7, 9, 12}));
        QCOMPARE(renumbered.size() + layout.size() + totals.size(), 0);
        QCOMPARE(viewRows(view), QStringList({"ATSF", "UP", "BN"}));
        return;
    }
    QCOMPARE(message, QString());
    QCOMPARE(storedIds(path), QList<qlonglong>({9}));
    // Rows from two places, in one announcement that a proxy can follow without indexes.
    QCOMPARE(renumbered.size(), 1);
    QCOMPARE(renumbered[0][0].value<std::vector<int>>(), std::vector<int>({-1, 0, -1}));
    QCOMPARE(layout.size(), 1);
    QCOMPARE(totals.size(), 1);
    QCOMPARE(totals[0][0].value<Totals>().count(), 1);
    QCOMPARE(viewRows(view), QStringList({"UP"}));
    QCOMPARE(view.currentIndex(), model.index(0, 3));
    EXPECT_AGREEMENT(model, db, path, &view);
}

QTEST_MAIN(TestTrainTableModel)
#include "tst_traintablemodel.moc"
