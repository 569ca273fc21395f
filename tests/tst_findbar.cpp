// The window's find field, its count and the sortable header, worked as a user works them,
// and the record commands and the follow in a sorted and found table: each acts on the
// record shown, whatever its place in the file.

#include "cataloguefolder.h"
#include "findbar.h"
#include "sixtrains.h"
#include "sqlitefile.h"
#include "trainrecord.h"
#include "traintablemodel.h"
#include "windowdriver.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The Road Numbers shown, top to bottom: each of the six records has its own.
QStringList roads(const WindowDriver &driver)
{
    // Column 1 is the Road Number, and reading it through the driver's model gives the rows as
    // sorted and found, not as stored.
    QStringList shown;
    for (int row = 0; row < driver.model()->rowCount(); ++row)
        shown << driver.model()->index(row, 1).data().toString();
    return shown;
}

} // namespace

class TestFindBar : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void findShowsMatchingRows();
    void findKeys();
    void editingKeysActOnFindText();
    void headerCycles();
    void thirdClickSortsOnce();
    void keptForNextFile();
    void editWritesShownRecordInPlace();
    void deleteDeletesSelectedRecord();
    void newRecordShownAndCurrent();
    void newRecordKeptByFindUnderWay();
    void followTakesPlace();

private:
    void typeFind(WindowDriver &driver, const QString &text);

    CatalogueFolder dir;
    QString path;
};

void TestFindBar::init()
{
    QVERIFY(dir.begin());
    path = dir.catalogue("six.db", sixTrains());
}

// Clears first, so the find starts from all rows, and then types key by key as a user would. It
// returns without waiting for the result.
void TestFindBar::typeFind(WindowDriver &driver, const QString &text)
{
    auto *field = driver.find<QLineEdit>("findField");
    field->clear();
    QTest::keyClicks(field, text);
}

void TestFindBar::findShowsMatchingRows()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    auto *count = driver.find<QLabel>("findCount");
    QCOMPARE(count->text(), QString());
    typeFind(driver, "up");
    // Typed in lower case, so this also checks that the find ignores case.
    QTRY_COMPARE(roads(driver), (QStringList {"40217", "9", "7"}));
    // The cost is the sum over the three found rows; the remaining $320 of the total $66175
    // belongs to the rows now hidden.
    QCOMPARE(count->text(), QString("3 of 6 records, $65855"));
    // The totals stay the whole file's.
    QCOMPARE(driver.count(), QString("6"));
    QCOMPARE(driver.cost(), QString("$66175"));
    typeFind(driver, "zzz");
    QTRY_COMPARE(count->text(), QString("0 of 6 records, $0"));
    QCOMPARE(driver.model()->rowCount(), 0);
    // Clearing the field needs no waiting: the rows and the empty count are there at once.
    driver.find<QLineEdit>("findField")->clear();
    QCOMPARE(driver.model()->rowCount(), 6);
    QCOMPARE(count->text(), QString());
}

void TestFindBar::findKeys()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    // Keyboard focus and shortcuts depend on the window being active.
    QVERIFY(driver.activate());
    auto *field = driver.find<QLineEdit>("findField");
    // Focus starts in the table, so finding it in the field afterwards proves that the shortcut
    // moved it.
    driver.table()->setFocus();
    QTest::keySequence(&driver.window, QKeySequence(QKeySequence::Find));
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(QApplication::focusWidget(), "box");
    QTRY_COMPARE(driver.model()->rowCount(), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(field->text(), QString());
    QCOMPARE(driver.model()->rowCount(), 6);
}

