#ifndef SORTEDORDER_H
#define SORTEDORDER_H

#include "rowindex.h"
#include "rowsorter.h"

#include <Qt>

#include <functional>
#include <vector>

class TrainRows;

// Every row of a train model in the order of one column, kept exact while rows are added,
// removed and changed, so that a find can walk it instead of sorting again. Unsorted, the
// order is the list's own.
class SortedOrder : public RowIndex
{
public:
    explicit SortedOrder(const TrainRows &model);

    // A column of -1: the list's own order.
    void sortBy(int column, Qt::SortOrder direction);
    int column() const { return sortColumn; }
    Qt::SortOrder direction() const { return sortDirection; }
    // Every row in order.
    std::vector<int> rows() const;
    void clear() { order.clear(); }

    // Where row goes among rows, themselves in this order.
    size_t placeAmong(const std::vector<int> &rows, int row) const;
    // The same, as if rows did not hold the entries that skipped is true for (a few, which
    // may be out of order).
    size_t placeAmong(const std::vector<int> &rows, int row,
                      const std::function<bool(int)> &skipped) const;
    // Whether rows[at] stands in order between the nearest entries around it that skipped
    // is false for.
    bool inPlace(const std::vector<int> &rows, size_t at,
                 const std::function<bool(int)> &skipped) const;
    // rows with more placed among them: more sorted, then each one found by a search, so
    // that k rows cost k log k + k log n comparisons and one copy of rows.
    std::vector<int> merged(const std::vector<int> &rows, std::vector<int> more) const;

    // The model's rows changed; the order follows. Rows given new values are taken out and
    // merged back in one pass.
    void inserted(int first, int last) override;
    void removed(int first, int last) override;
    void changed(const RowRuns &runs) override;
    void renumbered(const std::vector<int> &newRowOfOld, const std::vector<int> &added) override;
    // Rows renumbered in their order, those that left dropped.
    static std::vector<int> renumberedRows(const std::vector<int> &rows,
                                           const std::vector<int> &newRowOfOld);

private:
    RowSorter sorter() const { return RowSorter(model, sortColumn, sortDirection); }
    void place(std::vector<int> rows);
    // Merges more, already in this order, into rows.
    std::vector<int> mergedSorted(const std::vector<int> &rows, const std::vector<int> &more) const;

    const TrainRows &model;
    int sortColumn = -1;
    Qt::SortOrder sortDirection = Qt::AscendingOrder;
    std::vector<int> order;
};

#endif // SORTEDORDER_H
