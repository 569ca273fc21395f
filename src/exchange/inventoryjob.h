#ifndef INVENTORYJOB_H
#define INVENTORYJOB_H

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class InventoryLayout;
class InventoryPainter;
class InventoryTable;
class QAbstractItemModel;
class QFileDevice;
class QPagedPaintDevice;
class QPainter;

// What an inventory says besides its rows.
struct InventoryHeading
{
    QString catalogue; // the catalogue's file name as shown
    QDate date;
    QStringList totals; // one line each, after the last row
    // The catalogue's record count, for a line on how many of them the table lists when that
    // is fewer (found ones) or more (not yet counted); -1 when not known.
    int records = -1;
};

// One inventory of a model's rows painted onto a paged device, a bounded step at a time:
// the rows measured onto pages, then the pages painted, each from the rows as the model
// shows them. Between steps the caller's event loop runs; a change of the model while the
// rows are measured starts the measuring again, one while pages are painted fails the job.
class InventoryJob
{
public:
    // columns and weights as InventoryTable takes them; the device must outlive the job.
    InventoryJob(QAbstractItemModel *model, const QVector<int> &columns,
                 const QVector<qreal> &weights, InventoryHeading heading,
                 QPagedPaintDevice *device);
    ~InventoryJob();

    InventoryJob(const InventoryJob &) = delete;
    InventoryJob &operator=(const InventoryJob &) = delete;

    // Works for about the given time; true once the last page is painted and the painter has
    // let go of the device, or the job has failed.
    bool step(int milliseconds);
    bool failed() const { return !failure.isEmpty(); }
    // Why, in a sentence for the user.
    const QString &failureText() const { return failure; }
    // From 0 to progressMaximum.
    int progress() const;
    static constexpr int progressMaximum = 1000;
    // Stops painting; what the device has is not a whole inventory.
    void abandon();
    // Paints no more than the first pages (a preview's), each still numbered of them all.
    void limitPages(int pages);
    // The file the device writes to: its first failed write fails the job, naming it.
    void watchOutput(const QFileDevice *file, const QString &name);

    int rowCount() const;
    // Known once the rows are measured; 0 before.
    int pageCount() const;
    // The pages painted so far, and how many will be.
    int pagesPainted() const { return painted; }
    int pagesToPaint() const;

private:
    bool start();
    void measureAnew();
    bool outputFailed();
    void fail(const QString &why);

    QPagedPaintDevice *device;
    InventoryHeading heading;
    QStringList totals;
    std::unique_ptr<InventoryTable> table;
    std::unique_ptr<InventoryLayout> layout;
    std::unique_ptr<InventoryPainter> painter;
    std::unique_ptr<QPainter> paint;
    const QFileDevice *output = nullptr;
    QString outputName;
    // The paintable part of the page, in device pixels.
    QRect area;
    int painted = 0;
    int pageLimit = -1;
    int restarts = 0;
    bool finished = false;
    QString failure;
};

#endif // INVENTORYJOB_H
