/*
 * Presses the delete button of the real window with different selections and answers, then
 * compares the file, the table, and the count and cost shown. A ModalScript is prepared before the
 * click, because the question runs inside the click and has to be answered from there; what must
 * be known at the moment of asking is recorded in the script's step. After the click the tests
 * check that the script finished, and then the result. The three-record catalogue is written anew
 * for each run, and tests that need another size make their own file.
 */
#include "cataloguefolder.h"
#include "largecatalogue.h"
#include "modalscript.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "watchedmodel.h"
#include "windowchecks.h"
#include "windowdriver.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QtTest>

#include <memory>

namespace {

// The wording for a single record; for more the number is part of the text.
const QString deleteQuestion = "Are you sure you want to delete this record?";

} // namespace

// Delete Selected in the real window: the question answered, every selected row or none,
// the row shown first, and the current cell after.
class TestDeleteRecords : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well, so a deletion in one run cannot be seen by the next.
    void init();

    void deleteAnswerNotYes_data();
    void deleteAnswerNotYes();
    void deleteTakesEverySelectedRow();
    void deleteShowsRowFirst_data();
    void deleteShowsRowFirst();
    void deleteOnlyRecord();
    void deleteFirstOfTwoKeepsCurrentCell();
    void deleteWithNothingToDelete_data();
    void deleteWithNothingToDelete();

private:
    CatalogueFolder folder;
    QString three;
};

void TestDeleteRecords::init()
{
    QVERIFY(folder.begin());
    three = folder.catalogue("three.db", threeTrains());
}

// The three ways out of the question that must delete nothing. A message box with Yes and No takes
// Escape or closing as No, its one button of the rejecting kind.
void TestDeleteRecords::deleteAnswerNotYes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("No") << "No";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("closed") << "closed";
}

void TestDeleteRecords::deleteAnswerNotYes()
{
    QFETCH(QString, answer);

    const QVector<QVariantList> before = storedTrains(three);
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    driver.clickCell(1, 2);
    BoxSeen question;
    ModalScript script;
    // The step notes title, text, icon and buttons before answering, since Escape and close()
    // bypass noteBox(), and the box cannot be relied on once the click has returned.
    script.then([&](QWidget *window) {
        if (auto *box = qobject_cast<QMessageBox *>(window))
            question = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        if (answer == "No")
            noteBox(&question, QMessageBox::No)(window);
        else if (answer == "Escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else
            window->close();
    });
    driver.click("deleteButton");
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);

    QCOMPARE(question.title, QString("Delete?"));
    QCOMPARE(question.text, deleteQuestion);
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(storedTrains(three), before);
    QCOMPARE(driver.model()->rowCount(), 3);
    QCOMPARE(driver.row(1).first(), QString("UP"));
    QCOMPARE(driver.count(), QString("3"));
    // All three costs together: 65535 for the UP record and 50 for the other two.
    QCOMPARE(driver.cost(), QString("$65585"));
}

void TestDeleteRecords::deleteTakesEverySelectedRow()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    // Cells of two rows, the bottom one first, and not the row between them.
    driver.clickCell(2, 1);
    // Ctrl adds to the selection where a plain click would replace it. One cell is enough to count
    // its row, and the columns differ on purpose.
    driver.clickCell(0, 3, Qt::ControlModifier);

    BoxSeen question;
    ModalScript script;
    script.then(noteBox(&question, QMessageBox::Yes));
    driver.click("deleteButton");
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(question.text, QString("Are you sure you want to delete these 2 records?"));

    const QVector<QVariantList> stored = storedTrains(three);
    QCOMPARE(stored.size(), 1);
    // The record between the two clicked rows must be the survivor; a deletion of the range from
    // first to last would have taken it too. Its cost is the 65535 expected below.
    QCOMPARE(stored.at(0).at(1).toByteArray(), QByteArray("UP"));
    QCOMPARE(driver.model()->rowCount(), 1);
    QCOMPARE(driver.row(0).first(), QString("UP"));
    QCOMPARE(driver.count(), QString("1"));
    QCOMPARE(driver.cost(), QString("$65535"));
}

// Row and column name the cell that must be current when the question appears, and the last value
// is how many records go. For the whole column, the test accepts any selected cell that is in
// view.
void TestDeleteRecords::deleteShowsRowFirst_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("records");

    // Ctrl moves the current cell to the end and the view after it; the selection stays.
    QTest::newRow("Ctrl+End") << "Ctrl+End" << 0 << 0 << 1;
    QTest::newRow("a whole column, seen from the bottom") << "column" << 0 << 2 << 1000;
    QTest::newRow("a cell, then scrolled away") << "cell" << 3 << 1 << 1;
}

