// Copy and Paste through the real window: one copied cell into the editors, a block pasted
// on the table in one write and one undo step, and a paste that one value refuses.

#include "cataloguefolder.h"
#include "longtexteditor.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traincolumns.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <QtTest>

namespace {

// The file's row of a train_id, as storedTrains gives it.
QVariantList storedRow(const QString &path, int id)
{
    // Callers index the returned list at once, so the id must be in the file: an id that is not
    // there gives an empty list, and at() on it is out of range.
    for (const QVariantList &row : storedTrains(path))
        if (row.at(0).toInt() == id)
            return row;
    return {};
}

} // namespace

// Most tests here follow one path: note what storedTrains reads, open the file in a WindowDriver,
// fill the clipboard, press the key, then compare the file, the model and the undo action with
// what was there before. The clipboard belongs to the whole application and outlives a test, so
// each test sets it, by text or by a copy, before it pastes.
class TestPaste : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void copiedCellIntoEditor_data();
    void copiedCellIntoEditor();
    void copiedCellIsValueAlone();
    void pasteIntoLongTextEditor();
    void pastedBlockIsOneUndoStep_data();
    void pastedBlockIsOneUndoStep();
    void pastePastLastRowAddsRecords();
    void pasteIntoOtherToolsTrains_data();
    void pasteIntoOtherToolsTrains();
    void pasteRefusedByOneValue_data();
    void pasteRefusedByOneValue();
    void pasteFailingMidwayWritesNothing();
    void pasteKeyInTextFieldsIsTheirs();

private:
    CatalogueFolder folder;
    QString path;
};

// Qt Test runs this before each test function and each data row, so edits made by one row never
// reach the next. A failed QVERIFY here keeps the test itself from running.
void TestPaste::init()
{
    QVERIFY(folder.begin());
    path = folder.catalogue("three.db", threeTrains());
}

void TestPaste::copiedCellIntoEditor_data()
{
    QTest::addColumn<int>("column");
    // Empty: the cell of row 0 copied with Ctrl+C on the table.
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QVariant>("stored");

    // The copied cell comes from row 0 and goes into row 2, which is train_id 12. Its cost there
    // is 0, so finding 50 afterwards shows that the paste was written.
    QTest::newRow("text copied in the table") << int(TypeColumn) << QString() << QVariant("Boxcar");
    QTest::newRow("number copied in the table") << int(CostColumn) << QString() << QVariant(50);
    QTest::newRow("text from a spreadsheet")
        << int(TypeColumn) << QString("DB G\u00fcterwagen\n") << QVariant("DB G\u00fcterwagen");
    // A spreadsheet ends even a single copied cell with a line break. Both characters of the CRLF
    // have to go, or "93\r\n" would not read as the number 93.
    QTest::newRow("number from a spreadsheet, CRLF")
        << int(CostColumn) << QString("93\r\n") << QVariant(93);
    // The invalid QVariant sends this row to the last branch of the test, which expects 300 x and
    // one line break: of the two breaks pasted, just the final one is dropped.
    QTest::newRow("long text, one break kept") << int(NotesColumn) << QString(300, 'x') + "\n\n"
                                               << QVariant();
}

void TestPaste::copiedCellIntoEditor()
{
    QFETCH(int, column);
    QFETCH(QString, clipboard);
    QFETCH(QVariant, stored);

    WindowDriver driver;
    QVERIFY(driver.open(path));
    // Qt delivers window shortcuts only in the active window, so this has to come before any key
    // that is pressed without naming a widget.
    QVERIFY(driver.activate());
    WatchedModel watch(driver.model());
    if (clipboard.isEmpty()) {
        driver.clickCell(0, column);
        QVERIFY(press(QKeySequence::Copy));
    } else {
        QApplication::clipboard()->setText(clipboard);
    }
    QWidget *editor = driver.openEditor(2, column);
    QVERIFY(editor);
    // Selecting everything first makes the paste replace the old value. Without it the clipboard's
    // text would be joined to what the editor already holds.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(driver.pressEnter(2, column));

    // Table columns and the values of a stored row are in different orders: the table shows Cost
    // before Type, while the file's rows have Type before Cost. The column is therefore turned
    // into its field, and the field into its place in the row.
    const QVariant written = storedRow(path, 12).at(selectIndex(fieldOfColumn(column)));
    if (stored.isValid()) {
        // Numbers are compared as integers and text as UTF-8 bytes, so a ü that was stored in
        // another encoding would fail here.
        if (stored.type() == QVariant::Int)
            QCOMPARE(written.toLongLong(), stored.toLongLong());
        else
            QCOMPARE(written.toByteArray(), stored.toString().toUtf8());
    } else {
        // Only the one line break that ends the paste goes.
        QCOMPARE(written.toByteArray(), (QString(300, 'x') + "\n").toUtf8());
    }
    QVERIFY(driver.row(2).at(column) != QString());
}

