#ifndef ROWINDEX_H
#define ROWINDEX_H

#include "trainrows.h"

#include <vector>

// What a proxy keeps for each row of its model (costs, folded cells, a sorted order), kept
// in step with the rows: the proxy tells each of its indexes every batch once, all in the
// same order, after the model's rows changed and before anything is shown.
class RowIndex
{
public:
    virtual ~RowIndex() = default;

    virtual void inserted(int first, int last) = 0;
    virtual void removed(int first, int last) = 0;
    // Rows given new values, the runs ascending.
    virtual void changed(const RowRuns &runs) = 0;
    // added: the rows new to the list after the renumbering, ascending.
    virtual void renumbered(const std::vector<int> &newRowOfOld, const std::vector<int> &added) = 0;

protected:
    RowIndex() = default;
    RowIndex(const RowIndex &) = default;
    RowIndex &operator=(const RowIndex &) = default;
};

#endif // ROWINDEX_H
