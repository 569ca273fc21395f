#ifndef ROWCOSTS_H
#define ROWCOSTS_H

#include "costsum.h"
#include "rowindex.h"

#include <vector>

class TrainRows;

// Each model row's cost and the total of the rows shown, kept as rows show, hide and change.
// Nothing is read before the total is first asked for: an open walks no record for a figure
// that no one reads until a find is typed.
class RowCosts : public RowIndex
{
public:
    // shownAt: where each model row is shown, or -1, as the proxy keeps it.
    explicit RowCosts(const std::vector<int> &shownAt) : shownAt(shownAt) { }

    // The model read, or null; every cost forgotten.
    void use(const TrainRows *rows);
    // Forgets every cost, to be read again when next asked for.
    void clear();
    // Changed rows' costs are read again; the total follows where they are shown.
    void inserted(int first, int last) override;
    void removed(int first, int last) override;
    void changed(const RowRuns &runs) override;
    void renumbered(const std::vector<int> &newRowOfOld, const std::vector<int> &added) override;

    void show(int row);
    void hide(int row);
    // The total of exactly these rows.
    void recount(const std::vector<int> &shown);
    // The total of the rows shown, which are these of the model's first rows; every cost
    // read the first time.
    const CostSum &total(int rows, const std::vector<int> &shown);

private:
    CostTerm of(int row) const;

    const std::vector<int> &shownAt;
    const TrainRows *model = nullptr;
    bool known = false;
    std::vector<CostTerm> terms;
    CostSum sum;
};

#endif // ROWCOSTS_H
