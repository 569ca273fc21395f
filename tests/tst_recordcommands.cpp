/*
 * Drives the main window through WindowDriver the way a user would and checks that the table, the
 * count and cost labels and the SQLite file agree after records are added, edited or deleted.
 * Before each test a new three-row catalogue is written, the window opens it, a command runs, and
 * the result is read twice: from the model and labels, and from the file over a separate
 * connection. Commands that raise a modal box need their ModalScript set up first, because the
 * triggering call does not return while the box is open. Further tests cover column widths,
 * selection models and a second catalogue opened in the same window.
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

// Compared for equality with the error box's text, so the prefix and SQLite's own wording after
// the colon both matter.
const QString lockedMessage = "Can't execute prepared statement: database is locked";

} // namespace

class TestRecordCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void columnWidthsAfterEveryOpen_data();
    void columnWidthsAfterEveryOpen();
    void secondOpenActsOnNewFile();
    void reopeningKeepsOneSelectionModel();
    void newRecordAppends();
    void newRecordWithoutDatabase();
    void newRecordShownAndCurrent();
    void newRecordTakesTyping();
    void costEditUpdatesTotal();
    void lockedFileShowsError_data();
    void lockedFileShowsError();

private:
    CatalogueFolder folder;
    QString three;
};

// Qt Test calls this before each test function and again for each data row, so edits made by one
// row never reach the next. A failed QVERIFY here keeps the test body from running.
void TestRecordCommands::init()
{
    QVERIFY(folder.begin());
    three = folder.catalogue("three.db", threeTrains());
}

void TestRecordCommands::columnWidthsAfterEveryOpen_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("second open") << false;
    QTest::newRow("then new") << true;
}

void TestRecordCommands::columnWidthsAfterEveryOpen()
{
    QFETCH(bool, create);

    const QString second = folder->filePath("second.db");
    // Only the "second open" row needs a file on disk beforehand; in the "then new" row the window
    // creates second.db itself.
    if (!create)
        makeCatalogue(second, {{5, "SP", 200, "Caboose", 30, "s"}});
    WindowDriver driver;
    QVERIFY(driver.open(three));
    QHeaderView *header = driver.table()->horizontalHeader();
    // Covers columns 0 to 3 only. Column 4 is stretched, so its width follows the window's size
    // and is checked by lastFills instead.
    auto widths = [&] {
        QVector<int> all;
        for (int column = 0; column < 4; ++column)
            all << driver.table()->columnWidth(column);
        return all;
    };
    // The last column reaches the table's right edge, whatever the others' widths.
    auto lastFills = [&] {
        return header->sectionViewportPosition(4) + header->sectionSize(4)
            == driver.table()->viewport()->width();
    };
    const int usual = header->defaultSectionSize();
    QCOMPARE(widths(), QVector<int>({120, usual, usual, usual}));
    QVERIFY(header->stretchLastSection());
    // Retried while events are processed, since the stretched section gets its final size only
    // when the view is laid out.
    QTRY_VERIFY(lastFills());
    QVERIFY(header->sectionSize(4) >= 400);

    // The user drags the columns to other widths; no narrower than the style lets them. A
    // catalogue opened next shows them as the user left them.
    const int narrow = qMax(47, header->minimumSectionSize());
    header->resizeSection(0, narrow);
    header->resizeSection(2, 210);
    QCOMPARE(widths(), QVector<int>({narrow, usual, 210, usual}));

    QVERIFY(create ? driver.create(second) : driver.open(second));
    QCOMPARE(widths(), QVector<int>({narrow, usual, 210, usual}));
    QTRY_VERIFY(lastFills());
}

// Counts the selection models parented to the table after repeated opens, after a refused one and
// after a good one that follows it. A model left behind by any of these would raise the count
// above 1.
void TestRecordCommands::reopeningKeepsOneSelectionModel()
{
    // The view and its headers make a selection model for every model they are given and
    // delete none of them: one in use, shared by all three, is all that may be left.
    WindowDriver driver;
    auto selectionModels
        = [&] { return driver.table()->findChildren<QItemSelectionModel *>().size(); };
    for (int open = 0; open < 3; ++open)
        QVERIFY(driver.open(three));
    QCOMPARE(selectionModels(), 1);
    // A refused open leaves the table empty, with no more of them either.
    const QString notACatalogue = folder->filePath("plain.db");
    {
        SqliteFile plain(notACatalogue);
        QVERIFY(plain.exec("CREATE TABLE Other (x)"));
    }
    {
        ModalScript script;
        // Two modal steps in order: the file dialog gets the path, then the resulting message box
        // is closed with Ok.
        script.chooseFile(notACatalogue).press(QMessageBox::Ok);
        driver.trigger("actionOpen_Database");
        QVERIFY(script.finished());
    }
    QVERIFY(!driver.model() || driver.model()->rowCount() == 0);
    QCOMPARE(selectionModels(), 1);
    QVERIFY(driver.open(three));
    QCOMPARE(selectionModels(), 1);
    // One count of 1 is not enough: the survivor must also belong to the current model and be the
    // one the header uses.
    QCOMPARE(driver.table()->selectionModel()->model(), driver.model());
    QCOMPARE(driver.table()->horizontalHeader()->selectionModel(),
             driver.table()->selectionModel());
}

void TestRecordCommands::secondOpenActsOnNewFile()
{
    const QString second = folder->filePath("second.db");
    makeCatalogue(second,
                  {{20, "SP", 200, "Caboose", 30, "s"}, {21, "NYC", 201, "Gondola", 45, "n"}});
    const QVector<QVariantList> firstBefore = storedTrains(three);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    QVERIFY(driver.open(second));
    auto watch = std::make_unique<WatchedModel>(driver.model());
    QCOMPARE(driver.model()->rowCount(), 2);
    // The table shows mark, number, cost, type and notes, while the stored row is id, mark,
    // number, type, cost and notes. Column 3 in the edit below is therefore Type, not Cost.
    QCOMPARE(driver.row(0), QStringList({"SP", "200", "30", "Caboose", "s"}));
    QCOMPARE(driver.row(1), QStringList({"NYC", "201", "45", "Gondola", "n"}));
    QCOMPARE(driver.count(), QString("2"));
    QCOMPARE(driver.cost(), QString("$75"));

    // A cell edit, New Record and Delete Selected all reach the second file only.
    QVERIFY(driver.editCell(0, 3, "Caboose 2"));
    QCOMPARE(SqliteFile(second).value("SELECT Type FROM Trains WHERE train_id = 20").toByteArray(),
             QByteArray("Caboose 2"));

    driver.click("pushButton");
    QCOMPARE(storedTrains(second).size(), 3);
    QCOMPARE(driver.count(), QString("3"));

    // New Record has just made its own row current, so the NYC row has to be clicked for Delete
    // Selected to act on it.
    driver.clickCell(1, 0);
    ModalScript script;
    script.press(QMessageBox::Yes);
    driver.click("deleteButton");
    QVERIFY(script.finished());
    const QVector<QVariantList> secondAfter = storedTrains(second);
    QCOMPARE(secondAfter.size(), 2);
    QCOMPARE(secondAfter.at(0).at(0).toLongLong(), 20);
    QCOMPARE(secondAfter.at(1).at(1).toByteArray(), QByteArray("NEW"));
    QCOMPARE(driver.count(), QString("2"));
    // 30 + 45 gave $75; without the NYC row's 45, and with no cost in the new row, $30 remains.
    QCOMPARE(driver.cost(), QString("$30"));

    QCOMPARE(storedTrains(three), firstBefore);
}

void TestRecordCommands::newRecordAppends()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    // Declared after the driver, so it is destroyed first, while the window still exists.
    WatchedModel watch(driver.model());
    QVERIFY(nothingShownBy([&] { driver.click("pushButton"); }));

    QCOMPARE(driver.model()->rowCount(), 4);
    QCOMPARE(driver.row(3), QStringList({"NEW", "0", "0", "", ""}));
    QCOMPARE(driver.row(2).first(), QString("BN"));
    QCOMPARE(driver.count(), QString("4"));
    // The total stays at 50 + 65535 = 65585 because the new row's cost is NULL, which the table
    // shows as 0.
    QCOMPARE(driver.cost(), QString("$65585"));
    const QVector<QVariantList> stored = storedTrains(three);
    QCOMPARE(stored.size(), 4);
    // Only the id and the mark are stored; the other four columns are NULL, although the table
    // shows them as "0" or empty text.
    QCOMPARE(stored.last(),
             QVariantList({qlonglong(13), QByteArray("NEW"), QVariant(), QVariant(), QVariant(),
                           QVariant()}));
}

void TestRecordCommands::newRecordWithoutDatabase()
{
    WindowDriver driver;
    QVERIFY(nothingShownBy([&] { driver.click("pushButton"); }));
    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
    // With no catalogue open the cost label is a bare 0, without the dollar sign it has once one
    // is loaded.
    QCOMPARE(driver.cost(), QString("0"));
}

void TestRecordCommands::newRecordShownAndCurrent()
{
    const QString large = folder->filePath("large.db");
    makeLargeCatalogue(large, 200000);
    WindowDriver driver;
    QVERIFY(driver.open(large));
    QCOMPARE(driver.count(), QString("200000"));
    // Puts the current cell near the top, so the checks below pass only if New Record moves both
    // the selection and the scroll position.
    driver.clickCell(2, 3);
    QVERIFY(!inView(driver.table(), driver.model()->index(199999, 0)));

    driver.click("pushButton");
    QCOMPARE(driver.model()->rowCount(), 200001);
    QCOMPARE(driver.count(), QString("200001"));
    // Rows count from zero, so the 200001st record is at row 200000, while its train_id is 200001.
    const QModelIndex added = driver.model()->index(200000, 0);
    QCOMPARE(added.data().toString(), QString("NEW"));
    QCOMPARE(driver.table()->currentIndex(), added);
    QCOMPARE(driver.table()->selectionModel()->selectedIndexes(), QModelIndexList({added}));
    QVERIFY(inView(driver.table(), added));
    // Still so once the view has laid out the new row.
    QCoreApplication::processEvents();
    QVERIFY(inView(driver.table(), added));
    QCOMPARE(SqliteFile(large).value("SELECT Reporting_Mark FROM Trains WHERE train_id = 200001"),
             QVariant(QByteArray("NEW")));
}

// After New Record the keys a user types go into the new row's first cell: the table's own
// editor opens on the first key, as on any key in a current cell, and Enter writes it.
void TestRecordCommands::newRecordTakesTyping()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    // Without an active window QApplication::focusWidget() is null and the keys below would have
    // no target.
    QVERIFY(driver.activate());
    driver.click("pushButton");
    QCOMPARE(driver.model()->rowCount(), 4);
    QCOMPARE(driver.table()->currentIndex(), driver.model()->index(3, 0));

    // Each key to wherever the focus is by then: the first one opens the editor.
    for (const char key : {'G', 'N'})
        QTest::keyClick(QApplication::focusWidget(), key);
    QVERIFY(driver.pressEnter(3, 0));
    QCOMPARE(driver.row(3).first(), QString("GN"));
    const QVector<QVariantList> stored = storedTrains(three);
    QCOMPARE(stored.size(), 4);
    QCOMPARE(stored.last().at(1).toByteArray(), QByteArray("GN"));
}

void TestRecordCommands::costEditUpdatesTotal()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    // The inner QVERIFY returns from the lambda alone, but its failure is still recorded against
    // the test.
    QVERIFY(nothingShownBy([&] { QVERIFY(driver.editCell(1, 2, "75")); }));
    // 65585 - 65535 + 75 = 125.
    QCOMPARE(driver.cost(), QString("$125"));
    QCOMPARE(driver.count(), QString("3"));
    QCOMPARE(driver.row(1), QStringList({"UP", "-1", "75", "Hopper", QString::fromUtf8("grün")}));
    QCOMPARE(SqliteFile(three).value("SELECT Cost FROM Trains WHERE train_id = 9").toLongLong(),
             75);

    // Through the model's own entry as well.
    QVERIFY(driver.model()->setData(driver.model()->index(0, 2), 20));
    // Row 0 goes from 50 to 20, so 125 drops by 30 to 95 with no cell editor involved.
    QCOMPARE(driver.cost(), QString("$95"));
}

void TestRecordCommands::lockedFileShowsError_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("New Record") << "new";
    QTest::newRow("Delete Selected") << "delete";
    QTest::newRow("cell edit") << "edit";
}

void TestRecordCommands::lockedFileShowsError()
{
    QFETCH(QString, command);

    // Read before the lock is taken, since an exclusive lock can shut out readers too.
    const QVector<QVariantList> before = storedTrains(three);
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    driver.clickCell(1, 2);

    auto locker = std::make_unique<SqliteFile>(three);
    QVERIFY(locker->exec("BEGIN EXCLUSIVE"));
    // The script fills this through a pointer, so it is declared first and outlives the script.
    BoxSeen error;
    ModalScript script;
    // Delete asks for confirmation before it touches the file, so its script has one more step
    // than the other two commands.
    if (command == "delete")
        script.press(QMessageBox::Yes);
    script.then(noteBox(&error, QMessageBox::Ok));
    if (command == "new") {
        driver.click("pushButton");
    } else if (command == "delete") {
        driver.click("deleteButton");
    } else {
        QVERIFY(driver.editCell(1, 2, "99"));
    }
    // The failed cell write is reported once the view's call has returned.
    QVERIFY(script.waitFinished());
    QCoreApplication::processEvents();
    // Checked after pending events have run, so a second box that arrives late is counted too.
    QCOMPARE(script.unexpected(), 0);
    // The lock must be gone before storedTrains reads the file again below.
    QVERIFY(locker->exec("ROLLBACK"));
    locker.reset();

    QCOMPARE(error.title, QString("ERROR"));
    QCOMPARE(error.text, lockedMessage);
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(storedTrains(three), before);
    QCOMPARE(driver.model()->rowCount(), 3);
    // In the edit case this shows that the cell went back to 65535 and did not keep the refused
    // 99.
    QCOMPARE(driver.row(1),
             QStringList({"UP", "-1", "65535", "Hopper", QString::fromUtf8("grün")}));
    QCOMPARE(driver.count(), QString("3"));
    QCOMPARE(driver.cost(), QString("$65585"));
}

// QTEST_MAIN creates the QApplication that widgets need. The moc include follows because a
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestRecordCommands)
#include "tst_recordcommands.moc"
