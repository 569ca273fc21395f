#ifndef ROWCOSTS_H
#define ROWCOSTS_H

#include "costsum.h"

#include <vector>

class TrainRows;

// Each model row's cost and the total of the rows shown, kept as rows show, hide and change.
// Nothing is read before the total is first asked for: an open walks no record for a figure
// that no one reads until a find is typed.
class RowCosts
{
public:
    // Forgets every cost, to be read again when next asked for.
    void clear();
    void inserted(const TrainRows &model, int first, int last);
    void removed(int first, int last);
    // The row's cost read again; the total follows where the row is shown.
    void changed(const TrainRows &model, int row, bool shown);
    // The costs follow a renumbering of the model's rows.
    void renumbered(const TrainRows &model, const std::vector<int> &newRowOfOld);

    void show(int row);
    void hide(int row);
    // The total of exactly these rows.
    void recount(const std::vector<int> &shown);
    // The total of the rows shown, which are these of the model's first rows; every cost
    // read the first time.
    const CostSum &total(const TrainRows &model, int rows, const std::vector<int> &shown);

private:
    static CostTerm of(const TrainRows &model, int row);

    bool known = false;
    std::vector<CostTerm> terms;
    CostSum sum;
};

#endif // ROWCOSTS_H
