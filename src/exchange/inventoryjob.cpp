/*
 * Runs an inventory as a chain of stages, each resumed by the next call of step(). The stage is
 * read from which objects exist: without layout the rows are still being copied, without painter
 * they are being measured, and after that pages are painted. The caller repeats step() until it
 * returns true and then asks failed() whether it worked. The device is held by one QPainter from
 * the end of copying until the last page or a failure.
 */
#include "inventoryjob.h"

#include "inventorylayout.h"
#include "inventorypainter.h"
#include "inventorytable.h"

#include <QDeadlineTimer>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// The shares of the progress: copying is quick, painting is most of the work.
constexpr int copyShare = 100;
constexpr int measureShare = 200;

} // namespace

InventoryJob::InventoryJob(QAbstractItemModel *model, const QVector<int> &columns,
                           const QVector<qreal> &weights, InventoryHeading heading,
                           QPagedPaintDevice *device)
    : device(device),
      heading(std::move(heading)),
      table(std::make_unique<InventoryTable>(model, columns, weights))
{
}

InventoryJob::~InventoryJob()
{
    // Ends the painting while the device still exists.
    abandon();
}

bool InventoryJob::step(int milliseconds)
{
    if (finished || failed())
        return true;
    const QDeadlineTimer deadline(milliseconds);
    if (!layout) {
        if (!table->takeRows(deadline)) {
            // Rows not all taken means either that time ran out, which returns false so the caller
            // comes again, or that the model has gone.
            if (table->modelGone())
                fail("The table was closed.");
            return failed();
        }
        if (!start())
            return true;
    }
    if (!painter) {
        if (!layout->measure(deadline))
            return false;
        painter = std::make_unique<InventoryPainter>(
            *table, *layout, heading.catalogue, heading.date.toString(Qt::ISODate), heading.totals);
    }
    // At least one page is painted in each call, even when the time is already up, so the job
    // always moves on.
    do {
        // The first page is there once painting has begun; only later ones are asked for.
        if (painted > 0 && !device->newPage()) {
            fail("A new page could not be started.");
            return true;
        }
        painter->paintPage(*paint, painted);
        ++painted;
    } while (painted < layout->pageCount() && !deadline.hasExpired());
    if (painted < layout->pageCount())
        return false;
    finished = true;
    // The device may report a failure only now, so a job can still fail after its last page.
    if (!paint->end())
        fail("The pages could not be written.");
    return true;
}

bool InventoryJob::start()
{
    // Added before the layout is built, which reserves room for the number of totals lines it is
    // given here.
    if (heading.records >= 0 && heading.records != table->rowCount())
        heading.totals
            << QString("Listed: %1 of %2 records").arg(table->rowCount()).arg(heading.records);
    paint = std::make_unique<QPainter>();
    if (!paint->begin(device)) {
        fail("The printer or the file could not be opened for painting.");
        return false;
    }
    // The painter's own units: the paintable part of the page in device pixels.
    const QRect area = paint->viewport();
    layout = std::make_unique<InventoryLayout>(*table, device, area.width(), area.height(),
                                               heading.totals.size());
    return true;
}

void InventoryJob::abandon()
{
    if (paint && paint->isActive())
        paint->end();
}

void InventoryJob::fail(const QString &why)
{
    // failed() looks only at this text, so why must not be empty.
    failure = why;
    abandon();
}

int InventoryJob::progress() const
{
    const int rows = std::max(table->rowsToTake(), 1);
    if (!layout)
        return copyShare * table->rowsTaken() / rows;
    if (!painter)
        return copyShare + static_cast<int>(qint64(measureShare) * layout->rowsMeasured() / rows);
    // Painting has the remaining 700 of 1000: with 5 of 10 pages done this gives 300 + 350 = 650.
    // The stages before it end at 100 and 300, so the value does not fall back between them.
    return copyShare + measureShare
        + static_cast<int>(qint64(progressMaximum - copyShare - measureShare) * painted
                           / std::max(layout->pageCount(), 1));
}

int InventoryJob::rowCount() const
{
    return table->rowCount();
}

int InventoryJob::pageCount() const
{
    // While rows are being measured the layout's count still grows, so it is held back until the
    // painter exists.
    return painter ? layout->pageCount() : 0;
}
