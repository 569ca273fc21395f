/*
 * Presses keys in the window and checks that each acts according to where the focus is: on the
 * table, in the find field or a cell editor, or on a button. A test opens a catalogue, activates
 * the window, puts the focus somewhere and presses the key, then looks at the file, the clipboard,
 * the focus or the boxes that appeared. Where a box is expected, its ModalScript is set up before
 * the key is pressed so that an answer is ready. Where none may appear, a script without steps is
 * kept alive and must have seen nothing.
 */
#include "cataloguefolder.h"
#include "modalscript.h"
#include "sqlitefile.h"
#include "textredokeys.h"
#include "threetrains.h"
#include "windowdriver.h"

#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QtTest>

class TestWindowKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void menuKeysOpenTheirWindows_data();
    void menuKeysOpenTheirWindows();
    void exitKey_data();
    void exitKey();
    void newRecordKeys_data();
    void newRecordKeys();
    void deleteKeyAsksOnTable();
    void redoKeys_data();
    void redoKeys();
    void redoKeysInTextField_data();
    void redoKeysInTextField();
    void textFieldTakesKeysBeyondPlatform();
    void copyGivesTabSeparatedRows();
    void tableKeysActOnTextElsewhere_data();
    void tableKeysActOnTextElsewhere();
    void tableKeysOnlyOnTable();
    void tabLeavesTable();
    void closeLeavesNothingOpen_data();
    void closeLeavesNothingOpen();
    void titleNamesFile();
    void focusAfterOpen_data();
    void focusAfterOpen();
    void focusBackAfterBox();

private:
    CatalogueFolder folder;
    // Set by init() before each test and data row, so a test may change the file freely.
    QString three;
};

void TestWindowKeys::init()
{
    QVERIFY(folder.begin());
    three = folder.catalogue("three.db", threeTrains());
}

void TestWindowKeys::menuKeysOpenTheirWindows_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("window");
    QTest::newRow("Ctrl+O") << QKeySequence(Qt::CTRL + Qt::Key_O) << "Open database";
    QTest::newRow("Ctrl+Shift+N") << QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_N)
                                  << "Choose File";
    QTest::newRow("F1") << QKeySequence(Qt::Key_F1) << "About";
}

void TestWindowKeys::menuKeysOpenTheirWindows()
{
    QFETCH(QKeySequence, key);
    QFETCH(QString, window);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.activate());
    ModalScript script;
    // Queued before the press, since a modal window that nobody answers would hold the test up.
    script.cancel();
    QVERIFY(press(key));
    QVERIFY(script.waitFinished());
    // One window and no more: a key bound to two commands, or acting twice, would show here.
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(script.seen().first().title, window);
}

void TestWindowKeys::exitKey_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("Ctrl+Q") << QKeySequence(Qt::CTRL + Qt::Key_Q);
}

void TestWindowKeys::exitKey()
{
    QFETCH(QKeySequence, key);

    // Exit ends the process: the key is seen reaching the action, whose work is checked
    // where the program runs as a process of its own.
    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.activate());
    auto *exit = driver.find<QAction>("actionExit");
    // Takes the window's own handling off the signal, whatever slot it is. It must succeed, or the
    // key would end the test process. The spy is connected afterwards to the action itself.
    QVERIFY(QObject::disconnect(exit, &QAction::triggered, &driver.window, nullptr));
    QSignalSpy triggered(exit, &QAction::triggered);
    // The table takes many keys for itself, so this also shows that it lets the exit key through.
    driver.table()->setFocus();
    QVERIFY(press(key));
    QCOMPARE(triggered.count(), 1);
    // Only asks that the key is among the shortcuts, so the action may have others as well.
    QVERIFY(exit->shortcuts().contains(key));
}

// Ctrl+N is tried from a text field too, while Insert is tried only on the table.
void TestWindowKeys::newRecordKeys_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("from");
    QTest::newRow("Ctrl+N on the table") << QKeySequence(QKeySequence::New) << "trainTable";
    QTest::newRow("Ctrl+N in the find field") << QKeySequence(QKeySequence::New) << "findField";
    QTest::newRow("Insert on the table") << QKeySequence(Qt::Key_Insert) << "trainTable";
}

