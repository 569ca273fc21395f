#include "cataloguefolder.h"
#include "faultvfs.h"
#include "modalscript.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traincolumns.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QVector<TrainRow>)

namespace {

QStringList shownRows(const WindowDriver &driver)
{
    QStringList rows;
    for (int row = 0; row < driver.model()->rowCount(); ++row)
        rows << driver.row(row).join('|');
    return rows;
}

QString actionText(const WindowDriver &driver, const char *action)
{
    const auto *found = driver.find<QAction>(action);
    // Its first letter is the entry's access key.
    QString text = found->text();
    if (text.startsWith('&'))
        text.remove(0, 1);
    else
        text.prepend("(no access key) ");
    return found->isEnabled() ? text : "(disabled) " + text;
}

// Selects the cells, presses Delete Selected and answers Yes; the question asked.
QString deleteRows(WindowDriver &driver, const QVector<int> &rows)
{
    QItemSelectionModel *selection = driver.table()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(driver.model()->index(row, 1), QItemSelectionModel::Select);
    ModalScript script;
    BoxSeen question;
    script.then(noteBox(&question, QMessageBox::Yes));
    driver.click("deleteButton");
    if (!script.finished())
        qWarning("no question came up");
    return question.text;
}

// Triggers the action; true when no window came up, which is closed otherwise.
bool noBox(WindowDriver &driver, const char *action)
{
    ModalScript quiet;
    driver.trigger(action);
    QCoreApplication::processEvents();
    for (const ModalScript::Seen &seen : quiet.seen())
        qWarning("%s brought up %s: %s", action, qPrintable(seen.title), qPrintable(seen.text));
    return quiet.seen().isEmpty();
}

// Runs the action and answers the one box that must come up with OK; its title and text.
BoxSeen oneBox(const std::function<void()> &action)
{
    ModalScript script;
    BoxSeen box;
    script.then(noteBox(&box, QMessageBox::Ok));
    action();
    QCoreApplication::processEvents();
    if (!script.finished() || script.seen().size() != 1)
        qWarning("expected one box, saw %d", int(script.seen().size()));
    return box;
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
    void refusals_data();
    void refusals();
    void lockedUndoStaysAvailable();
    void historyCleared_data();
    void historyCleared();
    void deleteQuestion_data();
    void deleteQuestion();
    void deleteAllOrNothing_data();
    void deleteAllOrNothing();
    void focusAfterDelete_data();
    void focusAfterDelete();
    void undoKeys();

private:
    CatalogueFolder folder;
    QString three;
};

void TestUndo::initTestCase()
{
    QVERIFY(FaultVfs::install());
}

void TestUndo::init()
{
    QVERIFY(folder.begin());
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
    const QVector<QVariantList> before = SqliteFile(path).typedTrains();
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());
    const QStringList shownBefore = shownRows(driver);
    QCOMPARE(actionText(driver, "actionUndo"), QString("(disabled) Undo"));
    QVERIFY(driver.editCell(row, column, typed));
    const QVector<QVariantList> edited = SqliteFile(path).typedTrains();
    QVERIFY(edited != before);
    const QStringList shownEdited = shownRows(driver);
    QCOMPARE(actionText(driver, "actionUndo"), "Undo " + name);
    QCOMPARE(actionText(driver, "actionRedo"), QString("(disabled) Redo"));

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
    const QString known = "CREATE TABLE Trains (train_id INTEGER PRIMARY KEY NOT NULL, "
                          "Reporting_Mark TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, "
                          "Notes TEXT, Weight, \"my \"\"col\"\"\" TEXT";
    QTest::newRow("rowid") << known + ")" << 0;
    QTest::newRow("rowid, among many") << known + ")" << 30;
    QTest::newRow("without rowid") << known + ") WITHOUT ROWID" << 0;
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
        for (int id = 100; id < 100 + more; ++id)
            QVERIFY(
                file.exec(QString("INSERT INTO Trains (train_id, Weight) VALUES (%1, 1)").arg(id)));
    }
    const QString whole = "SELECT train_id, typeof(Weight), quote(Weight), "
                          "typeof(\"my \"\"col\"\"\"), quote(\"my \"\"col\"\"\") "
                          "FROM Trains ORDER BY train_id";
    const QVector<QVariantList> before = SqliteFile(path).rows(whole);
    const QVector<QVariantList> beforeKnown = SqliteFile(path).typedTrains();
    QCOMPARE(before.size(), 4 + more);
    QVector<QVariantList> without = before;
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
    QVERIFY(noBox(driver, "actionUndo"));
    QCOMPARE(SqliteFile(path).rows(whole), before);

    // Redo only while the rows are whole as they were put back: a change in another tool's
    // column alone refuses it.
    QVERIFY(SqliteFile(path).exec("UPDATE Trains SET Weight = 43 WHERE train_id = 2"));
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
        script.chooseFile(csv).then(noteBox(&done, QMessageBox::Ok));
        driver.trigger("actionImport_CSV");
        QVERIFY(script.waitFinished());
    }
    const QVector<QVariantList> imported = SqliteFile(three).typedTrains();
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

void TestUndo::refusals_data()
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
    QTest::newRow("edit redone, cell changed")
        << "edit" << true << "UPDATE Trains SET Notes = 'green' WHERE train_id = 7"
        << "changed the Notes";
    QTest::newRow("new record undone, record changed")
        << "new" << false << "UPDATE Trains SET Type = 'Tank' WHERE train_id = 13"
        << "changed";
    QTest::newRow("new record undone, record deleted")
        << "new" << false << "DELETE FROM Trains WHERE train_id = 13"
        << "deleted";
    QTest::newRow("new record redone, train_id taken")
        << "new" << true << "INSERT INTO Trains (train_id, Reporting_Mark) VALUES (13, 'X')"
        << "train_id 13";
    QTest::newRow("delete undone, train_id taken")
        << "delete" << false << "INSERT INTO Trains (train_id, Reporting_Mark) VALUES (7, 'X')"
        << "train_id 7";
    QTest::newRow("delete redone, record changed")
        << "delete" << true << "UPDATE Trains SET Cost = 1 WHERE train_id = 7"
        << "changed";
}

