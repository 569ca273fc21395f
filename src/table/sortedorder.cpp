/*
 * Keeps a list of the model's rows sorted by one column and edits it as rows come, leave or
 * change, sorting afresh only where it must. An update first renumbers the entries of order or
 * takes some out, then place merges in the rows that need a position. The queries work on lists
 * the caller passes, with the same comparison. Unsorted, order stays empty and row numbers are
 * compared instead.
 */
#include "sortedorder.h"

#include "trainrows.h"

#include <algorithm>
#include <numeric>

SortedOrder::SortedOrder(const TrainRows &model) : model(model) { }

void SortedOrder::sortBy(int column, Qt::SortOrder direction)
{
    // A column outside the model counts as unsorted and is stored as -1, which the other methods
    // test for.
    sortColumn = column >= 0 && column < model.columnCount() ? column : -1;
    sortDirection = direction;
    order = sortColumn >= 0 ? sorter().sorted() : std::vector<int>();
}

std::vector<int> SortedOrder::rows() const
{
    if (sortColumn >= 0)
        return order;
    std::vector<int> all(static_cast<size_t>(model.rowCount()));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

size_t SortedOrder::placeAmong(const std::vector<int> &rows, int row) const
{
    // rows must already be in order, as a binary search finds the first entry not before row.
    // Unsorted, row 5 among {1, 4, 8} gives 2.
    if (sortColumn < 0)
        return static_cast<size_t>(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
    const RowSorter by = sorter();
    return static_cast<size_t>(
        std::partition_point(rows.begin(), rows.end(),
                             [&](int other) { return by.before(other, row); })
        - rows.begin());
}

size_t SortedOrder::placeAmong(const std::vector<int> &rows, int row,
                               const std::function<bool(int)> &skipped) const
{
    const RowSorter by = sorter();
    const auto earlier
        = [&](int other) { return sortColumn < 0 ? other < row : by.before(other, row); };
    // A skipped entry goes with the nearest one above it that is not (the top: before the
    // row), as the user's own rows stay below the row they are below: the test stays monotone.
    size_t low = 0, high = rows.size();
    while (low < high) {
        // Unsorted, with 9 skipped in {2, 9, 5} and row 4: middle 1 probes back to 2, which is
        // earlier, so low becomes 2; then 5 is not earlier, and the place is 2, below the skipped
        // 9.
        const size_t middle = low + (high - low) / 2;
        size_t probe = middle;
        while (probe > 0 && skipped(rows[probe]))
            --probe;
        if (skipped(rows[probe]) || earlier(rows[probe]))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool SortedOrder::inPlace(const std::vector<int> &rows, size_t at,
                          const std::function<bool(int)> &skipped) const
{
    const RowSorter by = sorter();
    const int row = rows[at];
    const auto before = [&](int a, int b) { return sortColumn < 0 ? a < b : by.before(a, b); };
    // The test comes before the decrement, so the unsigned index stops at 0.
    for (size_t above = at; above-- > 0;) {
        if (skipped(rows[above]))
            continue;
        if (!before(rows[above], row))
            return false;
        break;
    }
    for (size_t below = at + 1; below < rows.size(); ++below) {
        if (skipped(rows[below]))
            continue;
        return before(row, rows[below]);
    }
    return true;
}

// more is sorted, so a search can start where the last one ended. Unsorted, {1, 4, 8} with {2, 9}
// copies 1, adds 2, copies 4 and 8, then adds 9.
std::vector<int> SortedOrder::mergedSorted(const std::vector<int> &rows,
                                           const std::vector<int> &more) const
{
    std::vector<int> result;
    result.reserve(rows.size() + more.size());
    const RowSorter by = sorter();
    auto from = rows.begin();
    for (int row : more) {
        const auto to = std::partition_point(from, rows.end(), [&](int other) {
            return sortColumn < 0 ? other < row : by.before(other, row);
        });
        result.insert(result.end(), from, to);
        result.push_back(row);
        from = to;
    }
    result.insert(result.end(), from, rows.end());
    return result;
}

std::vector<int> SortedOrder::merged(const std::vector<int> &rows, std::vector<int> more) const
{
    if (sortColumn < 0) {
        std::sort(more.begin(), more.end());
    } else {
        const RowSorter by = sorter();
        std::sort(more.begin(), more.end(), [&](int a, int b) { return by.before(a, b); });
    }
    return mergedSorted(rows, more);
}

void SortedOrder::place(std::vector<int> rows)
{
    if (sortColumn < 0 || rows.empty())
        return;
    // Many rows (an Undo of a large Delete, an import): sorted by their packed keys, as a
    // header click does, then merged in one pass, costs less than a search for each; the rows
    // in place are not sorted again.
    if (rows.size() > 64 && rows.size() >= order.size() / 32) {
        order = sorter().merged(order, std::move(rows));
        return;
    }
    // In an order of 6400 rows, a batch of 200 takes the merge above and one of 199 comes here.
    order = merged(order, std::move(rows));
}

void SortedOrder::inserted(int first, int last)
{
    if (sortColumn < 0)
        return;
    const int count = last - first + 1;
    // Shifted before place runs, so that its comparisons use the model's present row numbers.
    // Inserting 2 to 3 turns {4, 0, 2} into {6, 0, 4}.
    for (int &row : order) {
        if (row >= first)
            row += count;
    }
    std::vector<int> added(static_cast<size_t>(count));
    std::iota(added.begin(), added.end(), first);
    place(std::move(added));
}

void SortedOrder::removed(int first, int last)
{
    if (sortColumn < 0)
        return;
    const int count = last - first + 1;
    // Erasing has to come before shifting: removing 1 to 2 from {3, 1, 0, 2} leaves {3, 0}, then
    // {1, 0}. Shifted first, row 3 would become 1 and be erased.
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](int row) { return row >= first && row <= last; }),
                order.end());
    for (int &row : order) {
        if (row > last)
            row -= count;
    }
}

void SortedOrder::changed(const RowRuns &runs)
{
    if (sortColumn < 0 || runs.empty())
        return;
    // The runs must not overlap, or a row would be listed here, and so merged back, twice.
    std::vector<int> rows;
    for (const auto &[first, last] : runs) {
        for (int row = first; row <= last; ++row)
            rows.push_back(row);
    }
    // Out in one pass, whatever their number, then merged back.
    std::vector<char> leaving(static_cast<size_t>(model.rowCount()), 0);
    for (int row : rows)
        leaving[static_cast<size_t>(row)] = 1;
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](int row) { return leaving[static_cast<size_t>(row)] != 0; }),
                order.end());
    place(rows);
}

void SortedOrder::renumbered(const std::vector<int> &newRowOfOld, const std::vector<int> &added)
{
    if (sortColumn < 0)
        return;
    // Ties are ordered by row: a renumbering that reorders the rows kept needs a sort again.
    int previous = -1;
    for (int now : newRowOfOld) {
        if (now >= 0 && now < previous) {
            sortBy(sortColumn, sortDirection);
            return;
        }
        // A row that left (-1) does not lower previous: {0, -1, 1} keeps its order, while {1, 0}
        // is sorted again.
        previous = std::max(previous, now);
    }
    order = renumberedRows(order, newRowOfOld);
    place(added);
}

// The result keeps the order of rows, and a row past the end of newRowOfOld is dropped like one
// mapped to -1.
std::vector<int> SortedOrder::renumberedRows(const std::vector<int> &rows,
                                             const std::vector<int> &newRowOfOld)
{
    std::vector<int> kept;
    kept.reserve(rows.size());
    for (int row : rows) {
        const int now = static_cast<size_t>(row) < newRowOfOld.size() ? newRowOfOld[row] : -1;
        if (now >= 0)
            kept.push_back(now);
    }
    return kept;
}
