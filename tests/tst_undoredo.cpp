// Delete Selected, Undo and Redo where the history or the file has moved on: a new step after
// an Undo, another program's work while the question is open or before an Undo, and the
// keys of Redo.

#include "cataloguefolder.h"
#include "followcontroller.h"
#include "modalscript.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traincolumns.h"
#include "windowdriver.h"

#include <QItemSelectionModel>
#include <QtTest>

namespace {

QString actionText(const WindowDriver &driver, const char *action)
{
    const auto *found = driver.find<QAction>(action);
    return found->isEnabled() ? found->text() : "(disabled) " + found->text();
}

QVector<QVariantList> trainsAsStored(const QString &path)
{
    return SqliteFile(path).rows("SELECT rowid, train_id, Reporting_Mark, Road_Num, Type, Cost, "
                                 "Notes FROM Trains ORDER BY rowid");
}

QVariantList idsOf(const QString &path)
{
    QVariantList ids;
    for (const QVariantList &row : SqliteFile(path).rows("SELECT train_id FROM Trains "
                                                         "ORDER BY train_id"))
        ids << row[0];
    return ids;
}

void selectRow(WindowDriver &driver, int row)
{
    QItemSelectionModel *selection = driver.table()->selectionModel();
    selection->clearSelection();
    selection->select(driver.model()->index(row, 1), QItemSelectionModel::Select);
}

} // namespace

class TestUndoRedo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deleteTakesSelectionAtYes();
    void newStepDropsUndoneOne();
    void ctrlShiftZRedoes();
    void undoOfDeleteRefusedWithoutKey();

private:
    CatalogueFolder folder;
    QString path;
};

void TestUndoRedo::init()
{
    QVERIFY(folder.begin());
    path = folder.catalogue("five.db", fiveTrains());
}

// While the question is open another program deletes the two records above the one asked
// about, and the window follows: Yes deletes the record still selected, not the row number
// it had when asked.
void TestUndoRedo::deleteTakesSelectionAtYes()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    selectRow(driver, 2);
    QCOMPARE(driver.row(2).first(), QString("BN"));
    auto *follower = driver.window.findChild<FollowController *>();
    QVERIFY(follower);
    ModalScript script;
    script.then([&](QWidget *modal) {
        QVERIFY(SqliteFile(path).exec("DELETE FROM Trains WHERE train_id IN (1, 2)"));
        follower->followNow();
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box && box->button(QMessageBox::Yes));
        box->button(QMessageBox::Yes)->click();
    });
    driver.click("deleteButton");
    QVERIFY2(script.finished(), qPrintable(script.failures().join('\n')));
    QCOMPARE(idsOf(path), (QVariantList {4LL, 5LL}));
    QCOMPARE(driver.model()->rowCount(), 2);
    driver.checkMatchesFile(path);
}

// A step made after an Undo takes the place of the undone one, which is not offered again.
void TestUndoRedo::newStepDropsUndoneOne()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QVERIFY(driver.editCell(0, NotesColumn, "blue"));
    driver.trigger("actionUndo");
    QCOMPARE(actionText(driver, "actionRedo"), QString("&Redo Edit of Notes"));
    QVERIFY(driver.newRecord().isEmpty());
    QCOMPARE(actionText(driver, "actionUndo"), QString("&Undo New Record"));
    QVERIFY(actionText(driver, "actionRedo").startsWith("(disabled)"));
    driver.trigger("actionUndo");
    QVERIFY2(actionText(driver, "actionUndo").startsWith("(disabled)"),
             qPrintable(actionText(driver, "actionUndo")));
    QCOMPARE(actionText(driver, "actionRedo"), QString("&Redo New Record"));
    QCOMPARE(SqliteFile(path).value("SELECT Notes FROM Trains WHERE train_id = 1").toByteArray(),
             QByteArray("first"));
    QCOMPARE(idsOf(path).size(), 5);
}

void TestUndoRedo::ctrlShiftZRedoes()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QVERIFY(driver.editCell(0, NotesColumn, "blue"));
    driver.trigger("actionUndo");
    QCOMPARE(SqliteFile(path).value("SELECT Notes FROM Trains WHERE train_id = 1").toByteArray(),
             QByteArray("first"));
    QVERIFY(driver.activate());
    driver.table()->setFocus();
    QTest::keyClick(driver.table(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(SqliteFile(path).value("SELECT Notes FROM Trains WHERE train_id = 1").toByteArray(),
             QByteArray("blue"));
    QCOMPARE(actionText(driver, "actionUndo"), QString("&Undo Edit of Notes"));
}

// train_id an INTEGER column of no key: nothing but the check before the insert keeps a
// deleted record from coming back beside another program's row of the same train_id.
void TestUndoRedo::undoOfDeleteRefusedWithoutKey()
{
    const QString loose = folder->filePath("nokey.db");
    {
        SqliteFile file(loose);
        QVERIFY(file.exec("CREATE TABLE Trains (train_id INTEGER, Reporting_Mark TEXT, "
                          "Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT);"
                          "INSERT INTO Trains VALUES (1, 'ATSF', 10, 'Boxcar', 50, 'first'),"
                          " (2, 'UP', 11, 'Hopper', 60, 'second'), (3, 'BN', 12, 'Tank', 40, "
                          "'third')"));
    }
    WindowDriver driver;
    QVERIFY(driver.open(loose));
    selectRow(driver, 1);
    {
        ModalScript yes;
        yes.press(QMessageBox::Yes);
        driver.click("deleteButton");
        QVERIFY(yes.finished());
    }
    QCOMPARE(idsOf(loose), (QVariantList {1LL, 3LL}));

    QVERIFY(SqliteFile(loose).exec("INSERT INTO Trains VALUES (2, 'SP', 99, 'Flat', 1, 'theirs')"));
    const QVector<QVariantList> theirs = trainsAsStored(loose);
    ModalScript script;
    BoxSeen box;
    script.then(noteBox(&box, QMessageBox::Ok));
    driver.trigger("actionUndo");
    QVERIFY2(script.finished(), qPrintable(script.failures().join('\n')));
    QCOMPARE(box.title, QString("Can't Undo"));
    QVERIFY2(box.text.contains("train_id 2"), qPrintable(box.text));
    QCOMPARE(trainsAsStored(loose), theirs);
    QCOMPARE(actionText(driver, "actionUndo"), QString("&Undo Delete of 1 Record"));
}

QTEST_MAIN(TestUndoRedo)
#include "tst_undoredo.moc"
