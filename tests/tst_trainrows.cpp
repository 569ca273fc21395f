// The sorted and found rows take their source as a train table's rows: a model given as
// anything else is refused, and a batch of rows renumbered in one pass keeps the order, the
// rows found and their cost, whether the cost was asked for before or not.

#include "changerecorder.h"
#include "costsum.h"
#include "dbaccess.h"
#include "findsortproxy.h"
#include "recordrows.h"
#include "sixtrains.h"
#include "sqlitefile.h"
#include "traincolumns.h"
#include "trainrecord.h"
#include "traintablemodel.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QtTest>

using Ids = QList<int>;

namespace {

// Keeps what the last Delete removed, for its Undo.
class DeletedRows : public ChangeRecorder
{
public:
    // Only deletes are kept, so the other notifications do nothing.
    void cellWritten(int32_t, TrainField, StoredValues) override { }
    void rowsAdded(StoredValues, Added) override { }
    void rowsImported(RowPrints) override { }
    void rowsDeleted(StoredValues rows, ExtraValues extra) override
    {
        // Each call overwrites the former one, so a test has to put rows back before it deletes
        // others.
        deleted = std::move(rows);
        extras = std::move(extra);
    }

    StoredValues deleted;
    ExtraValues extras;
};

} // namespace

class TestTrainRows : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void otherModelRefused_data();
    void otherModelRefused();
    void renumberedInOrder_data();
    void renumberedInOrder();

private:
    QTemporaryDir dir;
    QString path;
};

void TestTrainRows::init()
{
    // Qt Test runs init() before each data row, so the counter gives every row its own file,
    // catalogue-1.db, catalogue-2.db and so on, and no row sees the changes of another.
    static int files = 0;
    path = dir.filePath(QString("catalogue-%1.db").arg(++files));
    makeCatalogue(path, sixTrains());
}

void TestTrainRows::otherModelRefused_data()
{
    QTest::addColumn<bool>("trainRowsFirst");
    QTest::newRow("a fresh proxy") << false;
    QTest::newRow("a proxy over a train table") << true;
}

void TestTrainRows::otherModelRefused()
{
    QFETCH(bool, trainRowsFirst);
    DBAccess db(QFile::encodeName(path).constData(), false);
    TrainTableModel trains(&db, nullptr);
    // Has rows and columns of its own, so the zero counts below can't come from an empty model.
    QStandardItemModel other(3, 5);
    FindSortProxy proxy;
    // Rechecks the proxy at its model signals, so a wrong announcement fails the test even where
    // the final rows are right.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    if (trainRowsFirst) {
        proxy.setSourceModel(&trains);
        QCOMPARE(proxy.rowCount(), 6);
    }
    // Has to come before the call that warns. The test also fails if the warning never comes.
    QTest::ignoreMessage(
        QtWarningMsg, "FindSortProxy: a source model that is not a train table's rows is refused");
    proxy.setSourceModel(static_cast<QAbstractItemModel *>(&other));
    // Holds for both data rows: a refusal also drops the train table set before, rather than
    // keeping it.
    QCOMPARE(proxy.sourceModel(), nullptr);
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(proxy.columnCount(), 0);
    QVERIFY(!proxy.mapToSource(proxy.index(0, 0)).isValid());
    // Let go of: the train table's rows no longer reach it.
    QVERIFY(SqliteFile(path).exec("INSERT INTO Trains (Reporting_Mark) VALUES ('NEW')"));
    QVERIFY(trains.follow());
    QCOMPARE(trains.rowCount(), 7);
    QCOMPARE(proxy.rowCount(), 0);
    // Sorting and finding with no source must leave the proxy empty.
    proxy.sort(CostColumn);
    proxy.setFindText("boxcar");
    QCOMPARE(proxy.rowCount(), 0);
}

