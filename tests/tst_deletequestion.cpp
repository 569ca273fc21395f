/*
 * Deletes rows through the real window and compares three things: the question asked, the rows
 * shown and the rows in the file. The fault layer is installed once, before a database is opened;
 * init() then writes a fresh three-record catalogue for each run, and cleanup() disarms the layer.
 * The failure test sets up its fault or lock only after the window has loaded the file, and
 * removes it before the file is read again.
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

// The question before rows are deleted, and what the window shows after: all of the rows
// or none of them go.
class TestDeleteQuestion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void deleteQuestion_data();
    void deleteQuestion();
    void deleteAllOrNothing_data();
    void deleteAllOrNothing();
    void focusAfterDelete_data();
    void focusAfterDelete();

private:
    CatalogueFolder folder;
    QString three;
};

// If this fails, Qt Test runs none of the test functions, so the disk-full case cannot pass
// without a fault to meet.
void TestDeleteQuestion::initTestCase()
{
    QVERIFY(FaultVfs::install());
}

void TestDeleteQuestion::init()
{
    QVERIFY(folder.begin());
    three = folder.catalogue("three.db", threeTrains());
}

// Runs after a failed check too, so a fault left armed halfway through one test does not reach the
// next.
void TestDeleteQuestion::cleanup()
{
    FaultVfs::disarm();
}

void TestDeleteQuestion::deleteQuestion_data()
{
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QString>("question");
    QTest::newRow("one") << QVector<int>({1}) << "Are you sure you want to delete this record?";
    QTest::newRow("three") << QVector<int>({0, 1, 2})
                           << "Are you sure you want to delete these 3 records?";
}

// The expected size follows from the selection: 3 - 1 = 2 records left, or 3 - 3 = 0.
void TestDeleteQuestion::deleteQuestion()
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

void TestDeleteQuestion::deleteAllOrNothing_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("disk full") << true;
    QTest::newRow("lock beyond the bound") << false;
}

void TestDeleteQuestion::deleteAllOrNothing()
{
    QFETCH(bool, diskFull);

    // 40 records over several pages of the file, so that the disk fills up part of the way
    // through the delete: after the first records would have gone, were each a change of
    // its own.
    const QString path = folder->filePath("forty.db");
    makeCatalogue(path);
    // The recursion counts i from 1 to 40, and printf repeats the x 500 times, so the notes alone
    // take 20000 bytes.
    QVERIFY(SqliteFile(path).exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
        "INSERT INTO Trains SELECT i, 'M' || i, i, 'Boxcar', i, printf('%.500c', 'x') FROM n"));
    const QVector<QVariantList> before = SqliteFile(path).typedTrains();
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());
    // Noted before the attempt, as the view must return to exactly these rows.
    const QStringList shown = shownRows(driver);
    driver.table()->selectAll();
    std::unique_ptr<SqliteFile> locker;
    if (diskFull) {
        FaultVfs::arm(FaultVfs::Fault::DiskFull, 8);
    } else {
        locker = std::make_unique<SqliteFile>(path);
        QVERIFY(locker->exec("BEGIN EXCLUSIVE"));
    }
    // The script is set up before the click because the question and the error box open while the
    // click is being handled.
    ModalScript script;
    BoxSeen question;
    BoxSeen error;
    script.then(noteBox(&question, QMessageBox::Yes)).then(noteBox(&error, QMessageBox::Ok));
    driver.click("deleteButton");
    QVERIFY(script.waitFinished());
    QCOMPARE(error.title, QString("ERROR"));
    // Shows that the error box came from the fault and not from something else.
    if (diskFull)
        QVERIFY(FaultVfs::hit());
    FaultVfs::disarm();
    locker.reset();
    QCOMPARE(question.text, QString("Are you sure you want to delete these 40 records?"));
    QCOMPARE(SqliteFile(path).typedTrains(), before);
    QCOMPARE(shownRows(driver), shown);
    // Nothing was deleted, so there must be nothing to undo.
    QCOMPARE(actionText(driver, "actionUndo"), QString("(disabled) Undo"));
    driver.checkMatchesFile(path);
}

// The current cell lands on the record after the last one deleted, or on the last record left.
// With rows 0 and 2 of four gone, old rows 1 and 3 become 0 and 1, and old row 3 is current: 1.
// With rows 2 and 3 gone nothing follows, so the last one left is current, again 1.
void TestDeleteQuestion::focusAfterDelete_data()
{
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<int>("current");
    QTest::newRow("first two") << QVector<int>({0, 1}) << 0;
    QTest::newRow("first and third") << QVector<int>({0, 2}) << 1;
    QTest::newRow("the last two") << QVector<int>({2, 3}) << 1;
    QTest::newRow("the middle") << QVector<int>({1}) << 1;
}

void TestDeleteQuestion::focusAfterDelete()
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
    // Focus must be back on the table, so that the keyboard goes on working from the current cell.
    QCOMPARE(driver.window.focusWidget(), driver.table());
    QCOMPARE(driver.table()->currentIndex().row(), current);
}

QTEST_MAIN(TestDeleteQuestion)
#include "tst_deletequestion.moc"
