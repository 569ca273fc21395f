/*
 * Searches the model's rows for the folded needle in slices run by a zero-interval timer. A slice
 * first folds cells that are not folded yet, then fills matched from the first row on; finished is
 * emitted once matchedRows reaches the end. Row changes go to the folded cells first and then
 * start a running search over.
 */
#include "rowfinder.h"

#include "textfold.h"
#include "trainrows.h"

#include <QElapsedTimer>

#include <algorithm>
#include <climits>

namespace {

// The time after which a step yields to the event loop.
constexpr int stepMillis = 12;

} // namespace

RowFinder::RowFinder(const TrainRows &model, QObject *parent)
    : QObject(parent), model(model), folded(model)
{
    timer.setSingleShot(true);
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [this] { step(); });
}

void RowFinder::setText(const QString &text)
{
    folded.setNeedle(TextFold::of(text.toStdString()));
}

bool RowFinder::matches(int row) const
{
    if (folded.needleEmpty())
        return true;
    // A row past the folded part has all the remaining rows folded within this call; folded is
    // mutable for that.
    if (row >= folded.built())
        folded.buildMore(INT_MAX);
    return folded.contains(row);
}

void RowFinder::start()
{
    restart();
    // The first rows at once: a catalogue of up to one step's rows is searched before the
    // call returns, a larger one goes on from the event loop.
    step(2);
}

void RowFinder::restart()
{
    running = true;
    // step takes its row count from the size of matched, so a search can't go on across a change
    // of the row count without a restart.
    matched.assign(static_cast<size_t>(model.rowCount()), 0);
    matchedRows = 0;
    timer.start();
}

void RowFinder::stop()
{
    timer.stop();
    running = false;
}

void RowFinder::step(int chunks)
{
    if (!running)
        return;
    QElapsedTimer clock;
    clock.start();
    const int rows = static_cast<int>(matched.size());
    do {
        // The continue still passes the loop's condition, so a chunk folded counts like one
        // searched: step(2) can fold and then search 8192 rows.
        if (folded.built() < rows) {
            folded.buildMore(stepRows);
            continue;
        }
        const int end = std::min(rows, matchedRows + stepRows);
        for (int row = matchedRows; row < end; ++row)
            matched[static_cast<size_t>(row)] = folded.contains(row);
        matchedRows = end;
    } while (matchedRows < rows && clock.elapsed() < stepMillis && --chunks != 0);
    if (matchedRows < rows) {
        timer.start();
        return;
    }
    // Stopped before the signal: this cancels the timer that restart set, and a search begun by a
    // slot of finished is not stopped again.
    stop();
    emit finished();
}

void RowFinder::restartIfRunning()
{
    if (running)
        restart();
}

void RowFinder::inserted(int first, int last)
{
    folded.inserted(first, last);
    restartIfRunning();
}

void RowFinder::removed(int first, int last)
{
    folded.removed(first, last);
    restartIfRunning();
}

void RowFinder::changed(const RowRuns &runs)
{
    for (const auto &[first, last] : runs)
        folded.changed(first, last);
    restartIfRunning();
}

void RowFinder::renumbered(const std::vector<int> &newRowOfOld, const std::vector<int> &)
{
    folded.renumbered(newRowOfOld);
    restartIfRunning();
}

void RowFinder::forget()
{
    folded.clear();
}
