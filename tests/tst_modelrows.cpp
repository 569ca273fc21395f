/*
 * Adds and removes records and checks what the file then holds, what the model announces and what
 * an attached view shows. The changes start either at the model or directly at the DBAccess, and
 * the model must pass both on to the views. One record comes or goes as a row insertion or
 * removal, while a deletion of several is a single layout change with a map from old to new rows.
 * A deletion that fails must throw, leave the file as it was and announce nothing.
 */
#include "cataloguefolder.h"
#include "dbaccess.h"
#include "modelagreement.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Here the text arrives in a DBException, as a failed removal throws.
const char lockedMessage[] = "Can't execute prepared statement: database is locked";

// The ids in the order storedTrains gives the rows, so a comparison checks the order of the rows
// as well as which are left.
QList<qlonglong> storedIds(const QString &path)
{
    QList<qlonglong> ids;
    for (const QVariantList &row : storedTrains(path))
        ids << row[0].toLongLong();
    return ids;
}

// A command changes no cell: it sends the file's figures once, through their own signal.
void expectTotalsSent(const QSignalSpy &changed, const QSignalSpy &totals, int count)
{
    // QCOMPARE and QVERIFY return from the function they stand in. A failure here is recorded, but
    // the calling test goes on with its next line.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(totals.size(), 1);
    const Totals sent = totals[0][0].value<Totals>();
    QVERIFY(sent.countKnown());
    QCOMPARE(sent.count(), count);
}

} // namespace

// Records added and removed through the model, announced to the views, all or nothing.
class TestModelRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newRecordAnnounced();
    void removeRecordAtRow_data();
    void removeRecordAtRow();
    void failedRemove();
    void deleteRecordsAllOrNone_data();
    void deleteRecordsAllOrNone();

private:
    CatalogueFolder folder;
    QString path;
};

void TestModelRows::initTestCase()
{
    // Lets the spies record Totals and the vector of new row numbers, which the tests take out
    // again with value().
    registerModelSignalTypes();
}

void TestModelRows::init()
{
    QVERIFY(folder.begin());
    path = folder->filePath("trains.db");
}

void TestModelRows::cleanup()
{
    folder.end();
}

void TestModelRows::newRecordAnnounced()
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

    // Called on the DBAccess, not on the model: the model has to learn of the new record from
    // there and tell its views.
    db.newRecord();

    QCOMPARE(inserted.size(), 1);
    QVERIFY(!inserted[0][0].value<QModelIndex>().isValid());
    // Three rows were there, so the new one is row 3, as both first and last row of the insertion.
    QCOMPARE(inserted[0][1].toInt(), 3);
    QCOMPARE(inserted[0][2].toInt(), 3);
    expectTotalsSent(changed, totals, 4);
    QCOMPARE(viewRows(view), QStringList({"ATSF", "UP", "BN", "NEW"}));
    EXPECT_AGREEMENT(model, db, path, &view);
}

// The rows hold trains 7, 9 and 12, so removing row 1 must take train 9. Rows 3 and -1 lie just
// outside the list on either side.
void TestModelRows::removeRecordAtRow_data()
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

