// Road Numbers and Costs that another program stored, of any size and type: the table shows,
// sorts, finds and adds up what the file holds, and the user's edits of their row, a Delete
// and their Undo leave them as they are.

#include "cataloguefolder.h"
#include "dbaccess.h"
#include "modalscript.h"
#include "recordrows.h"
#include "sqlitefile.h"
#include "traincolumns.h"
#include "trainrecord.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

namespace {

// The reporting marks shown, top to bottom.
QString marks(const WindowDriver &driver)
{
    QStringList shown;
    for (int row = 0; row < driver.model()->rowCount(); ++row)
        shown << driver.model()->index(row, ReportingMarkColumn).data().toString();
    return shown.join(' ');
}

void typeFind(WindowDriver &driver, const QString &text)
{
    auto *field = driver.find<QLineEdit>("findField");
    field->clear();
    QTest::keyClicks(field, text);
}

QString findCount(const WindowDriver &driver)
{
    return driver.find<QLabel>("findCount")->text();
}

// The Total Cost that SQL's SUM of the file gives.
QString fileTotal(const QString &path)
{
    return "$"
        + QString::fromStdString(
               sumOf(SqliteFile(path).value("SELECT SUM(Cost) FROM Trains")).text());
}

bool noBox(WindowDriver &driver, const char *action)
{
    ModalScript quiet;
    driver.trigger(action);
    QCoreApplication::processEvents();
    for (const ModalScript::Seen &seen : quiet.seen())
        qWarning("%s brought up %s: %s", action, qPrintable(seen.title), qPrintable(seen.text));
    return quiet.seen().isEmpty();
}

const char *const columnNames[] = {"", "Road_Num", "Cost"};

} // namespace

class TestStoredNumbers : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void shownSortedFoundSummed_data();
    void shownSortedFoundSummed();
    void unchangedByEditsAndUndo_data();
    void unchangedByEditsAndUndo();
    void unchangedByWholeRowWrite_data();
    void unchangedByWholeRowWrite();

private:
    // Row B (train_id 2) with the value in the column, stored by another connection, either
    // before the window opens the file or while it shows it. The window then shows the file.
    bool openWithStored(WindowDriver &driver, int column, const QString &stored, bool whileOpen);

    CatalogueFolder dir;
    QString path;
};

void TestStoredNumbers::init()
{
    QVERIFY(dir.begin());
    path = dir.catalogue("stored.db",
                         {{1, "A", 10, "Boxcar", 10, "n1"},
                          {2, "B", 30, "Hopper", 30, "n2"},
                          {3, "C", 20, "Tank", 20, "n3"}});
}

bool TestStoredNumbers::openWithStored(WindowDriver &driver, int column, const QString &stored,
                                       bool whileOpen)
{
    const QString update
        = QString("UPDATE Trains SET %1 = %2 WHERE train_id = 2").arg(columnNames[column], stored);
    if (!whileOpen && !SqliteFile(path).exec(update))
        return false;
    if (!driver.open(path))
        return false;
    if (whileOpen && !SqliteFile(path).exec(update))
        return false;
    driver.checkMatchesFile(path);
    return !QTest::currentTestFailed();
}

// The values of the issue and their neighbours, each stored before the file is opened and
// while it is shown.
void addStoredValues()
{
    QTest::addColumn<int>("column");
    // SQL for the stored value.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // The reporting marks when sorted by the column, ascending (A and C hold 10 and 20).
    QTest::addColumn<QString>("ascending");
    // Row B's cost as the find adds it.
    QTest::addColumn<QString>("cost");
    QTest::addColumn<bool>("whileOpen");
    const struct
    {
        const char *name;
        int column;
        const char *stored;
        const char *shown;
        const char *ascending;
        const char *cost;
    } values[] = {
        {"Cost 70000", CostColumn, "70000", "70000", "A C B", "$70000"},
        {"Cost -5", CostColumn, "-5", "-5", "B A C", "$-5"},
        {"Cost 1.5", CostColumn, "1.5", "1.5", "B A C", "$1.5"},
        // After every number, and nothing to the sum.
        {"Cost 'abc'", CostColumn, "'abc'", "abc", "A C B", "$0"},
        {"Cost 5000000000", CostColumn, "5000000000", "5000000000", "A C B", "$5000000000"},
        {"Road Number 5000000000", RoadNumberColumn, "5000000000", "5000000000", "A C B", "$30"},
        {"Road Number 2147483648", RoadNumberColumn, "2147483648", "2147483648", "A C B", "$30"},
        {"Road Number -1", RoadNumberColumn, "-1", "-1", "B A C", "$30"},
        {"Road Number 15.25", RoadNumberColumn, "15.25", "15.25", "A B C", "$30"},
    };
    for (const auto &value : values) {
        for (const bool whileOpen : {false, true}) {
            QTest::newRow(qPrintable(
                QString("%1, %2").arg(value.name, whileOpen ? "while open" : "before opening")))
                << value.column << QString(value.stored) << QString(value.shown)
                << QString(value.ascending) << QString(value.cost) << whileOpen;
        }
    }
}

void TestStoredNumbers::shownSortedFoundSummed_data()
{
    addStoredValues();
}