void TestTrainRows::renumberedInOrder_data()
{
    // An empty commit means that the rows in deletedIds are deleted through DBAccess; otherwise
    // the SQL is run on the file from outside and followed.
    QTest::addColumn<QString>("commit");
    QTest::addColumn<Ids>("deletedIds");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<bool>("costAskedBefore");
    QTest::addColumn<Ids>("ids");
    // Sorted by Cost with "boxcar" found: 2 ($20), 1 ($300), 6 ($65535).
    const QString deletedAndAdded = "DELETE FROM Trains WHERE train_id IN (2, 4); INSERT INTO "
                                    "Trains VALUES (7, 'A', 1, 'Boxcar', 5, ''), (8, 'B', 2, "
                                    "'Tank', 7, ''), (9, 'C', 3, 'boxcar', 300, '')";
    // Makes six data rows out of three cases. With the cost asked before, a sum exists already and
    // has to come through the batch; asked after, it is first wanted once the rows have changed.
    for (const bool asked : {true, false}) {
        const char *when = asked ? ", cost asked before" : ", cost asked after";
        QTest::addRow("Delete of rows apart%s", when)
            << QString() << Ids {2, 4} << false << asked << Ids {1, 6};
        // The rows put back come in the same renumbering.
        QTest::addRow("Undo of it%s", when)
            << QString() << Ids {2, 4} << true << asked << Ids {2, 1, 6};
        // Train 2 goes, and 4 was not among the found rows. Of the new ones 8 is a Tank, so 7
        // ($5), 1 ($300), 9 ($300) and 6 ($65535) are left. 9 matches despite its lower case, and
        // ties with 1 on cost, coming after it.
        QTest::addRow("followed deletes and inserts%s", when)
            << deletedAndAdded << Ids {} << false << asked << Ids {7, 1, 9, 6};
    }
}

void TestTrainRows::renumberedInOrder()
{
    QFETCH(QString, commit);
    QFETCH(Ids, deletedIds);
    QFETCH(bool, undone);
    QFETCH(bool, costAskedBefore);
    QFETCH(Ids, ids);
    DBAccess db(QFile::encodeName(path).constData(), false);
    TrainTableModel trains(&db, nullptr);
    DeletedRows recorder;
    // Set before the delete, since putBack() below needs the rows handed to the recorder.
    db.setRecorder(&recorder);
    FindSortProxy proxy;
    proxy.setSourceModel(&trains);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sort(CostColumn, Qt::AscendingOrder);
    proxy.setFindText("boxcar");
    QCOMPARE(proxy.rowCount(), 3);
    if (costAskedBefore)
        QCOMPARE(proxy.shownCost(), CostSum(20 + 300 + 65535));

    // Made only after the proxy is set up, so that it counts the batches alone.
    QSignalSpy renumbered(&trains, &TrainRows::rowsRenumbered);
    if (!commit.isEmpty()) {
        QVERIFY(SqliteFile(path).exec(commit));
        QVERIFY(trains.follow());
    } else {
        // deleteRecords() takes row positions, not train ids, so the ids are looked up in the
        // model first, in ascending row order.
        std::vector<int> rows;
        for (int row = 0; row < trains.rowCount(); ++row) {
            if (deletedIds.contains(trains.record(row)->getId()))
                rows.push_back(row);
        }
        db.deleteRecords(rows);
        if (undone)
            db.putBack(recorder.deleted, recorder.extras);
    }
    // Each batch came as one renumbering, the path under test.
    QCOMPARE(renumbered.size(), undone ? 2 : 1);

    Ids shown;
    CostSum cost;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        // Goes back through the proxy's mapping to find each train, so a mapping left stale by the
        // renumbering shows up as a wrong id.
        const int trainRow = proxy.mapToSource(proxy.index(row, 0)).row();
        shown << trains.record(trainRow)->getId();
        // Added up from the cells shown, apart from the proxy's own sum. After the followed commit
        // this is 5 + 300 + 300 + 65535 = 66140.
        cost.add(CostTerm::whole(proxy.index(row, CostColumn).data().toLongLong()));
    }
    QCOMPARE(shown, ids);
    QCOMPARE(proxy.shownCost(), cost);
    // And the same as sorting and finding afresh.
    proxy.setFindText("");
    // The text was cleared first so that this is a real change of the find text and not the same
    // one set twice.
    proxy.setFindText("boxcar");
    QCOMPARE(proxy.rowCount(), ids.size());
    QCOMPARE(proxy.shownCost(), cost);
}

QTEST_MAIN(TestTrainRows)
#include "tst_trainrows.moc"