// The note holds both quotes and a line break, the characters for which spreadsheet text puts a
// cell in quotes and doubles the quotes inside. A single copied cell must reach the clipboard
// without any of that, so that it can be pasted into other programs as it reads.
void TestPaste::copiedCellIsValueAlone()
{
    const QString other = folder->filePath("quotes.db");
    makeCatalogue(other, {{1, "A\tB", 10, "Boxcar", 5, "say \"hi\"\nagain"}});
    WindowDriver driver;
    QVERIFY(driver.open(other));
    QVERIFY(driver.activate());
    driver.clickCell(0, NotesColumn);
    QVERIFY(press(QKeySequence::Copy));
    QCOMPARE(QApplication::clipboard()->text(), QString("say \"hi\"\nagain"));
    // Pasted on another cell of the table it stays one value, line break and all.
    driver.clickCell(0, TypeColumn);
    // Made before the key is pressed, so that a box opened by the paste would be noted. Events are
    // then processed once more to let a box that was only queued appear before seen() is checked.
    ModalScript quiet;
    QVERIFY(press(QKeySequence::Paste));
    QCoreApplication::processEvents();
    QVERIFY(quiet.seen().isEmpty());
    QCOMPARE(storedRow(other, 1).at(selectIndex(TrainField::Type)).toByteArray(),
             QByteArray("say \"hi\"\nagain"));
    // Taken as a block, the text would be two rows, and the second, below the only record, would
    // have added one. A single record shows that it was pasted as one value.
    QCOMPARE(storedTrains(other).size(), 1);
}

void TestPaste::pasteIntoLongTextEditor()
{
    const QString other = folder->filePath("long.db");
    const QString note(2000, 'n');
    makeCatalogue(other, {{1, "A", 10, "Boxcar", 5, note}});
    WindowDriver driver;
    QVERIFY(driver.open(other));
    QVERIFY(driver.activate());
    QWidget *editor = driver.openEditor(0, NotesColumn);
    // A note of 2000 characters has to get the long text editor. QVERIFY leaves the test if it did
    // not, so the cast on the next line cannot give null.
    QVERIFY(qobject_cast<LongTextEditor *>(editor));
    // The editor fills in its text after it opens. Ctrl+End before that is done would not reach
    // the end of the note, and the pasted word would land elsewhere.
    QTRY_VERIFY(!qobject_cast<LongTextEditor *>(editor)->isLoading());
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QApplication::clipboard()->setText("pasted\r\n");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(driver.pressEnter(0, NotesColumn));
    QCOMPARE(storedRow(other, 1).at(selectIndex(TrainField::Notes)).toByteArray(),
             (note + "pasted").toUtf8());
}

void TestPaste::pastedBlockIsOneUndoStep_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::newRow("list order") << false;
    QTest::newRow("sorted by cost, road number before reporting mark") << true;
}