void TestWindowKeys::newRecordKeys()
{
    QFETCH(QKeySequence, key);
    QFETCH(QString, from);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.activate());
    driver.find<QWidget>(qPrintable(from))->setFocus();
    QVERIFY(press(key));
    // The file is read first: the record has to be stored at once, not merely shown as a new row
    // in the table.
    QCOMPARE(storedTrains(three).size(), 4);
    QCOMPARE(driver.model()->rowCount(), 4);
    // The new row's first cell takes the typing.
    QCOMPARE(QApplication::focusWidget(), driver.table());
    // Rows count from 0, so the fourth record is row 3. Column 0 is the first cell shown, not the
    // train_id.
    QCOMPARE(driver.table()->currentIndex(), driver.model()->index(3, 0));
}

void TestWindowKeys::deleteKeyAsksOnTable()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.activate());
    // One clicked cell is enough to choose its whole record for deletion.
    driver.clickCell(1, 2);
    ModalScript script;
    BoxSeen question;
    script.then(noteBox(&question, QMessageBox::Yes));
    QVERIFY(press(Qt::Key_Delete));
    // The box's title is noted while the script runs, so question may be read only after this.
    QVERIFY(script.waitFinished());
    QCOMPARE(question.title, QString("Delete?"));
    const QVector<QVariantList> stored = storedTrains(three);
    QCOMPARE(stored.size(), 2);
    // The middle record, row 1, is gone; the first and last of the three, 7 and 12, remain.
    QCOMPARE(stored.at(0).at(0).toInt(), 7);
    QCOMPARE(stored.at(1).at(0).toInt(), 12);
}

void TestWindowKeys::redoKeys_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL + Qt::Key_Y);
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z);
}

void TestWindowKeys::redoKeys()
{
    QFETCH(QKeySequence, key);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.activate());
    // Column 4 of the table is Notes. Stored rows begin with the train_id, which the table does
    // not show, so the same field is at index 5 below.
    QVERIFY(driver.editCell(0, 4, "blue"));
    const QVector<QVariantList> edited = storedTrains(three);
    driver.table()->setFocus();
    QVERIFY(press(QKeySequence::Undo));
    QCOMPARE(storedTrains(three).at(0).at(5).toByteArray(), QByteArray("red"));
    QVERIFY(press(key));
    // The whole table is compared, so a Redo that restored the note but disturbed another field
    // would fail.
    QCOMPARE(storedTrains(three), edited);
    // A menu shows the first shortcut of an action, so the order of the two keys matters.
    QCOMPARE(driver.find<QAction>("actionRedo")->shortcuts().first(),
             QKeySequence(Qt::CTRL + Qt::Key_Y));
}

void TestWindowKeys::redoKeysInTextField_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("inEditor");
    // Two places and two keys give four rows.
    for (const bool inEditor : {false, true}) {
        const char *where = inEditor ? "cell editor" : "find field";
        QTest::addRow("Ctrl+Y in the %s", where) << QKeySequence(Qt::CTRL + Qt::Key_Y) << inEditor;
        QTest::addRow("Ctrl+Shift+Z in the %s", where)
            << QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z) << inEditor;
    }
}

void TestWindowKeys::redoKeysInTextField()
{
    QFETCH(QKeySequence, key);
    QFETCH(bool, inEditor);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.activate());
    // A step the window could redo, which the keys in the field must leave alone.
    QVERIFY(driver.editCell(1, 0, "SP"));
    // The Undo must reach the window's history and not a text field's, so the focus goes to the
    // table first.
    driver.table()->setFocus();
    QVERIFY(press(QKeySequence::Undo));
    const QVector<QVariantList> undone = storedTrains(three);
    QVERIFY(driver.find<QAction>("actionRedo")->isEnabled());

    // The cast gives null if the cell's editor is not a line edit, and the check that follows
    // stops the test before it is used.
    QLineEdit *text = inEditor ? qobject_cast<QLineEdit *>(driver.openEditor(0, 0))
                               : driver.find<QLineEdit>("findField");
    QVERIFY(text);
    text->setFocus();
    text->clear();
    QTest::keyClicks(text, "xyz");
    QVERIFY(press(QKeySequence::Undo));
    // One Undo takes back all three letters, as typing without a break is a single step for a line
    // edit. It does not bring back the text cleared before.
    QCOMPARE(text->text(), QString());
    QVERIFY(press(key));
    QCOMPARE(text->text(), QString("xyz"));
    // Had the key reached the window, the second record's mark would be "SP" again.
    QCOMPARE(storedTrains(three), undone);
    // The window's own step is still waiting, neither used up nor dropped by the work in the
    // field.
    QVERIFY(driver.find<QAction>("actionRedo")->isEnabled());
}