void TestUndo::refusals()
{
    QFETCH(QString, step);
    QFETCH(bool, redo);
    QFETCH(QString, other);
    QFETCH(QString, says);

    WindowDriver driver;
    QVERIFY(driver.open(three));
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
    const QString offered = actionText(driver, action);
    QVERIFY(!offered.startsWith("(disabled)"));

    QVERIFY(SqliteFile(three).exec(other));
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
    QCOMPARE(driver.count(), QString::number(theirs.size()));
}

void TestUndo::lockedUndoStaysAvailable()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.editCell(0, NotesColumn, "blue"));
    const QVector<QVariantList> edited = SqliteFile(three).typedTrains();
    {
        SqliteFile locker(three);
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

void TestUndo::historyCleared_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("open") << "open";
    QTest::newRow("new database") << "create";
    QTest::newRow("close") << "close";
}

void TestUndo::historyCleared()
{
    QFETCH(QString, command);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.editCell(0, NotesColumn, "blue"));
    QVERIFY(driver.editCell(1, NotesColumn, "green"));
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
    driver.trigger("actionUndo");
    driver.trigger("actionRedo");
    QCOMPARE(SqliteFile(three).typedTrains(), kept);
}

void TestUndo::deleteQuestion_data()
{
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QString>("question");
    QTest::newRow("one") << QVector<int>({1}) << "Are you sure you want to delete this record?";
    QTest::newRow("three") << QVector<int>({0, 1, 2})
                           << "Are you sure you want to delete these 3 records?";
}

void TestUndo::deleteQuestion()
{
    QFETCH(QVector<int>, rows);
    QFETCH(QString, question);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    QCOMPARE(deleteRows(driver, rows), question);
    QCOMPARE(SqliteFile(three).typedTrains().size(), 3 - rows.size());
    QCOMPARE(driver.model()->rowCount(), 3 - rows.size());
    driver.checkMatchesFile(three);
}

void TestUndo::deleteAllOrNothing_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("disk full") << true;
    QTest::newRow("lock beyond the bound") << false;
}

void TestUndo::deleteAllOrNothing()
{
    QFETCH(bool, diskFull);

    // 40 records over several pages of the file, so that the disk fills up part of the way
    // through the delete: after the first records would have gone, were each a change of
    // its own.
    const QString path = folder->filePath("forty.db");
    makeCatalogue(path);
    QVERIFY(SqliteFile(path).exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
        "INSERT INTO Trains SELECT i, 'M' || i, i, 'Boxcar', i, printf('%.500c', 'x') FROM n"));
    const QVector<QVariantList> before = SqliteFile(path).typedTrains();
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());
    const QStringList shown = shownRows(driver);
    driver.table()->selectAll();
    std::unique_ptr<SqliteFile> locker;
    if (diskFull) {
        FaultVfs::arm(FaultVfs::Fault::DiskFull, 8);
    } else {
        locker = std::make_unique<SqliteFile>(path);
        QVERIFY(locker->exec("BEGIN EXCLUSIVE"));
    }
    ModalScript script;
    BoxSeen question;
    BoxSeen error;
    script.then(noteBox(&question, QMessageBox::Yes)).then(noteBox(&error, QMessageBox::Ok));
    driver.click("deleteButton");
    QVERIFY(script.waitFinished());
    QCOMPARE(error.title, QString("ERROR"));
    if (diskFull)
        QVERIFY(FaultVfs::hit());
    FaultVfs::disarm();
    locker.reset();
    QCOMPARE(question.text, QString("Are you sure you want to delete these 40 records?"));
    QCOMPARE(SqliteFile(path).typedTrains(), before);
    QCOMPARE(shownRows(driver), shown);
    QCOMPARE(actionText(driver, "actionUndo"), QString("(disabled) Undo"));
    driver.checkMatchesFile(path);
}

void TestUndo::focusAfterDelete_data()
{
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<int>("current");
    QTest::newRow("first two") << QVector<int>({0, 1}) << 0;
    QTest::newRow("first and third") << QVector<int>({0, 2}) << 1;
    QTest::newRow("the last two") << QVector<int>({2, 3}) << 1;
    QTest::newRow("the middle") << QVector<int>({1}) << 1;
}

void TestUndo::focusAfterDelete()
{
    QFETCH(QVector<int>, rows);
    QFETCH(int, current);

    const QString four = folder->filePath("four.db");
    QVector<TrainRow> trains = threeTrains();
    trains.append({15, "SP", 15, "Tank", 15, "s"});
    makeCatalogue(four, trains);
    WindowDriver driver;
    QVERIFY(driver.open(four));
    deleteRows(driver, rows);
    QCOMPARE(driver.model()->rowCount(), 4 - rows.size());
    QCOMPARE(driver.window.focusWidget(), driver.table());
    QCOMPARE(driver.table()->currentIndex().row(), current);
}

void TestUndo::undoKeys()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.editCell(0, NotesColumn, "blue"));
    QVERIFY(driver.activate());
    // In the find field Ctrl+Z is the text's.
    auto *find = driver.find<QLineEdit>("findField");
    find->setFocus();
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
    QTest::keySequence(driver.table(), QKeySequence::Redo);
    QCOMPARE(SqliteFile(three).value("SELECT Notes FROM Trains WHERE train_id = 7").toByteArray(),
             QByteArray("blue"));
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
