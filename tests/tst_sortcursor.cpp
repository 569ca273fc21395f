// A sort of the table shows the wait cursor while it sorts, and takes it back afterwards,
// also when the sort ends in a failure.

#include "sixtrains.h"
#include "sqlitefile.h"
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
    QTest::addColumn<QStringList>("costs");
    QTest::newRow("up") << 1 << QStringList({"0", "20", "20", "300", "300", "65535"});
    QTest::newRow("down") << 2 << QStringList({"65535", "300", "300", "20", "20", "0"});
    QTest::newRow("the list's order again") << 3 << QStringList();
}

void TestSortCursor::waitCursorWhileSorting()
{
    QFETCH(int, clicks);
    QFETCH(QStringList, costs);

    WindowDriver driver;
    QVERIFY(driver.open(six));
    QStringList listOrder;
    for (int row = 0; row < driver.model()->rowCount(); ++row)
        listOrder << driver.row(row).at(2);
    if (costs.isEmpty())
        costs = listOrder;
    for (int click = 1; click < clicks; ++click)
        clickHeader(driver, 2);
    // What the cursor was while the table's rows moved.
    QList<int> during;
    QObject::connect(driver.model(), &QAbstractItemModel::layoutChanged,
                     [&during] { during << cursorShape(); });
    QCOMPARE(cursorShape(), -1);
    clickHeader(driver, 2);
    QVERIFY(!during.isEmpty());
    for (int shape : during)
        QCOMPARE(shape, int(Qt::WaitCursor));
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