void TestWindowKeys::textFieldTakesKeysBeyondPlatform()
{
    // Under the offscreen platform's key scheme a line edit takes both Redo keys itself; a
    // key that no scheme gives Redo stands for one that the platform's does not.
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *redo = new QAction(&window);
    const QKeySequence key(Qt::CTRL + Qt::Key_R);
    redo->setShortcut(key);
    // A shortcut works only for an action attached to a widget; being a child of the window is not
    // enough.
    window.addAction(redo);
    // No pointer is kept: the object belongs to the window and goes with it.
    new TextRedoKeys({key}, &window);
    QSignalSpy triggered(redo, &QAction::triggered);
    window.show();
    // Waits for the window to be active and not merely visible, because focus and shortcuts depend
    // on it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClicks(field, "abc");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field->text(), QString());
    QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(field->text(), QString("abc"));
    // The action has the same key as its shortcut, so zero means that the field got the key before
    // the shortcut system did.
    QCOMPARE(triggered.count(), 0);
    // Elsewhere the key is the window's.
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
}

void TestWindowKeys::copyGivesTabSeparatedRows()
{
    const QString path = folder->filePath("quotes.db");
    // The values hold a tab, double quotes and a line break, the characters that would break up
    // tab-separated text if they were copied bare.
    makeCatalogue(path,
                  {{1, "A\tB", 10, "Boxcar", 5, "say \"hi\""},
                   {2, "C", 20, "Hopper", 6, "line\nbreak"},
                   {3, "D", 30, "Tank", 7, "plain"}});
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QVERIFY(driver.activate());
    // Two blocks: Reporting Mark to Cost of row 0, and Notes of rows 0 and 2; row 1 is not
    // selected and gives no line.
    QItemSelectionModel *selection = driver.table()->selectionModel();
    QAbstractItemModel *model = driver.model();
    // Replaces whatever was selected when the file was opened; the two calls after it add to this
    // block.
    selection->select(QItemSelection(model->index(0, 0), model->index(0, 2)),
                      QItemSelectionModel::ClearAndSelect);
    selection->select(model->index(0, 4), QItemSelectionModel::Select);
    selection->select(model->index(2, 4), QItemSelectionModel::Select);
    // A known text, so a Copy that did nothing cannot pass on what the clipboard held before.
    QApplication::clipboard()->setText("before");
    driver.table()->setFocus();
    QVERIFY(press(QKeySequence::Copy));
    // Row 0 gives Mark, Number and Cost, an empty field for the unselected Type, then Notes with
    // its quotes doubled. Row 2 has only Notes, so four tabs come before "plain" to keep it in the
    // fifth column.
    QCOMPARE(QApplication::clipboard()->text(),
             QString("\"A\tB\"\t10\t5\t\t\"say \"\"hi\"\"\"\n"
                     "\t\t\t\tplain\n"));

    // The whole table, as Ctrl+A selects it.
    QVERIFY(press(QKeySequence::SelectAll));
    QVERIFY(press(QKeySequence::Copy));
    // The fields are in the table's order, with Cost before Type, although the records above list
    // Type first. The line break stays inside its quotes and so does not start a new row.
    QCOMPARE(QApplication::clipboard()->text(),
             QString("\"A\tB\"\t10\t5\tBoxcar\t\"say \"\"hi\"\"\"\n"
                     "C\t20\t6\tHopper\t\"line\nbreak\"\n"
                     "D\t30\t7\tTank\tplain\n"));
}