void TestDeleteRecords::deleteShowsRowFirst()
{
    QFETCH(QString, selection);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, records);

    const QString large = folder->filePath("large.db");
    makeLargeCatalogue(large, 1000);
    WindowDriver driver;
    QVERIFY(driver.open(large));
    QTableView *table = driver.table();
    if (selection == "Ctrl+End") {
        driver.clickCell(row, column);
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        // Confirms that the current cell really left the selection: row 999 and column 4 are the
        // last of 1000 records.
        QCOMPARE(table->currentIndex(), driver.model()->index(999, 4));
    } else if (selection == "column") {
        table->scrollToBottom();
        // A header click sorts; the view selects the column all the same.
        table->selectColumn(column);
        QCOMPARE(table->selectionModel()->selectedIndexes().size(), 1000);
    } else {
        driver.clickCell(row, column);
        table->scrollToBottom();
    }
    const QModelIndex target = driver.model()->index(row, column);
    QCOMPARE(table->selectionModel()->selection().indexes().first(), target);
    // The target must be out of sight before the click, or finding it in view later would show
    // nothing.
    QVERIFY(!inView(table, target));

    // Filled in while the question is open. After the deletion the row is gone and the current
    // cell has moved, so asking then would be too late.
    QModelIndex currentAsked;
    bool shownAsked = false;
    bool selectedAsked = false;
    BoxSeen question;
    ModalScript script;
    script.then([&](QWidget *window) {
        currentAsked = table->currentIndex();
        shownAsked = inView(table, currentAsked);
        selectedAsked = table->selectionModel()->isSelected(currentAsked);
        noteBox(&question, QMessageBox::Yes)(window);
    });
    driver.click("deleteButton");
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(question.text,
             records == 1
                 ? deleteQuestion
                 : QString("Are you sure you want to delete these %1 records?").arg(records));
    // One of the records asked about is the current one, in view: the first selected cell
    // unless the current cell was selected already.
    if (records == 1)
        QCOMPARE(currentAsked, target);
    // Whoever answers must be looking at a record that is about to go, not merely at some current
    // cell.
    QVERIFY(selectedAsked);
    QVERIFY(shownAsked);

    // The record that was shown is among those that went.
    SqliteFile file(large);
    QCOMPARE(file.value("SELECT COUNT(*) FROM Trains").toLongLong(), 1000 - records);
    // The ids count from 1 in row order, so the cell in row 3 belongs to train_id 4.
    QCOMPARE(file.value(QString("SELECT COUNT(*) FROM Trains WHERE train_id = %1").arg(row + 1))
                 .toLongLong(),
             0);
    QCOMPARE(driver.count(), QString::number(1000 - records));
}

// Emptying the catalogue keeps the database open: the cost reads "$0", as for any open catalogue
// without costs.
void TestDeleteRecords::deleteOnlyRecord()
{
    const QString one = folder->filePath("one.db");
    makeCatalogue(one, {{9, "GN", 90, "Reefer", 70, "only"}});
    WindowDriver driver;
    QVERIFY(driver.open(one));
    QCOMPARE(driver.cost(), QString("$70"));
    WatchedModel watch(driver.model());
    driver.clickCell(0, 0);
    ModalScript script;
    script.press(QMessageBox::Yes);
    driver.click("deleteButton");
    QVERIFY(script.finished());

    QVERIFY(storedTrains(one).isEmpty());
    QCOMPARE(driver.model()->rowCount(), 0);
    QCOMPARE(driver.count(), QString("0"));
    QCOMPARE(driver.cost(), QString("$0"));
}

void TestDeleteRecords::deleteFirstOfTwoKeepsCurrentCell()
{
    // The views hear of the removal while the row is still there, so the selection model
    // moves the current cell onto the record that takes its place.
    const QString two = folder->filePath("two.db");
    // The costs differ, 70 and 5, so the "$5" at the end tells which of the two records is left.
    makeCatalogue(two, {{1, "GN", 10, "Reefer", 70, "first"}, {2, "UP", 20, "Tank", 5, "second"}});
    WindowDriver driver;
    QVERIFY(driver.open(two));
    WatchedModel watch(driver.model());
    driver.clickCell(0, 0);
    ModalScript script;
    script.press(QMessageBox::Yes);
    driver.click("deleteButton");
    QVERIFY(script.finished());

    QCOMPARE(driver.model()->rowCount(), 1);
    const QModelIndex current = driver.table()->currentIndex();
    // An invalid index would mean that the removal left the table without a current cell. Row 0 is
    // now the second record.
    QVERIFY(current.isValid());
    QCOMPARE(current.row(), 0);
    QCOMPARE(driver.count(), QString("1"));
    QCOMPARE(driver.cost(), QString("$5"));
}

// Two reasons for the button to do nothing. Neither may bring up a question or an error.
void TestDeleteRecords::deleteWithNothingToDelete_data()
{
    QTest::addColumn<bool>("withDatabase");
    QTest::newRow("nothing selected") << true;
    QTest::newRow("no database") << false;
}

void TestDeleteRecords::deleteWithNothingToDelete()
{
    QFETCH(bool, withDatabase);

    const QVector<QVariantList> before = storedTrains(three);
    WindowDriver driver;
    if (withDatabase) {
        QVERIFY(driver.open(three));
        // A cell chosen and then let go of.
        driver.clickCell(1, 1);
        // A second click with Ctrl on a selected cell takes it out of the selection but leaves it
        // current, so this also shows that the current cell alone is not enough to delete.
        driver.clickCell(1, 1, Qt::ControlModifier);
        QVERIFY(driver.table()->selectionModel()->selection().isEmpty());
    }
    QVERIFY(nothingShownBy([&] { driver.click("deleteButton"); }));
    QCOMPARE(storedTrains(three), before);
    QCOMPARE(driver.count(), QString(withDatabase ? "3" : "0"));
    // Without a database the row count is not asked for; the file three.db is still compared
    // above, though the window never opened it.
    if (withDatabase)
        QCOMPARE(driver.model()->rowCount(), 3);
}

QTEST_MAIN(TestDeleteRecords)
#include "tst_deleterecords.moc"
