/*
 * Drives the program's window through edits, a new record, deletions and an import, then through
 * Undo and Redo of each. The file is read over a connection of its own before and after the
 * change: Undo has to bring back the first reading and Redo the second, value types included. The
 * rows shown and the names in the menu have to keep in step with it. An Undo or Redo that should
 * succeed goes through noBox(), so that an unexpected message fails the test instead of blocking
 * it; the one that should be refused goes through oneBox().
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

// QTest::addColumn and QFETCH need the type known to the meta-type system. The macro specialises a
// template of Qt's, so it has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(QVector<TrainRow>)

namespace {

// Triggers the action; true when no window came up, which is closed otherwise.
bool noBox(WindowDriver &driver, const char *action)
{
    // In place before the trigger, because a modal box runs its own event loop inside trigger()
    // and no later line here could close it.
    ModalScript quiet;
    driver.trigger(action);
    // Gives a box that was only queued by the action the chance to appear before the count is
    // taken.
    QCoreApplication::processEvents();
    // The caller's QVERIFY reports just its expression, so title and text are logged here.
    for (const ModalScript::Seen &seen : quiet.seen())
        qWarning("%s brought up %s: %s", action, qPrintable(seen.title), qPrintable(seen.text));
    return quiet.seen().isEmpty();
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editUndoneAsStored_data();
    void editUndoneAsStored();
    void newRecordUndone();
    void deleteUndoneInPlace();
    void deleteUndoneWithOtherColumns_data();
    void deleteUndoneWithOtherColumns();
    void importUndone();

private:
    CatalogueFolder folder;
    QString three;
};

void TestUndo::initTestCase()
{
    // SQLite settles a connection's VFS when it is opened, so the installation comes before any
    // test opens a file.
    QVERIFY(FaultVfs::install());
}

void TestUndo::init()
{
    QVERIFY(folder.begin());
    // Written anew for each test and data row, so none sees the changes of another.
    three = folder.catalogue("three.db", threeTrains());
}

void TestUndo::cleanup()
{
    FaultVfs::disarm();
}

void TestUndo::editUndoneAsStored_data()
{
    QTest::addColumn<QVector<TrainRow>>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("a NULL Type") << threeTrains() << 2 << int(TypeColumn) << "Tank"
                                 << "Edit of Type";
    // Neither 70000 nor the 12.5 of the next row fits a record in memory. An Undo that wrote back
    // what the record holds would leave another value in the file; the stored one has to return.
    QTest::newRow("a Cost of 70000")
        << threeTrainsWith(TrainField::Cost, 70000) << 1 << int(CostColumn) << "5"
        << "Edit of Cost";
    QTest::newRow("a real Cost") << threeTrainsWith(TrainField::Cost, 12.5) << 1 << int(CostColumn)
                                 << "7"
                                 << "Edit of Cost";
    QTest::newRow("Notes") << threeTrains() << 0 << int(NotesColumn) << "blue"
                           << "Edit of Notes";
    QTest::newRow("Road Number") << threeTrains() << 1 << int(RoadNumberColumn) << "12"
                                 << "Edit of Road Number";
}

void TestUndo::editUndoneAsStored()
{
    QFETCH(QVector<TrainRow>, rows);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, name);

    const QString path = folder->filePath("edit.db");
    makeCatalogue(path, rows);
    // The temporary connection closes at the end of the statement, before the window opens the
    // file.
    const QVector<QVariantList> before = SqliteFile(path).typedTrains();
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());
    const QStringList shownBefore = shownRows(driver);
    QCOMPARE(actionText(driver, "actionUndo"), QString("(disabled) Undo"));
    QVERIFY(driver.editCell(row, column, typed));
    const QVector<QVariantList> edited = SqliteFile(path).typedTrains();
    // Without this, an edit that never reached the file would let the comparison after Undo pass
    // with nothing undone.
    QVERIFY(edited != before);
    const QStringList shownEdited = shownRows(driver);
    QCOMPARE(actionText(driver, "actionUndo"), "Undo " + name);
    QCOMPARE(actionText(driver, "actionRedo"), QString("(disabled) Redo"));

    // Moves the keyboard away from the table first; otherwise the focus check below would hold
    // even if Undo left the focus alone.
    driver.find<QWidget>("findField")->setFocus();
    QVERIFY(noBox(driver, "actionUndo"));
    QCOMPARE(SqliteFile(path).typedTrains(), before);
    QCOMPARE(shownRows(driver), shownBefore);
    QCOMPARE(actionText(driver, "actionUndo"), QString("(disabled) Undo"));
    QCOMPARE(actionText(driver, "actionRedo"), "Redo " + name);
    // The table has the keyboard, on the cell that changed.
    QCOMPARE(driver.window.focusWidget(), driver.table());
    QCOMPARE(driver.table()->currentIndex(), driver.model()->index(row, column));

    QVERIFY(noBox(driver, "actionRedo"));
    QCOMPARE(SqliteFile(path).typedTrains(), edited);
    QCOMPARE(shownRows(driver), shownEdited);
    QCOMPARE(actionText(driver, "actionUndo"), "Undo " + name);
    QCOMPARE(actionText(driver, "actionRedo"), QString("(disabled) Redo"));
    driver.checkMatchesFile(path);
}

void TestUndo::newRecordUndone()
{
    const QVector<QVariantList> before = SqliteFile(three).typedTrains();
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    QVERIFY(driver.newRecord().isEmpty());
    const QVector<QVariantList> added = SqliteFile(three).typedTrains();
    QCOMPARE(added.size(), 4);
    QCOMPARE(actionText(driver, "actionUndo"), QString("Undo New Record"));
    // The three old records fill rows 0 to 2, so the new one is row 3. Its texts are kept to
    // compare with the row that Redo brings back.
    const QStringList newRow = driver.row(3);
    QCOMPARE(newRow.first(), QString("NEW"));

    QVERIFY(noBox(driver, "actionUndo"));
    QCOMPARE(SqliteFile(three).typedTrains(), before);
    QCOMPARE(driver.model()->rowCount(), 3);
    QCOMPARE(driver.count(), QString("3"));
    QCOMPARE(actionText(driver, "actionRedo"), QString("Redo New Record"));

    // Back with its own train_id.
    QVERIFY(noBox(driver, "actionRedo"));
    QCOMPARE(SqliteFile(three).typedTrains(), added);
    QCOMPARE(driver.row(3), newRow);
    driver.checkMatchesFile(three);
}

void TestUndo::deleteUndoneInPlace()
{
    // Values no record holds: a NULL, a Cost of 70000, a real number.
    const QVector<TrainRow> rows = {{7, QVariant(), 2.5, "Boxcar", 50, "red"},
                                    {9, "UP", -1, "Hopper", 70000, QByteArray("gr\xc3\xbcn")},
                                    {12, "BN", 0, QVariant(), 0, QByteArray("ab\0cd", 5)}};
    const QString path = folder->filePath("odd.db");
    makeCatalogue(path, rows);
    const QVector<QVariantList> before = SqliteFile(path).typedTrains();
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());
    const QStringList shownBefore = shownRows(driver);

    // Rows 0 and 1 are train_id 7 and 9, which leaves 12. Putting the two back at the end would
    // show 12, 7, 9, so the comparison of the shown rows after Undo also proves the order.
    QCOMPARE(deleteRows(driver, {0, 1}),
             QString("Are you sure you want to delete these 2 records?"));
    QCOMPARE(SqliteFile(path).typedTrains(), QVector<QVariantList>({before.at(2)}));
    QCOMPARE(shownRows(driver), QStringList({shownBefore.at(2)}));
    QCOMPARE(actionText(driver, "actionUndo"), QString("Undo Delete of 2 Records"));

    QVERIFY(noBox(driver, "actionUndo"));
    QCOMPARE(SqliteFile(path).typedTrains(), before);
    // In their places in train_id order, not at the end.
    QCOMPARE(shownRows(driver), shownBefore);
    QCOMPARE(driver.count(), QString("3"));
    QCOMPARE(driver.window.focusWidget(), driver.table());
    QCOMPARE(driver.table()->currentIndex().row(), 0);

    // Redo and a second Undo show that the step still has its values after its first use.
    QVERIFY(noBox(driver, "actionRedo"));
    QCOMPARE(SqliteFile(path).typedTrains(), QVector<QVariantList>({before.at(2)}));
    QCOMPARE(shownRows(driver), QStringList({shownBefore.at(2)}));
    QVERIFY(noBox(driver, "actionUndo"));
    QCOMPARE(SqliteFile(path).typedTrains(), before);
    driver.checkMatchesFile(path);
}

void TestUndo::deleteUndoneWithOtherColumns_data()
{
    QTest::addColumn<QString>("create");
    // Rows beside the four: with many, the two deleted are read one by one.
    QTest::addColumn<int>("more");
    // The closing parenthesis is left off so that each data row can end the statement its own way.
    // Weight has no declared type, so SQLite stores what it is given unconverted. The last name
    // contains quotation marks itself, doubled here as SQL wants, and works in a statement only
    // when quoted like that.
    const QString known = "CREATE TABLE Trains (train_id INTEGER PRIMARY KEY NOT NULL, "
                          "Reporting_Mark TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, "
                          "Notes TEXT, Weight, \"my \"\"col\"\"\" TEXT";
    QTest::newRow("rowid") << known + ")" << 0;
    QTest::newRow("rowid, among many") << known + ")" << 30;
    // Such a table has no rowid column, so its rows can be reached by train_id alone.
    QTest::newRow("without rowid") << known + ") WITHOUT ROWID" << 0;
    // SQLite refuses an INSERT that names a generated column, so the deleted rows have to be put
    // back without Label. It is then worked out again: 'BB' and 42 give 'BB/42'.
    QTest::newRow("generated column")
        << known + ", Label TEXT GENERATED ALWAYS AS (Reporting_Mark || '/' || Weight) STORED)"
        << 0;
}

void TestUndo::deleteUndoneWithOtherColumns()
{
    // Another tool's columns, with a value of every type in them.
    QFETCH(QString, create);
    QFETCH(int, more);
    const QString path = folder->filePath("wider.db");
    {
        SqliteFile file(path);
        QVERIFY(file.exec(create));
        QVERIFY(file.exec("INSERT INTO Trains (train_id, Reporting_Mark, Road_Num, Type, Cost, "
                          "Notes, Weight, \"my \"\"col\"\"\") VALUES "
                          "(1, 'AA', 1, 'Boxcar', 10, 'a', NULL, 'x'), "
                          "(2, 'BB', 2, 'Hopper', 20, 'b', 42, NULL), "
                          "(3, 'CC', 3, 'Tank', 30, 'c', 2.5, X'00FF10'), "
                          "(4, 'DD', 4, 'Flat', 40, 'd', 'heavy', 7)"));
        // With more at 30 this adds train_id 100 to 129, 34 rows in all, of which two are deleted.
        for (int id = 100; id < 100 + more; ++id)
            QVERIFY(
                file.exec(QString("INSERT INTO Trains (train_id, Weight) VALUES (%1, 1)").arg(id)));
    }
    // typeof() and quote() tell apart values that could read the same, such as the number 42 and
    // the text '42', and show a blob in hexadecimal.
    const QString whole = "SELECT train_id, typeof(Weight), quote(Weight), "
                          "typeof(\"my \"\"col\"\"\"), quote(\"my \"\"col\"\"\") "
                          "FROM Trains ORDER BY train_id";
    const QVector<QVariantList> before = SqliteFile(path).rows(whole);
    const QVector<QVariantList> beforeKnown = SqliteFile(path).typedTrains();
    QCOMPARE(before.size(), 4 + more);
    QVector<QVariantList> without = before;
    // Takes out two entries from position 1. The query sorts by train_id, so these are records 2
    // and 3, the same as rows 1 and 2 in the window.
    without.remove(1, 2);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());

    QCOMPARE(deleteRows(driver, {1, 2}),
             QString("Are you sure you want to delete these 2 records?"));
    QCOMPARE(SqliteFile(path).rows(whole), without);

    QVERIFY(noBox(driver, "actionUndo"));
    QCOMPARE(SqliteFile(path).rows(whole), before);
    QCOMPARE(SqliteFile(path).typedTrains(), beforeKnown);
    driver.checkMatchesFile(path);

    QVERIFY(noBox(driver, "actionRedo"));
    QCOMPARE(SqliteFile(path).rows(whole), without);
    // Also leaves a Redo waiting, which the last part of the test needs.
    QVERIFY(noBox(driver, "actionUndo"));
    QCOMPARE(SqliteFile(path).rows(whole), before);

    // Redo only while the rows are whole as they were put back: a change in another tool's
    // column alone refuses it.
    QVERIFY(SqliteFile(path).exec("UPDATE Trains SET Weight = 43 WHERE train_id = 2"));
    // Read after the change from outside, so the last comparison shows that the refused Redo wrote
    // nothing and kept the 43.
    const QVector<QVariantList> changed = SqliteFile(path).rows(whole);
    const BoxSeen box = oneBox([&] { driver.trigger("actionRedo"); });
    QCOMPARE(box.title, QString("Can't Redo"));
    QVERIFY2(box.text.contains("changed the record with train_id 2"), qPrintable(box.text));
    QCOMPARE(SqliteFile(path).rows(whole), changed);
}

void TestUndo::importUndone()
{
    const QString csv = folder->filePath("two.csv");
    {
        // The inner block closes the file, so its text is on disk before the import reads it. The
        // header has no Type, and the second record has only its mark.
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Reporting Mark,Road Number,Cost,Notes\r\nSP,5,70,first\r\nUP,,,\r\n");
    }
    const QVector<QVariantList> before = SqliteFile(three).typedTrains();
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    {
        ModalScript script;
        BoxSeen done;
        // Both answers are queued before the trigger, since the file dialog and the closing
        // message come up while it runs.
        script.chooseFile(csv).then(noteBox(&done, QMessageBox::Ok));
        driver.trigger("actionImport_CSV");
        QVERIFY(script.waitFinished());
    }
    const QVector<QVariantList> imported = SqliteFile(three).typedTrains();
    // Three records from the catalogue and two from the CSV file.
    QCOMPARE(imported.size(), 5);
    QCOMPARE(actionText(driver, "actionUndo"), QString("Undo Import of 2 Records"));

    // The whole import is one step.
    QVERIFY(noBox(driver, "actionUndo"));
    QCOMPARE(SqliteFile(three).typedTrains(), before);
    QCOMPARE(driver.model()->rowCount(), 3);
    QCOMPARE(actionText(driver, "actionUndo"), QString("(disabled) Undo"));
    QVERIFY(noBox(driver, "actionRedo"));
    QCOMPARE(SqliteFile(three).typedTrains(), imported);
    QCOMPARE(driver.model()->rowCount(), 5);
    driver.checkMatchesFile(three);
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
