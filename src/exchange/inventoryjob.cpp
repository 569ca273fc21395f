/*
 * Turns a model's rows into painted pages through repeated calls of step(). The first call opens
 * the painter on the device and sets up a layout; then rows are measured until each has its page,
 * and pages are painted until pagesToPaint() is reached. Two members mark the phase: paint alone
 * is set while rows are measured, painter as well once pages are painted. A failure is kept as
 * text, which makes failed() true and step() return true from then on.
 */
#include "inventoryjob.h"

#include "inventorylayout.h"
#include "inventorypainter.h"
#include "inventorytable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileDevice>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// The share of the progress for measuring: painting is most of the work.
constexpr int measureShare = 300;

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
    abandon();
}

void InventoryJob::limitPages(int pages)
{
    // The field starts at -1 for no limit, so a limit of zero or less becomes one page.
    pageLimit = std::max(pages, 1);
}

void InventoryJob::watchOutput(const QFileDevice *file, const QString &name)
{
    output = file;
    outputName = name;
}

bool InventoryJob::step(int milliseconds)
{
    if (finished || failed())
        return true;
    const QDeadlineTimer deadline(milliseconds);
    if (!paint && !start())
        return true;
    if (table->modelGone()) {
        fail("The table was closed.");
        return true;
    }
    if (!painter) {
        if (table->changed()) {
            ++restarts;
            measureAnew();
        }
        // After two restarts for a changing model the rest is measured at once.
        if (!layout->measure(restarts > 2 ? QDeadlineTimer(QDeadlineTimer::Forever) : deadline))
            return false;
        painter = std::make_unique<InventoryPainter>(*table, *layout, heading.catalogue,
                                                     heading.date.toString(Qt::ISODate), totals);
    }
    // The pages painted so far show the table as it was measured.
    if (table->changed()) {
        fail("The table changed while its pages were painted.");
        return true;
    }
    do {
        // begin() has already opened the first page, so a new one is asked for from the second
        // page on.
        if (painted > 0 && !device->newPage()) {
            // The file's own error says more than the general message, so it is looked for first.
            if (!outputFailed())
                fail("A new page could not be started.");
            return true;
        }
        // A page starts once the one before is written out.
        if (outputFailed())
            return true;
        painter->paintPage(*paint, painted);
        ++painted;
    } while (painted < pagesToPaint() && !deadline.hasExpired());
    if (painted < pagesToPaint())
        return false;
    finished = true;
    // Ending the painter can still write to the file, so its error is looked at once more
    // afterwards.
    if (!paint->end())
        fail("The pages could not be written.");
    else
        outputFailed();
    return true;
}

bool InventoryJob::start()
{
    paint = std::make_unique<QPainter>();
    if (!paint->begin(device)) {
        fail("The printer or the file could not be opened for painting.");
        return false;
    }
    // The painter's own units: the paintable part of the page in device pixels.
    area = paint->viewport();
    measureAnew();
    return true;
}

void InventoryJob::measureAnew()
{
    table->restart();
    // Copied afresh, or each restart would add another "Listed" line. With 40 rows of 200 records
    // it reads "Listed: 40 of 200 records"; equal or unknown counts add none.
    totals = heading.totals;
    if (heading.records >= 0 && heading.records != table->rowCount())
        totals << QString("Listed: %1 of %2 records").arg(table->rowCount()).arg(heading.records);
    layout = std::make_unique<InventoryLayout>(*table, device, area.width(), area.height(),
                                               totals.size());
}

bool InventoryJob::outputFailed()
{
    if (!output || output->error() == QFileDevice::NoError)
        return false;
    fail(QString("Could not write %1: %2")
             .arg(QDir::toNativeSeparators(outputName), output->errorString()));
    return true;
}

void InventoryJob::abandon()
{
    // The destructor comes here after a finished job too, when the painter has already been ended.
    if (paint && paint->isActive())
        paint->end();
}

void InventoryJob::fail(const QString &why)
{
    failure = why;
    abandon();
}

int InventoryJob::progress() const
{
    // 500 of 1000 rows measured give 300 * 500 / 1000 = 150. The 64-bit product holds for millions
    // of rows, and max() keeps an empty table from dividing by zero.
    if (!painter)
        return layout ? static_cast<int>(qint64(measureShare) * layout->rowsMeasured()
                                         / std::max(table->rowCount(), 1))
                      : 0;
    // 5 of 10 pages painted give 300 + 700 * 5 / 10 = 650.
    return measureShare
        + static_cast<int>(qint64(progressMaximum - measureShare) * painted
                           / std::max(pagesToPaint(), 1));
}

int InventoryJob::rowCount() const
{
    return table->rowCount();
}

int InventoryJob::pageCount() const
{
    return painter ? layout->pageCount() : 0;
}

int InventoryJob::pagesToPaint() const
{
    if (!painter)
        return 0;
    return pageLimit > 0 ? std::min(pageLimit, layout->pageCount()) : layout->pageCount();
}