// The block is laid on the table as it is shown, not as it is stored: its columns follow the
// header's visual order and its rows the sorted order. The sorted case has both differ from the
// file, so a paste that used logical columns or list rows would write the wrong cells.
void TestPaste::pastedBlockIsOneUndoStep()
{
    QFETCH(bool, sorted);

    const QVector<QVariantList> before = storedTrains(path);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QVERIFY(driver.activate());
    WatchedModel watch(driver.model());
    QHeaderView *header = driver.table()->horizontalHeader();
    if (sorted) {
        // Costs 50, 65535, 0: ascending, the rows show ids 12, 7, 9. Road Number is moved
        // to the left of Reporting Mark.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(CostColumn) + 5, 5));
        QCOMPARE(driver.row(0).at(ReportingMarkColumn), QString("BN"));
        // moveSection takes visual positions, hence the lookup. Afterwards logicalIndex(0) is Road
        // Number, which is why the clipboard has the number first in the sorted case.
        header->moveSection(header->visualIndex(RoadNumberColumn), 0);
    }
    // The first shown cell, and the one below it.
    const int firstColumn = header->logicalIndex(0);
    driver.clickCell(0, firstColumn);
    QApplication::clipboard()->setText("11\tX1\n22\tX2\n");
    if (!sorted)
        QApplication::clipboard()->setText("X1\t11\nX2\t22\n");
    ModalScript quiet;
    QVERIFY(press(QKeySequence::Paste));
    QCoreApplication::processEvents();
    QVERIFY(quiet.seen().isEmpty());

    QVector<QVariantList> expected = before;
    const int markIndex = selectIndex(TrainField::ReportingMark);
    const int roadIndex = selectIndex(TrainField::RoadNumber);
    // Rows 0 and 1 of the file are ids 7 and 9; shown sorted, ids 12 and 7.
    const int first = sorted ? 2 : 0;
    const int second = sorted ? 0 : 1;
    expected[first][markIndex] = QByteArray("X1");
    expected[first][roadIndex] = 11;
    expected[second][markIndex] = QByteArray("X2");
    expected[second][roadIndex] = 22;
    // The table agrees with the file; sorted, the rows are checked where they are shown.
    auto agrees = [&](const QString &topMark) {
        // A QCOMPARE that fails in here returns from the lambda alone. The failure is recorded,
        // but the test function goes on.
        if (!sorted)
            return driver.checkMatchesFile(path);
        // Neither pasted column is the one sorted by, so the rows stay in place and the costs
        // still add up to 50 + 65535 + 0 = 65585.
        QCOMPARE(driver.row(0).at(ReportingMarkColumn), topMark);
        QCOMPARE(driver.cost(), QString("$65585"));
    };
    QCOMPARE(storedTrains(path), expected);
    agrees("X1");

    auto *undo = driver.find<QAction>("actionUndo");
    // Two rows of two columns make 4 cells; the line break that ends the clipboard's text does not
    // count as a third row.
    QCOMPARE(undo->text(), QString("&Undo Paste of 4 Cells"));
    undo->trigger();
    QCOMPARE(storedTrains(path), before);
    // Nothing is left to undo after one step, so the four cells were a single step and opening the
    // file added none.
    QVERIFY(!undo->isEnabled());
    agrees("BN");
    driver.trigger("actionRedo");
    QCOMPARE(storedTrains(path), expected);
    agrees("X1");
}

// Pasting three rows from the last of three records changes that record and adds two. The undo has
// to take back both kinds of change together.
void TestPaste::pastePastLastRowAddsRecords()
{
    const QVector<QVariantList> before = storedTrains(path);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QVERIFY(driver.activate());
    WatchedModel watch(driver.model());
    driver.clickCell(2, CostColumn);
    QApplication::clipboard()->setText("5\tTank\n6\tReefer\n7\tHopper");
    ModalScript quiet;
    QVERIFY(press(QKeySequence::Paste));
    QCoreApplication::processEvents();
    QVERIFY(quiet.seen().isEmpty());

    const QVector<QVariantList> stored = storedTrains(path);
    QCOMPARE(stored.size(), 5);
    QCOMPARE(stored.at(2).at(selectIndex(TrainField::Cost)).toInt(), 5);
    QCOMPARE(stored.at(2).at(selectIndex(TrainField::Type)).toByteArray(), QByteArray("Tank"));
    for (int added = 3; added < 5; ++added) {
        // The block's costs are 5, 6 and 7, so the stored row at index 3 has 6 and the one at
        // index 4 has 7. The block does not reach Reporting Mark, and a new record gets "NEW"
        // there.
        QCOMPARE(stored.at(added).at(selectIndex(TrainField::Cost)).toInt(), added + 3);
        QCOMPARE(stored.at(added).at(selectIndex(TrainField::ReportingMark)).toByteArray(),
                 QByteArray("NEW"));
    }
    QCOMPARE(driver.model()->rowCount(), 5);
    driver.checkMatchesFile(path);
    QCOMPARE(driver.find<QAction>("actionUndo")->text(), QString("&Undo Paste of 6 Cells"));
    driver.trigger("actionUndo");
    QCOMPARE(storedTrains(path), before);
    QCOMPARE(driver.model()->rowCount(), 3);
    driver.checkMatchesFile(path);
}

