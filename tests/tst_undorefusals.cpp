/*
 * Drives a real window over a three-record catalogue and checks what Undo and Redo do once the
 * file or the window has moved on. A test makes its steps through the window driver, then changes
 * or locks the file over a second SQLite connection, or switches the window to another catalogue,
 * and triggers the action. The file is then read back through a separate connection, so the result
 * does not rest on what the table shows. init() sets up the catalogue before each test and data
 * row, and the expected ids and notes count on that fresh start.
 */
#include "cataloguefolder.h"
#include "faultvfs.h"
#include "modalscript.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traincolumns.h"
#include "undowindow.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QVector<TrainRow>)

// When Undo refuses, stays available after a lock, and loses its history; its keys.
class TestUndoRefusals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void lockedUndoStaysAvailable();
    void historyCleared_data();
    void historyCleared();
    void undoKeys();

private:
    CatalogueFolder folder;
    QString three;
};

void TestUndoRefusals::initTestCase()
{
    // Runs once, before init() makes the first catalogue, so the layer is in place before a test
    // opens a database.
    QVERIFY(FaultVfs::install());
}

void TestUndoRefusals::init()
{
    QVERIFY(folder.begin());
    three = folder.catalogue("three.db", threeTrains());
}

void TestUndoRefusals::cleanup()
{
    // QtTest calls this after a failed row too, so a fault left armed cannot reach the next one.
    FaultVfs::disarm();
}

// Each row gives the step made, whether it is undone first, what the other program then does, and
// words the refusal must contain. Train 7 is the table's first row; 13 is the train_id a new
// record gets here.
void TestUndoRefusals::refusals_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("redo");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("says");
    QTest::newRow("edit undone, cell changed")
        << "edit" << false << "UPDATE Trains SET Notes = 'green' WHERE train_id = 7"
        << "changed the Notes";
    QTest::newRow("edit undone, record deleted")
        << "edit" << false << "DELETE FROM Trains WHERE train_id = 7"
        << "deleted";
    // The Undo has already put the note back to "red", so "green" is a value the Redo did not
    // leave behind.
    QTest::newRow("edit redone, cell changed")
        << "edit" << true << "UPDATE Trains SET Notes = 'green' WHERE train_id = 7"
        << "changed the Notes";
    QTest::newRow("new record undone, record changed")
        << "new" << false << "UPDATE Trains SET Type = 'Tank' WHERE train_id = 13"
        << "changed";
    QTest::newRow("new record undone, record deleted")
        << "new" << false << "DELETE FROM Trains WHERE train_id = 13"
        << "deleted";
    // Undoing the new record frees train_id 13, and the other program takes it before the Redo can
    // use it again.
    QTest::newRow("new record redone, train_id taken")
        << "new" << true << "INSERT INTO Trains (train_id, Reporting_Mark) VALUES (13, 'X')"
        << "train_id 13";
    QTest::newRow("delete undone, train_id taken")
        << "delete" << false << "INSERT INTO Trains (train_id, Reporting_Mark) VALUES (7, 'X')"
        << "train_id 7";
    // The Undo brings train 7 back; its changed Cost means a repeated delete would remove data the
    // user never saw.
    QTest::newRow("delete redone, record changed")
        << "delete" << true << "UPDATE Trains SET Cost = 1 WHERE train_id = 7"
        << "changed";
}

void TestUndoRefusals::refusals()
{
    QFETCH(QString, step);
    QFETCH(bool, redo);
    QFETCH(QString, other);
    QFETCH(QString, says);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    // Made after open(), as the driver has no model before that, and destroyed before the driver
    // because it is declared later.
    WatchedModel watch(driver.model());
    if (step == "edit")
        QVERIFY(driver.editCell(0, NotesColumn, "blue"));
    else if (step == "new")
        QVERIFY(driver.newRecord().isEmpty());
    else
        deleteRows(driver, {0});
    if (redo)
        driver.trigger("actionUndo");
    const char *action = redo ? "actionRedo" : "actionUndo";
    // Kept to compare after the refusal. A step that was never recorded fails here and not as a
    // puzzling missing box.
    const QString offered = actionText(driver, action);
    QVERIFY(!offered.startsWith("(disabled)"));

    QVERIFY(SqliteFile(three).exec(other));
    // Taken after the other program's change, so an equal result later proves that the refused
    // step wrote nothing at all.
    const QVector<QVariantList> theirs = SqliteFile(three).typedTrains();
    const BoxSeen box = oneBox([&] { driver.trigger(action); });
    QCOMPARE(box.title, QString(redo ? "Can't Redo" : "Can't Undo"));
    QVERIFY2(box.text.contains(says), qPrintable(box.text));
    QCOMPARE(SqliteFile(three).typedTrains(), theirs);
    QCOMPARE(actionText(driver, action), offered);
    // The step is still the one offered: asked again, it says the same.
    const BoxSeen again = oneBox([&] { driver.trigger(action); });
    QCOMPARE(again.text, box.text);
    QCOMPARE(SqliteFile(three).typedTrains(), theirs);
    // The other program's change reaches the table as any other does.
    QTRY_COMPARE(driver.model()->rowCount(), theirs.size());
    // The label follows the model: 2 where the other program deleted one of three records, 4 where
    // it took a train_id freed by Undo.
    QCOMPARE(driver.count(), QString::number(theirs.size()));
}

