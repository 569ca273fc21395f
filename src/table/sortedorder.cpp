/*
 * Keeps the rows of a train model sorted by one column and mends that list as the model changes,
 * mostly without a full sort. The change functions first drop or renumber entries, then place the
 * new or changed rows by search or merge. Without a sort column the list stays empty and plain row
 * numbers give the order. Comparisons read the model's records, so the model must already be in
 * its new state when a change is reported.
 */
#include "sortedorder.h"

#include "traintablemodel.h"

#include <algorithm>
#include <numeric>

namespace {

// Up to this many rows are placed one by one; more are merged in one pass.
constexpr size_t fewRows = 64;

} // namespace

SortedOrder::SortedOrder(const TrainTableModel &model) : model(model) { }

void SortedOrder::sortBy(int column, Qt::SortOrder direction)
{
    // A column outside the model means unsorted, the same as -1.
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

// Gives the position of the first entry that doesn't come before row, or the end. In the list's
// own order, row 6 among {2, 5, 9} goes to 2.
size_t SortedOrder::placeAmong(const std::vector<int> &rows, int row) const
{
    if (sortColumn < 0)
        return static_cast<size_t>(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
    const RowSorter by = sorter();
    return static_cast<size_t>(
        std::partition_point(rows.begin(), rows.end(),
                             [&](int other) { return by.before(other, row); })
        - rows.begin());
}

// Serves for a row whose value has changed: its old entry may be out of order and would mislead
// the search. Positions from skip on are read one further, so {2, 9, 5} with skip 1 is searched as
// {2, 5}. The result counts places as if the entry were already taken out. rows must not be empty,
// because the upper bound is its size less one.
size_t SortedOrder::placeAmong(const std::vector<int> &rows, int row, size_t skip) const
{
    const RowSorter by = sorter();
    size_t low = 0, high = rows.size() - 1;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        const int other = rows[middle < skip ? middle : middle + 1];
        const bool earlier = sortColumn < 0 ? other < row : by.before(other, row);
        if (earlier)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// rows must already be in this order; more may come in any order.
std::vector<int> SortedOrder::merged(const std::vector<int> &rows, std::vector<int> more) const
{
    std::vector<int> result(rows.size() + more.size());
    if (sortColumn < 0) {
        std::sort(more.begin(), more.end());
        std::merge(rows.begin(), rows.end(), more.begin(), more.end(), result.begin());
    } else {
        const RowSorter by = sorter();
        const auto before = [&](int a, int b) { return by.before(a, b); };
        std::sort(more.begin(), more.end(), before);
        std::merge(rows.begin(), rows.end(), more.begin(), more.end(), result.begin(), before);
    }
    return result;
}

// The rows given must not be in order yet, and what is there must be sorted by the present values,
// or the searches go wrong.
void SortedOrder::place(std::vector<int> rows)
{
    if (sortColumn < 0 || rows.empty())
        return;
    if (rows.size() <= fewRows) {
        const RowSorter by = sorter();
        const auto before = [&](int a, int b) { return by.before(a, b); };
        for (int row : rows)
            order.insert(std::lower_bound(order.begin(), order.end(), row, before), row);
        return;
    }
    order = merged(order, std::move(rows));
}

void SortedOrder::inserted(int first, int last)
{
    if (sortColumn < 0)
        return;
    const int count = last - first + 1;
    // Renumbered before anything is placed, since comparisons look records up by their new
    // numbers. Adding rows 3 to 4 turns 3 into 5. The shift keeps the relative order of rows, so
    // ties stay right.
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
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](int row) { return row >= first && row <= last; }),
                order.end());
    for (int &row : order) {
        if (row > last)
            row -= count;
    }
}

void SortedOrder::changed(int first, int last)
{
    if (sortColumn < 0)
        return;
    // All changed rows leave before any is placed again; one left at its old place with a new
    // value would break the sorted order that the search relies on.
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](int row) { return row >= first && row <= last; }),
                order.end());
    std::vector<int> rows(static_cast<size_t>(last - first + 1));
    std::iota(rows.begin(), rows.end(), first);
    place(std::move(rows));
}

void SortedOrder::renumbered(const std::vector<int> &newRowOfOld, const std::vector<int> &added)
{
    if (sortColumn < 0)
        return;
    // Ties are ordered by row: a renumbering that reorders the rows kept needs a sort again.
    int previous = -1;
    for (int now : newRowOfOld) {
        // {0, 2, 1} steps back from 2 to 1 and is sorted afresh, while {0, -1, 1} only loses a row
        // and goes on below.
        if (now >= 0 && now < previous) {
            sortBy(sortColumn, sortDirection);
            return;
        }
        previous = std::max(previous, now);
    }
    std::vector<int> kept;
    kept.reserve(order.size());
    for (int row : order) {
        // A row beyond the end of the map counts as gone.
        const int now = static_cast<size_t>(row) < newRowOfOld.size() ? newRowOfOld[row] : -1;
        if (now >= 0)
            kept.push_back(now);
    }
    order.swap(kept);
    place(added);
}