// In the first table train_id is a plain column beside a hidden rowid, in the second there is no
// rowid at all, and the third has a column that the program's own tables lack. Finding, adding and
// removing rows must work in each.
void TestPaste::pasteIntoOtherToolsTrains_data()
{
    QTest::addColumn<QString>("create");
    const QString columns = "Reporting_Mark TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, "
                            "Notes TEXT";
    QTest::newRow("train_id not the rowid")
        << "CREATE TABLE Trains (train_id INTEGER, " + columns + ")";
    QTest::newRow("without rowid")
        << "CREATE TABLE Trains (train_id INTEGER PRIMARY KEY, " + columns + ") WITHOUT ROWID";
    QTest::newRow("another tool's column") << "CREATE TABLE Trains (train_id INTEGER PRIMARY KEY, "
            + columns + ", Livery TEXT DEFAULT 'green')";
}

void TestPaste::pasteIntoOtherToolsTrains()
{
    QFETCH(QString, create);

    const QString other = folder->filePath("other.db");
    {
        SqliteFile file(other);
        QVERIFY(file.exec(create));
        QVERIFY(file.exec("INSERT INTO Trains (train_id, Reporting_Mark, Road_Num, Type, Cost, "
                          "Notes) VALUES (5, 'A', 1, 'Boxcar', 10, 'x'), "
                          "(8, 'B', 2, 'Tank', 20, 'y')"));
    }
    const QVector<QVariantList> before = storedTrains(other);
    WindowDriver driver;
    QVERIFY(driver.open(other));
    QVERIFY(driver.activate());
    WatchedModel watch(driver.model());
    driver.clickCell(1, ReportingMarkColumn);
    QApplication::clipboard()->setText("C\t3\nD\t4\n");
    ModalScript quiet;
    QVERIFY(press(QKeySequence::Paste));
    QCoreApplication::processEvents();
    QVERIFY(quiet.seen().isEmpty());

    QVector<QVariantList> stored = storedTrains(other);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.at(0), before.at(0));
    QCOMPARE(stored.at(1).at(selectIndex(TrainField::ReportingMark)).toByteArray(),
             QByteArray("C"));
    // One above the largest id, 8. SQLite picks such a value by itself only where train_id is the
    // rowid, as in the third table; in the first it would leave NULL, and in the second it would
    // refuse the row.
    QCOMPARE(stored.at(2).at(0).toInt(), 9);
    QCOMPARE(stored.at(2).at(selectIndex(TrainField::ReportingMark)).toByteArray(),
             QByteArray("D"));
    QCOMPARE(stored.at(2).at(selectIndex(TrainField::RoadNumber)).toInt(), 4);
    driver.checkMatchesFile(other);
    const QVector<QVariantList> pasted = stored;

    driver.trigger("actionUndo");
    QCOMPARE(storedTrains(other), before);
    // The redo has to bring back the added row with the same id 9, since the whole file is
    // compared with what the first paste left.
    driver.trigger("actionRedo");
    QCOMPARE(storedTrains(other), pasted);
    driver.checkMatchesFile(other);
    driver.trigger("actionUndo");
    QCOMPARE(storedTrains(other), before);
    QCOMPARE(driver.model()->rowCount(), 2);
}

void TestPaste::pasteRefusedByOneValue_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("named");

    QTest::newRow("a word for a road number") << "X1\t11\nX2\tabc\n"
                                              << "Row 2, Road Number";
    // The block has four rows for a catalogue of three, so accepting it would both change records
    // and add one. 65536 is one more than the 65535 that one of the three trains already costs.
    QTest::newRow("a cost too large in a new row")
        << "X1\t11\t1\nX2\t22\t2\nX3\t33\t65536\nX4\t44\t4\n"
        << "Row 3, Cost";
    // The tab at the end makes a third cell that is empty. It is refused rather than stored as 0
    // or NULL.
    QTest::newRow("an empty cost") << "X1\t11\t\n"
                                   << "Row 1, Cost";
}

