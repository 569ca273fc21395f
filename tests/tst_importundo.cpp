// Undo and Redo of an import: the step keeps each row's train_id and print, not its values;
// its undo takes the rows out only while each is as the import left it, and keeps them as
// stored for the redo.

#include "dbaccess.h"
#include "history.h"
#include "sqlitefile.h"
#include "steprefused.h"
#include "threetrains.h"
#include "trainimport.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QtTest>

#include <memory>

// Both tests start from the three-row catalogue that init writes, import two rows into it and
// compare the file itself, not only the model, with what undo or redo should leave.
class TestImportUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void undoAndRedo();
    void refusedAfterChange_data();
    void refusedAfterChange();

private:
    // Imports two rows through the store; the file's rows after it.
    QVector<QVariantList> importTwo(DBAccess &db);

    std::unique_ptr<QTemporaryDir> folder;
    QString path;
};

void TestImportUndo::init()
{
    // Runs before each test and each data row; replacing the pointer deletes the previous folder,
    // so no case sees another's changes.
    folder = std::make_unique<QTemporaryDir>();
    path = folder->filePath("three.db");
    makeCatalogue(path, threeTrains());
}

QVector<QVariantList> TestImportUndo::importTwo(DBAccess &db)
{
    TrainImport import(db);
    ImportedTrain first;
    first.reportingMark = std::string("SP");
    // The largest 32-bit unsigned value, which a signed int on the way to the file or back could
    // not hold.
    first.roadNumber = 4294967295u;
    first.cost = 20;
    // The length is given because construction from the bare literal would stop at the zero byte
    // and keep only "ab".
    first.notes = std::string("ab\0cd", 5);
    import.add(first);
    ImportedTrain second;
    // Empty text, not NULL: the "empty text to NULL" case depends on the difference.
    second.type = std::string("");
    import.add(second);
    import.commit();
    return storedTrains(path);
}

void TestImportUndo::undoAndRedo()
{
    const QVector<QVariantList> before = storedTrains(path);
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watch(&model);
    History history;
    // Set before the import, so that the import is recorded as a step to undo.
    db.setRecorder(&history);
    const QVector<QVariantList> imported = importTwo(db);
    QCOMPARE(imported.size(), 5);
    QCOMPARE(history.steps.undoName(), QString("Import of 2 Records"));

    // The second round undoes rows that the redo wrote, so a redo must leave them in a state that
    // undo still accepts.
    for (int round = 0; round < 2; ++round) {
        history.steps.undo(db);
        QCOMPARE(storedTrains(path), before);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(db.getTotals().count(), 3);
        QCOMPARE(history.steps.redoName(), QString("Import of 2 Records"));
        history.steps.redo(db);
        // The same rows, train_ids and values of every type as the import wrote them.
        QCOMPARE(storedTrains(path), imported);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(db.getTotals().cost(), qint64(65605));
    }
}

void TestImportUndo::refusedAfterChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    const QString changed = "Another program has since changed the record with train_id 14. "
                            "Nothing was changed.";
    QTest::newRow("notes") << "UPDATE Trains SET Notes = 'x' WHERE train_id = 14" << changed;
    QTest::newRow("empty text to NULL")
        << "UPDATE Trains SET Type = NULL WHERE train_id = 14" << changed;
    // X'6162006364' is "ab", a zero byte, then "cd": the bytes are unchanged and only the storage
    // class differs.
    QTest::newRow("the same bytes as a blob")
        << "UPDATE Trains SET Notes = X'6162006364' WHERE train_id = 13"
        << "Another program has since changed the record with train_id 13. Nothing was changed.";
    // A comparison that stopped at the zero byte would take this for the imported text.
    QTest::newRow("a zero byte's text cut")
        << "UPDATE Trains SET Notes = 'ab' WHERE train_id = 13"
        << "Another program has since changed the record with train_id 13. Nothing was changed.";
    QTest::newRow("deleted") << "DELETE FROM Trains WHERE train_id = 14"
                             << "Another program has since deleted the record with train_id 14. "
                                "Nothing was changed.";
}

void TestImportUndo::refusedAfterChange()
{
    QFETCH(QString, change);
    QFETCH(QString, message);

    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watch(&model);
    History history;
    db.setRecorder(&history);
    importTwo(db);
    QVERIFY(SqliteFile(path).exec(change));
    // Taken after the change: a refused undo must keep the other program's edit and also the
    // imported row that nobody touched.
    const QVector<QVariantList> changedFile = storedTrains(path);
    try {
        history.steps.undo(db);
        QFAIL("the undo went through");
    } catch (const StepRefused &refused) {
        QCOMPARE(QString::fromUtf8(refused.getMessage()), message);
    }
    QCOMPARE(storedTrains(path), changedFile);
    // In the "deleted" case the file has four rows by now, yet the model still shows five, as the
    // refused undo removes none from it.
    QCOMPARE(model.rowCount(), 5);
}

// Runs with a QCoreApplication, so the tests here can't create widgets.
QTEST_GUILESS_MAIN(TestImportUndo)
#include "tst_importundo.moc"