void TestModelRows::removeRecordAtRow()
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
    // Fewer than three ids left means that this data row expects a removal; the others must pass
    // without a signal or an exception.
    if (remaining.size() < 3) {
        QCOMPARE(removed.size(), 1);
        // An invalid parent is the top level, where a flat table has its rows.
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

// The removal meets a lock taken after the model has loaded. The model must find out that the
// delete failed before it announces anything.
void TestModelRows::failedRemove()
{
    makeCatalogue(path, threeTrains());
    const QVector<QVariantList> before = storedTrains(path);
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QTableView view;
    view.setModel(&model);
    // Shown, so that the view really asks the model for its cells while the file is locked.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);

    auto other = std::make_unique<SqliteFile>(path);
    QVERIFY(other->exec("BEGIN EXCLUSIVE"));
    // Stays as it is if removeRecord returns normally, and then names the reason in the failed
    // comparison.
    QString message = "(nothing thrown)";
    try {
        model.removeRecord(1);
    } catch (const DBException &error) {
        message = QString::fromUtf8(error.getMessage());
    }
    // A fresh tester checks the state the failure left, with the file still locked.
    QCOMPARE(message, QString(lockedMessage));
    // Even the first half of the announcement must be missing: views told that rows are about to
    // go would wait for an end that never comes.
    QCOMPARE(aboutToRemove.size(), 0);
    QCOMPARE(removed.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(layout.size(), 0);

    // The count cannot be read past the lock; the model answers the list's length.
    QVERIFY_EXCEPTION_THROWN(db.getRecordCount(), DBException);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(viewRows(view), QStringList({"ATSF", "UP", "BN"}));
    // Gives the view its pending events while the lock is still held, so it must cope without
    // reading the file.
    QCoreApplication::processEvents();

    // The lock ends here; the reads below need the file free.
    other.reset();
    QCOMPARE(storedTrains(path), before);
    EXPECT_AGREEMENT(model, db, path, &view);
}

void TestModelRows::deleteRecordsAllOrNone_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("all go") << QString();
    // The second row's delete is refused: the first one is undone with it.
    QTest::newRow("one refused") << "CREATE TRIGGER keep BEFORE DELETE ON Trains WHEN "
                                    "OLD.train_id = 12 BEGIN SELECT RAISE(ABORT, 'kept'); END";
}

// Deletes the first and last of three rows in one call, once with success and once with a trigger
// that refuses train 12.
void TestModelRows::deleteRecordsAllOrNone()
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
    // Puts the current cell in the row that survives, train 9, to see whether the view follows it
    // to its new place.
    view.setCurrentIndex(model.index(1, 3));
    QSignalSpy renumbered(&model, &TrainTableModel::rowsRenumbered);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy totals(&model, &TrainTableModel::totalsChanged);

    QString message;
    try {
        // Out of order and with row 2 named twice. The repeat must not count as another record:
        // two trains go and one is left.
        db.deleteRecords({2, 0, 2});
    } catch (const DBException &e) {
        message = QString::fromUtf8(e.getMessage());
    }
    // Holds for success as well, since this deletion is announced as a layout change and not as
    // removed rows.
    QCOMPARE(removed.size(), 0);
    if (!trigger.isEmpty()) {
        QCOMPARE(message, QString("Can't execute prepared statement: kept"));
        QCOMPARE(storedIds(path), QList<qlonglong>({7, 9, 12}));
        // Sizes are never negative, so a sum of 0 means that none of the three signals was sent.
        QCOMPARE(renumbered.size() + layout.size() + totals.size(), 0);
        QCOMPARE(viewRows(view), QStringList({"ATSF", "UP", "BN"}));
        return;
    }
    QCOMPARE(message, QString());
    QCOMPARE(storedIds(path), QList<qlonglong>({9}));
    // Rows from two places, in one announcement that a proxy can follow without indexes.
    QCOMPARE(renumbered.size(), 1);
    // Indexed by old row, with the new row as value and -1 for a deleted one: rows 0 and 2 are
    // gone and row 1 is now row 0.
    QCOMPARE(renumbered[0][0].value<std::vector<int>>(), std::vector<int>({-1, 0, -1}));
    QCOMPARE(layout.size(), 1);
    QCOMPARE(totals.size(), 1);
    QCOMPARE(totals[0][0].value<Totals>().count(), 1);
    QCOMPARE(viewRows(view), QStringList({"UP"}));
    // The current cell moved from row 1 to row 0 with its train and kept column 3.
    QCOMPARE(view.currentIndex(), model.index(0, 3));
    EXPECT_AGREEMENT(model, db, path, &view);
}

QTEST_MAIN(TestModelRows)
#include "tst_modelrows.moc"