void TestWindowKeys::tableKeysActOnTextElsewhere_data()
{
    QTest::addColumn<bool>("inEditor");
    QTest::newRow("find field") << false;
    QTest::newRow("cell editor") << true;
}

void TestWindowKeys::tableKeysActOnTextElsewhere()
{
    QFETCH(bool, inEditor);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.activate());
    QLineEdit *text = nullptr;
    if (inEditor) {
        // Opening the editor also gives it the focus, which the check below relies on; the find
        // field has to be given it.
        text = qobject_cast<QLineEdit *>(driver.openEditor(0, 0));
    } else {
        text = driver.find<QLineEdit>("findField");
        text->setFocus();
    }
    QVERIFY(text);
    QCOMPARE(QApplication::focusWidget(), text);
    text->clear();
    QTest::keyClicks(text, "xyz");
    // Gives the table a selected record, so a Delete or Copy that wrongly went to the table would
    // have something to act on.
    driver.table()->selectionModel()->select(driver.model()->index(1, 0),
                                             QItemSelectionModel::ClearAndSelect);

    // Has no steps and answers nothing: it only notes a box, should one open.
    ModalScript quiet;
    // Delete takes the character after the cursor, not the selected record.
    text->setCursorPosition(0);
    QVERIFY(press(Qt::Key_Delete));
    QCOMPARE(text->text(), QString("yz"));
    // Copy takes the text's selection, not the table's cells.
    text->selectAll();
    QVERIFY(press(QKeySequence::Copy));
    // The text lost its first letter to Delete, so the whole selection is "yz".
    QCOMPARE(QApplication::clipboard()->text(), QString("yz"));
    // Undo takes back the text's last change.
    text->setCursorPosition(2);
    // Setting the cursor also dropped the selection made for Copy; otherwise Backspace would take
    // both letters and not just the "z".
    QTest::keyClick(text, Qt::Key_Backspace);
    QCOMPARE(text->text(), QString("y"));
    QVERIFY(press(QKeySequence::Undo));
    QCOMPARE(text->text(), QString("yz"));
    // Lets a box that was only queued open now, so that the empty list below means something.
    QCoreApplication::processEvents();
    QVERIFY(quiet.seen().isEmpty());
    QCOMPARE(storedTrains(three).size(), 3);
}

void TestWindowKeys::tableKeysOnlyOnTable()
{
    // On the buttons, Delete and Copy mean nothing: only the table's own keys act on records.
    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.activate());
    // Leaves a selected cell behind, so only the position of the focus keeps Delete and Copy from
    // acting.
    driver.clickCell(1, 0);
    QApplication::clipboard()->setText("before");
    ModalScript quiet;
    for (const char *button : {"pushButton", "deleteButton"}) {
        driver.find<QWidget>(button)->setFocus();
        QVERIFY(press(Qt::Key_Delete));
        QVERIFY(press(QKeySequence::Copy));
    }
    QCoreApplication::processEvents();
    QVERIFY(quiet.seen().isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), QString("before"));
    QCOMPARE(storedTrains(three).size(), 3);
}

void TestWindowKeys::tabLeavesTable()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.activate());
    QTableView *table = driver.table();
    table->setFocus();
    table->setCurrentIndex(driver.model()->index(0, 0));
    // The arrows move within the table.
    QVERIFY(press(Qt::Key_Right));
    // From row 0, column 0, Right leads to column 1 and Down to row 1, which gives the index (1,
    // 1) checked next.
    QVERIFY(press(Qt::Key_Down));
    QCOMPARE(table->currentIndex(), driver.model()->index(1, 1));
    QCOMPARE(QApplication::focusWidget(), table);
    // Tab goes on along the window's order: the two buttons, then round to the find field.
    const char *order[] = {"pushButton", "deleteButton", "findField", "trainTable"};
    // Four presses make one full round, ending back at the table.
    for (const char *next : order) {
        QVERIFY(press(Qt::Key_Tab));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(next));
    }
    // Tab only moved the focus: the current cell is still where the arrows left it.
    QCOMPARE(table->currentIndex(), driver.model()->index(1, 1));
    // Backwards from the table comes the find field, the widget before it in the round.
    QVERIFY(press(Qt::SHIFT + Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("findField"));
}