void TestStoredNumbers::shownSortedFoundSummed()
{
    QFETCH(int, column);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, ascending);
    QFETCH(QString, cost);
    QFETCH(bool, whileOpen);

    WindowDriver driver;
    QVERIFY(openWithStored(driver, column, stored, whileOpen));
    WatchedModel watch(driver.model());

    // Shown as stored, in the cell and in its editor's value.
    QCOMPARE(driver.row(1).at(column), shown);
    QCOMPARE(driver.model()->index(1, column).data(Qt::EditRole).toString(), shown);
    QCOMPARE(driver.cost(), fileTotal(path));

    // Sorted by the stored value, both ways.
    driver.clickHeader(column);
    QTRY_COMPARE(marks(driver), ascending);
    driver.clickHeader(column);
    QStringList descending = ascending.split(' ');
    std::reverse(descending.begin(), descending.end());
    QTRY_COMPARE(marks(driver), descending.join(' '));

    // Found by what the cell shows, and summed as stored.
    typeFind(driver, shown);
    QTRY_COMPARE(marks(driver), QString("B"));
    QTRY_COMPARE(findCount(driver), "1 of 3 records, " + cost);

    // The sum of all rows found is the Total Cost, also with a row that another program adds
    // with the same value while the find is shown.
    typeFind(driver, "n");
    QTRY_COMPARE(findCount(driver), "3 of 3 records, " + driver.cost());
    QVERIFY(SqliteFile(path).exec(
        QString("INSERT INTO Trains SELECT 4, 'D', Road_Num, Type, Cost, 'n4' FROM Trains "
                "WHERE train_id = 2")));
    QTRY_COMPARE(driver.count(), QString("4"));
    QCOMPARE(driver.cost(), fileTotal(path));
    QTRY_COMPARE(findCount(driver), "4 of 4 records, " + driver.cost());
}

void TestStoredNumbers::unchangedByEditsAndUndo_data()
{
    addStoredValues();
}

void TestStoredNumbers::unchangedByEditsAndUndo()
{
    QFETCH(int, column);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, whileOpen);

    WindowDriver driver;
    QVERIFY(openWithStored(driver, column, stored, whileOpen));
    WatchedModel watch(driver.model());
    const QVector<QVariantList> before = SqliteFile(path).typedTrains();
    const QStringList rowBefore = driver.row(1);
    const int otherNumber = column == CostColumn ? RoadNumberColumn : CostColumn;

    // Edits of the row's other cells leave the value as it is stored.
    QVERIFY(driver.editCell(1, NotesColumn, "edited"));
    QVERIFY(driver.editCell(1, otherNumber, "7"));
    QVector<QVariantList> edited = before;
    edited[1][10] = QByteArray("edited");
    edited[1][otherNumber == CostColumn ? 8 : 4] = 7LL;
    QCOMPARE(SqliteFile(path).typedTrains(), edited);
    QCOMPARE(driver.row(1).at(column), shown);

    // Undone and done again, step by step.
    QVERIFY(noBox(driver, "actionUndo"));
    QVERIFY(noBox(driver, "actionUndo"));
    QCOMPARE(SqliteFile(path).typedTrains(), before);
    QCOMPARE(driver.row(1), rowBefore);
    QVERIFY(noBox(driver, "actionRedo"));
    QVERIFY(noBox(driver, "actionRedo"));
    QCOMPARE(SqliteFile(path).typedTrains(), edited);
    QVERIFY(noBox(driver, "actionUndo"));
    QVERIFY(noBox(driver, "actionUndo"));
    QCOMPARE(SqliteFile(path).typedTrains(), before);

    // Deleted and put back: the row as it was, shown as before.
    QCOMPARE(driver.deleteRow(1), QStringList());
    QCOMPARE(driver.model()->rowCount(), 2);
    QVERIFY(noBox(driver, "actionUndo"));
    QCOMPARE(SqliteFile(path).typedTrains(), before);
    QCOMPARE(driver.row(1), rowBefore);
    driver.checkMatchesFile(path);
}

void TestStoredNumbers::unchangedByWholeRowWrite_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("stored");
    for (const char *value :
         {"70000", "-5", "1.5", "'abc'", "''", "5000000000", "x'00ff'", "x''", "NULL"}) {
        QTest::newRow(qPrintable(QString("Cost %1").arg(value))) << int(CostColumn) << value;
        QTest::newRow(qPrintable(QString("Road Number %1").arg(value)))
            << int(RoadNumberColumn) << value;
    }
}

void TestStoredNumbers::unchangedByWholeRowWrite()
{
    // The data store's write of a whole record binds each number with its own type.
    QFETCH(int, column);
    QFETCH(QString, stored);
    QVERIFY(SqliteFile(path).exec(
        QString("UPDATE Trains SET %1 = %2 WHERE train_id = 2").arg(columnNames[column], stored)));
    QVector<QVariantList> expected = SqliteFile(path).typedTrains();
    DBAccess db(path.toUtf8().constData(), false);
    TrainRecord *record = db.getRecord(1);
    QVERIFY(record);
    record->setNotes("written whole");
    db.updateRecord(record);
    expected[1][10] = QByteArray("written whole");
    QCOMPARE(SqliteFile(path).typedTrains(), expected);
    QCOMPARE(image(*db.getRecord(1)), asLoaded(storedTrains(path).at(1)));
}

QTEST_MAIN(TestStoredNumbers)
#include "tst_storednumbers.moc"
