#ifndef ROWCOSTS_H
#define ROWCOSTS_H

#include "costsum.h"

#include <vector>

class TrainTableModel;

// Each model row's cost, read once, and the total of the rows shown, kept as rows show,
// hide and change.
class RowCosts
{
public:
    // Every row's cost read again; nothing shown.
    void read(const TrainTableModel &model);
    void clear();
    void inserted(const TrainTableModel &model, int first, int last);
    void removed(int first, int last);
    // The row's cost read again; the total follows where the row is shown.
    void changed(const TrainTableModel &model, int row, bool shown);
    // The costs follow a renumbering of the model's rows; gives the rows new to the list.
    std::vector<int> renumbered(const TrainTableModel &model, const std::vector<int> &newRowOfOld);

    void show(int row) { sum.add(terms[static_cast<size_t>(row)]); }
    void hide(int row) { sum.subtract(terms[static_cast<size_t>(row)]); }
    // The total of exactly these rows.
    void recount(const std::vector<int> &shown);
    const CostSum &total() const { return sum; }

private:
    static CostTerm of(const TrainTableModel &model, int row);

    std::vector<CostTerm> terms;
    CostSum sum;
};

#endif // ROWCOSTS_H
