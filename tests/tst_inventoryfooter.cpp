// The foot of every printed page holds "Page n of N" alone: neither a row as tall as a page
// nor the totals after the last row reach into it, however many rows come before them.

#include "dbaccess.h"
#include "inventorylayout.h"
#include "inventorypainter.h"
#include "inventorytable.h"
#include "sqlitefile.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// "w001 w002 …", longer than the inventory prints.
QByteArray manyWords()
{
    QStringList all;
    for (int word = 1; word <= 150; ++word)
        all << QString("w%1").arg(word, 3, 10, QChar('0'));
    return all.join(' ').toUtf8();
}

QVector<TrainRow> rows(int count, int tallAt)
{
    QVector<TrainRow> made;
    for (int id = 1; id <= count; ++id)
        made << TrainRow {id, "UP", id, "Boxcar", 10, id == tallAt ? manyWords() : "note"};
    return made;
}

// Every page painted on an image at 150 dpi, A4 across without margins; in each page's
// footer band (below the rule that may end the body) only the centred "Page n of N" may
// paint. The number of pages, or -1 after a failure.
int checkFooters(QAbstractItemModel *model, const QVector<qreal> &weights)
{
    QImage page(1754, 1240, QImage::Format_RGB32);
    page.setDotsPerMeterX(5906);
    page.setDotsPerMeterY(5906);
    InventoryTable table(model, {0, 1, 2, 3, 4}, weights);
    table.restart();
    InventoryLayout layout(table, &page, page.width(), page.height(), 2);
    if (!layout.measure(QDeadlineTimer(QDeadlineTimer::Forever)))
        return -1;
    InventoryPainter painter(table, layout, "/somewhere/trains.db", "2026-12-19",
                             {"Total Number of Trains: 9", "Total Cost: $90"});
    const int footerTop = static_cast<int>(std::ceil(layout.height() - layout.footerHeight())) + 1;
    for (int index = 0; index < layout.pageCount(); ++index) {
        page.fill(Qt::white);
        {
            QPainter paint(&page);
            painter.paintPage(paint, index);
        }
        const QString footer = QString("Page %1 of %2").arg(index + 1).arg(layout.pageCount());
        const qreal half = layout.textMetrics().horizontalAdvance(footer) / 2 + layout.padding();
        const int left = static_cast<int>(layout.width() / 2 - half);
        const int right = static_cast<int>(std::ceil(layout.width() / 2 + half));
        for (int y = footerTop; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if ((x < left || x > right) && page.pixel(x, y) != qRgb(255, 255, 255)) {
                    qWarning("page %d of %d: painted at %d, %d in the footer", index + 1,
                             layout.pageCount(), x, y);
                    return -1;
                }
    }
    return layout.pageCount();
}

} // namespace

class TestInventoryFooter : public QObject
{
    Q_OBJECT

private slots:
    void pageTallRow_data();
    void pageTallRow();
    void totalsAtEveryPlace();

private:
    QTemporaryDir folder;
};

void TestInventoryFooter::pageTallRow_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("tallAt");
    QTest::newRow("first and only") << 1 << 1;
    QTest::newRow("after others") << 5 << 4;
    QTest::newRow("among others") << 8 << 3;
}

// Notes in a narrow column: a text the inventory cuts at its length is still taller than a
// page, and the page's end cuts the row.
void TestInventoryFooter::pageTallRow()
{
    QFETCH(int, count);
    QFETCH(int, tallAt);
    const QString path = folder.filePath(QString("tall-%1-%2.db").arg(count).arg(tallAt));
    makeCatalogue(path, rows(count, tallAt));
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QVERIFY(checkFooters(&model, {1, 1, 1, 1, 0.08}) > 1);
}

// As many rows as bring the totals to each place on the first page and over onto the next.
void TestInventoryFooter::totalsAtEveryPlace()
{
    int pagesBefore = 1;
    bool overflowed = false;
    for (int count = 1; count <= 80 && !overflowed; ++count) {
        const QString path = folder.filePath(QString("rows-%1.db").arg(count));
        makeCatalogue(path, rows(count, 0));
        DBAccess db(path.toUtf8().constData(), false);
        TrainTableModel model(&db, nullptr);
        const int pages = checkFooters(&model, {1, 1, 1, 1, 1});
        QVERIFY2(pages > 0, qPrintable(QString("%1 rows").arg(count)));
        overflowed = pages > pagesBefore && count > 1;
        pagesBefore = pages;
    }
    // The rows went past the first page's end.
    QVERIFY(overflowed);
}

QTEST_MAIN(TestInventoryFooter)
#include "tst_inventoryfooter.moc"