void TestWindowKeys::closeLeavesNothingOpen_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("menu") << false;
    QTest::newRow("Ctrl+W") << true;
}

void TestWindowKeys::closeLeavesNothingOpen()
{
    QFETCH(bool, byKey);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    // Read before closing, to show at the end that neither the close nor the buttons pressed after
    // it changed a record.
    const QVector<QVariantList> before = storedTrains(three);
    if (byKey) {
        QVERIFY(driver.activate());
        driver.table()->setFocus();
        QVERIFY(press(QKeySequence(Qt::CTRL + Qt::Key_W)));
    } else {
        driver.trigger("actionClose");
    }
    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
    QCOMPARE(driver.cost(), QString("0"));
    QCOMPARE(driver.window.windowTitle(), QString("Consistra"));
    // The file is let go: another connection may change it freely, and the window's commands
    // have nothing to act on.
    SqliteFile file(three);
    // Expects 0, SQLite's code for success. The COMMIT gives the exclusive lock back at once, so
    // the read at the end is not held off.
    QCOMPARE(file.tryExec("BEGIN EXCLUSIVE; COMMIT"), 0);
    ModalScript quiet;
    // Both buttons are tried with no model behind them: they must neither open a box nor bring the
    // file back.
    driver.click("pushButton");
    driver.click("deleteButton");
    QCoreApplication::processEvents();
    QVERIFY(quiet.seen().isEmpty());
    QCOMPARE(storedTrains(three), before);
}

void TestWindowKeys::titleNamesFile()
{
    WindowDriver driver;
    QCOMPARE(driver.window.windowTitle(), QString("Consistra"));
    QVERIFY(driver.open(three));
    // Only the file's name is shown, not its folder.
    QCOMPARE(driver.window.windowTitle(), QString("three.db - Consistra"));
    const QString created = folder->filePath("trains.db");
    QVERIFY(driver.create(created));
    QCOMPARE(driver.window.windowTitle(), QString("trains.db - Consistra"));
    // A refused open leaves no catalogue open, and the title says so.
    const QString plain = folder->filePath("plain.db");
    // A readable database, but without a Trains table, so it is refused for its contents and not
    // as a damaged file.
    QVERIFY(SqliteFile(plain).exec("CREATE TABLE Other (x)"));
    // One refusal gives one message, not a chain of them.
    QCOMPARE(driver.errorsOpening(plain).size(), 1);
    QCOMPARE(driver.window.windowTitle(), QString("Consistra"));
}

void TestWindowKeys::focusAfterOpen_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("open") << false;
    QTest::newRow("new database") << true;
}

void TestWindowKeys::focusAfterOpen()
{
    QFETCH(bool, create);

    WindowDriver driver;
    // Moves the focus away from the table first, so that finding it there later is the work of
    // opening the file.
    driver.find<QWidget>("findField")->setFocus();
    const QString created = folder->filePath("new.db");
    QVERIFY(create ? driver.create(created) : driver.open(three));
    // Comes before the focus is read, because focusWidget() gives null while no window of the
    // application is active.
    QVERIFY(driver.activate());
    QCOMPARE(QApplication::focusWidget(), driver.table());
    // A new database has no rows and so no cell to be current; an opened one starts at its first
    // cell.
    if (create)
        QCOMPARE(driver.model()->rowCount(), 0);
    else
        QCOMPARE(driver.table()->currentIndex(), driver.model()->index(0, 0));
}

void TestWindowKeys::focusBackAfterBox()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.activate());
    // A cell other than the first, so a selection reset to the top left corner would be noticed.
    driver.clickCell(2, 3);
    ModalScript script;
    script.press(QMessageBox::No);
    QVERIFY(press(Qt::Key_Delete));
    QVERIFY(script.waitFinished());
    // The box had taken the activation, so the window is made active again before its focus is
    // checked.
    QVERIFY(driver.activate());
    QCOMPARE(QApplication::focusWidget(), driver.table());
    QCOMPARE(driver.table()->currentIndex(), driver.model()->index(2, 3));
}

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
