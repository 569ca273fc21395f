// A sort of the table shows the wait cursor while it sorts, and takes it back afterwards,
// also when the sort ends in a failure.

#include "sixtrains.h"
#include "sqlitefile.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QGuiApplication>
#include <QtTest>

#include <stdexcept>

namespace {

// The override cursor's shape now, or -1 without one.
int cursorShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? static_cast<int>(cursor->shape()) : -1;
}

} // namespace

class TestSortCursor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void waitCursorWhileSorting_data();
    void waitCursorWhileSorting();
    void cursorBackAfterFailure();

private:
    void clickHeader(WindowDriver &driver, int column);

    std::unique_ptr<QTemporaryDir> folder;
    QString six;
};

void TestSortCursor::init()
{
    folder = std::make_unique<QTemporaryDir>();
    six = folder->filePath("six.db");
    makeCatalogue(six, sixTrains());
}

void TestSortCursor::clickHeader(WindowDriver &driver, int column)
{
    QHeaderView *header = driver.table()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void TestSortCursor::waitCursorWhileSorting_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("menuEntry");
    QTest::addColumn<QStringList>("costs");
    const QStringList up {"0", "20", "20", "300", "300", "65535"};
    const QStringList down {"65535", "300", "300", "20", "20", "0"};
    QTest::newRow("up") << 1 << QString() << up;
    QTest::newRow("down") << 2 << QString() << down;
    QTest::newRow("the list's order again") << 3 << QString() << QStringList();
    QTest::newRow("down from the menu") << 0 << "actionSort_Cost_Descending" << down;
    QTest::newRow("list order from the menu") << 1 << "actionSort_List_Order" << QStringList();
}

void TestSortCursor::waitCursorWhileSorting()
{
    QFETCH(int, clicks);
    QFETCH(QString, menuEntry);
    QFETCH(QStringList, costs);

    WindowDriver driver;
    QVERIFY(driver.open(six));
    WatchedModel watch(driver.model());
    QStringList listOrder;
    for (int row = 0; row < driver.model()->rowCount(); ++row)
        listOrder << driver.row(row).at(2);
    if (costs.isEmpty())
        costs = listOrder;
    const int before = menuEntry.isEmpty() ? clicks - 1 : clicks;
    for (int click = 0; click < before; ++click)
        clickHeader(driver, 2);
    // What the cursor was while the table's rows moved.
    QList<int> during;
    QObject::connect(driver.model(), &QAbstractItemModel::layoutChanged,
                     [&during] { during << cursorShape(); });
    QCOMPARE(cursorShape(), -1);
    if (menuEntry.isEmpty())
        clickHeader(driver, 2);
    else
        driver.trigger(qPrintable(menuEntry));
    // Sorted once, not once more by the view itself.
    QCOMPARE(during, QList<int>({int(Qt::WaitCursor)}));
    QCOMPARE(cursorShape(), -1);
    QStringList shown;
    for (int row = 0; row < driver.model()->rowCount(); ++row)
        shown << driver.row(row).at(2);
    QCOMPARE(shown, costs);
}

void TestSortCursor::cursorBackAfterFailure()
{
    WindowDriver driver;
    QVERIFY(driver.open(six));
    WatchedModel watch(driver.model());
    // After the view's own handling of the new order, so that only the sort's caller is hit.
    QObject::connect(driver.model(), &QAbstractItemModel::layoutChanged,
                     [] { throw std::runtime_error("the sort failed"); });
    bool failed = false;
    try {
        clickHeader(driver, 2);
    } catch (const std::runtime_error &) {
        failed = true;
    }
    QVERIFY(failed);
    QCOMPARE(cursorShape(), -1);
}

QTEST_MAIN(TestSortCursor)
#include "tst_sortcursor.moc"