void TestFindBar::editingKeysActOnFindText()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QVERIFY(driver.activate());
    // Selects a record first, so a Delete key that went astray to the table would have something
    // to delete.
    driver.clickCell(0, 0);
    auto *field = driver.find<QLineEdit>("findField");
    field->setFocus();
    QTest::keyClicks(field, "boxx");
    // Puts the cursor before the last x, so Delete removes that x and leaves "box"; Undo then has
    // to restore the text in the field.
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Delete);
    QCOMPARE(field->text(), QString("box"));
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(QKeySequence::Undo));
    QCOMPARE(field->text(), QString("boxx"));
    // No record went, and no question came up.
    QCOMPARE(driver.count(), QString("6"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestFindBar::headerCycles()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QHeaderView *header = driver.table()->horizontalHeader();
    driver.clickHeader(1);
    QCOMPARE(roads(driver), (QStringList {"5", "7", "9", "100", "402", "40217"}));
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    driver.clickHeader(1);
    QCOMPARE(roads(driver), (QStringList {"40217", "402", "100", "9", "7", "5"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    driver.clickHeader(1);
    QCOMPARE(roads(driver), (QStringList {"40217", "9", "100", "5", "402", "7"}));
    QVERIFY(!header->isSortIndicatorShown());
    // The clicks sorted and selected nothing.
    QVERIFY(!driver.table()->selectionModel()->hasSelection());
    driver.clickHeader(2);
    QCOMPARE(roads(driver), (QStringList {"402", "9", "5", "40217", "100", "7"}));
    QCOMPARE(header->sortIndicatorSection(), 2);
}

// The third click goes back to the list's order in one step, without sorting up first.
void TestFindBar::thirdClickSortsOnce()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    driver.clickHeader(1);
    driver.clickHeader(1);
    QSignalSpy layouts(driver.model(), &QAbstractItemModel::layoutChanged);
    driver.clickHeader(1);
    QCOMPARE(roads(driver), (QStringList {"40217", "9", "100", "5", "402", "7"}));
    QCOMPARE(layouts.size(), 1);
    QCOMPARE(driver.table()->horizontalHeader()->sortIndicatorSection(), -1);
    // And round again.
    driver.clickHeader(1);
    QCOMPARE(roads(driver), (QStringList {"5", "7", "9", "100", "402", "40217"}));
}

void TestFindBar::keptForNextFile()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    driver.clickHeader(1);
    driver.clickHeader(1);
    typeFind(driver, "o");
    const QString next = dir->filePath("next.db");
    makeCatalogue(next, sixTrains());
    QVERIFY(driver.open(next));
    // The field and the header still say how the table is shown.
    QTRY_COMPARE(roads(driver), (QStringList {"40217", "402", "9", "7"}));
    QCOMPARE(driver.table()->horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(driver.find<QLabel>("findCount")->text(), QString("4 of 6 records, $65855"));
}

void TestFindBar::editWritesShownRecordInPlace()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    driver.clickHeader(0);
    typeFind(driver, "o");
    // Record 5 (BNSF), shown first, fifth in the file; its new mark sorts last.
    QTRY_COMPARE(roads(driver), (QStringList {"402", "9", "40217", "7"}));
    QVERIFY(driver.editCell(0, 0, "ZZZ"));
    QCOMPARE(roads(driver), (QStringList {"402", "9", "40217", "7"}));
    QCOMPARE(driver.row(0).first(), QString("ZZZ"));
    SqliteFile file(path);
    QCOMPARE(file.value("SELECT train_id FROM Trains WHERE Reporting_Mark = 'ZZZ'").toInt(), 5);
    QCOMPARE(file.value("SELECT COUNT(*) FROM Trains WHERE Reporting_Mark = 'ZZZ'").toInt(), 1);
    // Until the user sorts again.
    driver.clickHeader(0);
    driver.clickHeader(0);
    driver.clickHeader(0);
    QCOMPARE(roads(driver), (QStringList {"9", "40217", "7", "402"}));
}

void TestFindBar::deleteDeletesSelectedRecord()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    driver.clickHeader(1);
    driver.clickHeader(1);
    typeFind(driver, "e");
    // Found, by Road Number down; record 6 (road number 7) is fourth shown, sixth in the file.
    QTRY_COMPARE(roads(driver), (QStringList {"40217", "402", "100", "7", "5"}));
    QCOMPARE(driver.deleteRow(3), QStringList());
    SqliteFile file(path);
    QCOMPARE(file.value("SELECT COUNT(*) FROM Trains WHERE train_id = 6").toInt(), 0);
    QCOMPARE(file.value("SELECT COUNT(*) FROM Trains").toInt(), 5);
    QCOMPARE(roads(driver), (QStringList {"40217", "402", "100", "5"}));
}

void TestFindBar::newRecordShownAndCurrent()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    driver.clickHeader(0);
    driver.clickHeader(0);
    typeFind(driver, "up");
    QTRY_COMPARE(driver.model()->rowCount(), 3);
    QCOMPARE(driver.newRecord(), QStringList());
    QCOMPARE(driver.model()->rowCount(), 4);
    const QModelIndex current = driver.table()->currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(driver.row(current.row()).first(), QString("NEW"));
    QCOMPARE(driver.find<QLabel>("findCount")->text(), QString("4 of 7 records, $65855"));
}

void TestFindBar::newRecordKeptByFindUnderWay()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    auto *rows = qobject_cast<FindSortProxy *>(driver.model());
    QVERIFY(rows);
    // A row at a time: the find is still under way when the key has been typed.
    rows->setFindStepRows(1);
    driver.clickHeader(0);
    typeFind(driver, "up");
    bool findingWhenAdded = false;
    connect(driver.trainModel(), &QAbstractItemModel::rowsInserted, this,
            [&] { findingWhenAdded = rows->isFinding(); });
    QCOMPARE(driver.newRecord(), QStringList());
    QVERIFY(findingWhenAdded);
    QTRY_VERIFY(!rows->isFinding());
    // The find that was under way keeps it, shown and current.
    QCOMPARE(roads(driver).size(), 4);
    const QModelIndex current = driver.table()->currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(driver.row(current.row()).first(), QString("NEW"));
    QCOMPARE(driver.find<QLabel>("findCount")->text(), QString("4 of 7 records, $65855"));
    // A find typed afterwards hides it.
    QTest::keyClick(driver.find<QLineEdit>("findField"), Qt::Key_Backspace);
    QTest::keyClicks(driver.find<QLineEdit>("findField"), "p");
    QTRY_COMPARE(driver.find<QLabel>("findCount")->text(), QString("3 of 7 records, $65855"));
}

void TestFindBar::followTakesPlace()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    driver.clickHeader(0);
    typeFind(driver, "up");
    QTRY_COMPARE(roads(driver), (QStringList {"9", "40217", "7"}));
    driver.clickCell(2, 3);
    SqliteFile file(path);
    file.exec("INSERT INTO Trains VALUES (7, 'UP 1', 11, 'x', 1, ''), (8, 'CN', 12, 'x', 1, '')");
    file.exec("UPDATE Trains SET Reporting_Mark = 'UP 99' WHERE train_id = 2");
    file.exec("DELETE FROM Trains WHERE train_id = 1");
    QTRY_COMPARE(roads(driver), (QStringList {"11", "7", "9"}));
    // The current cell stayed on its record.
    QCOMPARE(driver.table()->currentIndex().row(), 1);
    QCOMPARE(driver.table()->currentIndex().column(), 3);
    QCOMPARE(driver.find<QLabel>("findCount")->text(), QString("3 of 7 records, $65556"));
}

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestFindBar)
#include "tst_findbar.moc"