// A lock is a passing failure, unlike a conflict: the box is titled ERROR, the step is kept, and
// the same Undo works once the lock is gone.
void TestUndoRefusals::lockedUndoStaysAvailable()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.editCell(0, NotesColumn, "blue"));
    const QVector<QVariantList> edited = SqliteFile(three).typedTrains();
    {
        SqliteFile locker(three);
        // Takes the lock at once, without waiting for a first write. The file is not read back
        // until after the ROLLBACK.
        QVERIFY(locker.exec("BEGIN EXCLUSIVE"));
        const BoxSeen box = oneBox([&] { driver.trigger("actionUndo"); });
        QCOMPARE(box.title, QString("ERROR"));
        QVERIFY2(box.text.contains("locked"), qPrintable(box.text));
        QVERIFY(locker.exec("ROLLBACK"));
    }
    QCOMPARE(SqliteFile(three).typedTrains(), edited);
    QCOMPARE(actionText(driver, "actionUndo"), QString("Undo Edit of Notes"));
    driver.trigger("actionUndo");
    QCOMPARE(SqliteFile(three).value("SELECT Notes FROM Trains WHERE train_id = 7").toByteArray(),
             QByteArray("red"));
}

void TestUndoRefusals::historyCleared_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("open") << "open";
    QTest::newRow("new database") << "create";
    QTest::newRow("close") << "close";
}

void TestUndoRefusals::historyCleared()
{
    QFETCH(QString, command);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.editCell(0, NotesColumn, "blue"));
    QVERIFY(driver.editCell(1, NotesColumn, "green"));
    // Two edits and one Undo leave a step on both sides, "blue" to undo and "green" to redo, so
    // clearing only one of them would be noticed.
    driver.trigger("actionUndo");
    QVERIFY(driver.find<QAction>("actionUndo")->isEnabled());
    QVERIFY(driver.find<QAction>("actionRedo")->isEnabled());
    if (command == "open")
        QVERIFY(driver.open(three));
    else if (command == "create")
        QVERIFY(driver.create(folder->filePath("new.db")));
    else
        driver.trigger("actionClose");
    QCOMPARE(actionText(driver, "actionUndo"), QString("(disabled) Undo"));
    QCOMPARE(actionText(driver, "actionRedo"), QString("(disabled) Redo"));
    // Nothing is written by the keys either.
    const QVector<QVariantList> kept = SqliteFile(three).typedTrains();
    // A surviving Undo would turn train 7's note from "blue" to "red", and a surviving Redo would
    // write "green" to the second record.
    driver.trigger("actionUndo");
    driver.trigger("actionRedo");
    QCOMPARE(SqliteFile(three).typedTrains(), kept);
}

void TestUndoRefusals::undoKeys()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.editCell(0, NotesColumn, "blue"));
    QVERIFY(driver.activate());
    // In the find field Ctrl+Z is the text's.
    auto *find = driver.find<QLineEdit>("findField");
    find->setFocus();
    // setText() clears the field's own undo history, so the typed "x" is all that Ctrl+Z can take
    // back: "box" becomes "bo".
    find->setText("bo");
    QTest::keyClicks(find, "x");
    QTest::keyClick(find, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(find->text(), QString("bo"));
    // The field's clear button fades in; a fade cut short by the window's end stays behind.
    for (const QToolButton *clear : find->findChildren<QToolButton *>())
        QTRY_COMPARE(clear->property("opacity").toReal(), 1.0);
    QCOMPARE(actionText(driver, "actionUndo"), QString("Undo Edit of Notes"));
    QCOMPARE(SqliteFile(three).value("SELECT Notes FROM Trains WHERE train_id = 7").toByteArray(),
             QByteArray("blue"));
    // On the table it is the catalogue's.
    driver.table()->setFocus();
    QTest::keyClick(driver.table(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(SqliteFile(three).value("SELECT Notes FROM Trains WHERE train_id = 7").toByteArray(),
             QByteArray("red"));
    // Sends the keys the platform gives Redo, so this line does not depend on one fixed key.
    QTest::keySequence(driver.table(), QKeySequence::Redo);
    QCOMPARE(SqliteFile(three).value("SELECT Notes FROM Trains WHERE train_id = 7").toByteArray(),
             QByteArray("blue"));
}

QTEST_MAIN(TestUndoRefusals)
#include "tst_undorefusals.moc"