void TestPaste::pasteRefusedByOneValue()
{
    QFETCH(QString, block);
    QFETCH(QString, named);

    const QVector<QVariantList> before = storedTrains(path);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QVERIFY(driver.activate());
    WatchedModel watch(driver.model());
    driver.clickCell(0, ReportingMarkColumn);
    QApplication::clipboard()->setText(block);
    ModalScript script;
    BoxSeen box;
    // The answer must be lined up before the key is pressed, because a modal box holds up the code
    // that opened it until it is closed.
    script.then(noteBox(&box, QMessageBox::Ok));
    QVERIFY(press(QKeySequence::Paste));
    QVERIFY(script.waitFinished());
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(box.title, QString("Can't Paste"));
    QVERIFY2(box.text.startsWith(named), qPrintable(box.text));
    QVERIFY2(box.text.endsWith("Nothing was pasted."), qPrintable(box.text));
    QCOMPARE(storedTrains(path), before);
    QCOMPARE(driver.model()->rowCount(), 3);
    QVERIFY(!driver.find<QAction>("actionUndo")->isEnabled());
}

void TestPaste::pasteFailingMidwayWritesNothing()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QVERIFY(driver.activate());
    WatchedModel watch(driver.model());
    // The file takes the first row's cells and refuses the second's.
    QVERIFY(SqliteFile(path).exec("CREATE TRIGGER refuse BEFORE UPDATE ON Trains "
                                  "WHEN NEW.Reporting_Mark = 'X2' "
                                  "BEGIN SELECT RAISE(ABORT, 'no X2 here'); END"));
    // Read once the trigger is in place. RAISE(ABORT) undoes only the statement that set it off,
    // so the X1 already written to the first row goes away only if the paste rolls back as a
    // whole.
    const QVector<QVariantList> before = storedTrains(path);
    driver.clickCell(0, ReportingMarkColumn);
    QApplication::clipboard()->setText("X1\t11\nX2\t22\nX3\t33\nX4\t44\n");
    ModalScript script;
    BoxSeen box;
    script.then(noteBox(&box, QMessageBox::Ok));
    QVERIFY(press(QKeySequence::Paste));
    QVERIFY(script.waitFinished());
    // A different title from the "Can't Paste" of a refused value: X2 is a valid reporting mark,
    // and the refusal comes from the database during the write.
    QCOMPARE(box.title, QString("ERROR"));
    QVERIFY2(box.text.contains("no X2 here"), qPrintable(box.text));
    QCOMPARE(storedTrains(path), before);
    QCOMPARE(driver.model()->rowCount(), 3);
    // The table must not run ahead of the file: its first row still shows ATSF, not the X1 that
    // was written for a moment.
    QCOMPARE(driver.row(0).at(ReportingMarkColumn), QString("ATSF"));
    QCOMPARE(driver.cost(), QString("$65585"));
    QVERIFY(!driver.find<QAction>("actionUndo")->isEnabled());
}

void TestPaste::pasteKeyInTextFieldsIsTheirs()
{
    const QVector<QVariantList> before = storedTrains(path);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QVERIFY(driver.activate());
    auto *find = driver.find<QLineEdit>("findField");
    find->setFocus();
    QApplication::clipboard()->setText("UP\tX\n");
    QVERIFY(press(QKeySequence::Paste));
    QVERIFY(find->text().startsWith("UP"));
    // Edit > Paste with the find field in the focus pastes there too.
    driver.trigger("actionPaste_Cells");
    // One "UP" came from the key and the second from the menu. Had the action gone to the table
    // instead, the field would hold just one.
    QVERIFY2(find->text().count("UP") == 2, qPrintable(find->text()));
    // And Edit > Copy copies its text, not the table's cells.
    find->selectAll();
    driver.trigger("actionCopy_Cells");
    QCOMPARE(QApplication::clipboard()->text(), find->text());
    QCOMPARE(storedTrains(path), before);
    // Qt leaks the clear button's fade-in when the program ends before it does.
    for (const QToolButton *clear : find->findChildren<QToolButton *>())
        QTRY_COMPARE(clear->property("opacity").toReal(), 1.0);
}

// QTEST_MAIN makes a full QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestPaste)
#include "tst_paste.moc"
