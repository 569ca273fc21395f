/*
 * Times painting and scrolling of a catalogue window, and counts how often its table queries the
 * model. The three timed functions ask windowFor for a window under the same key for a given row
 * count, so each sets its own scroll position where its timing depends on it. countCalls instead
 * builds its own window and puts a counting model over a second DBAccess in the table.
 */
#include "windowbench.h"

#include "benchsupport.h"
#include "dbaccess.h"
#include "openwindow.h"
#include "traintablemodel.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QScrollBar>
#include <QTableView>

namespace bench {

// Counts the questions the view asks; everything else is the window's own model.
class CountingModel : public TrainTableModel
{
public:
    using TrainTableModel::TrainTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        ++rowCountCalls;
        return TrainTableModel::rowCount(parent);
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        ++dataCalls;
        return TrainTableModel::data(index, role);
    }
    void reset() { rowCountCalls = dataCalls = 0; }

    // Mutable because the const overrides of rowCount and data increment them.
    mutable long rowCountCalls = 0;
    mutable long dataCalls = 0;
};

void paintWindow(benchmark::State &state, int rows)
{
    OpenWindow &open = windowFor(QString("view-%1").arg(rows), [rows] { return catalogue(rows); });
    QImage image(open.window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        open.window.render(&image);
}

void scrollOnePage(benchmark::State &state, int rows)
{
    OpenWindow &open = windowFor(QString("view-%1").arg(rows), [rows] { return catalogue(rows); });
    QScrollBar *bar = open.table->verticalScrollBar();
    for (auto _ : state) {
        // At the bottom a page down would move nothing, so the view is rewound first, with the
        // clock stopped.
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            open.table->scrollToTop();
            settle();
            state.ResumeTiming();
        }
        pageDown(open.table);
    }
}

void scrollToEnd(benchmark::State &state, int rows)
{
    OpenWindow &open = windowFor(QString("view-%1").arg(rows), [rows] { return catalogue(rows); });
    for (auto _ : state) {
        state.PauseTiming();
        open.table->scrollToTop();
        settle();
        state.ResumeTiming();
        open.table->scrollToBottom();
        // Inside the timed part, so work the jump leaves to settle is measured too.
        settle();
    }
}

CallCounts countCalls(int rows)
{
    OpenWindow open(catalogue(rows));
    DBAccess db(catalogue(rows).toUtf8().constData(), false);
    CountingModel counting(&db, nullptr);
    open.table->setModel(&counting);
    // The widths Consistra::db_opened sets; they affect how many columns are visible, and so the
    // data calls.
    open.table->setColumnWidth(0, 120);
    open.table->setColumnWidth(4, 400);
    QImage image(open.window.size(), QImage::Format_ARGB32_Premultiplied);
    CallCounts counts {};
    // The layouts and the first paint after a new model run from the event loop.
    counting.reset();
    settle();
    counts.firstPaintRowCount = counting.rowCountCalls;
    counts.firstPaintData = counting.dataCalls;
    counting.reset();
    open.window.render(&image);
    counts.paintRowCount = counting.rowCountCalls;
    counts.paintData = counting.dataCalls;
    // Not counted: the page measured next starts from an already scrolled view.
    pageDown(open.table);
    counting.reset();
    pageDown(open.table);
    counts.pageRowCount = counting.rowCountCalls;
    counts.pageData = counting.dataCalls;
    // counting and db are destroyed before open, so the table drops the model while it still
    // exists.
    open.table->setModel(nullptr);
    return counts;
}

} // namespace bench
