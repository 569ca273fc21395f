#include "rowcosts.h"

#include "trainrecord.h"
#include "traintablemodel.h"

CostTerm RowCosts::of(const TrainTableModel &model, int row)
{
    const TrainRecord *record = model.record(row);
    return record ? CostTerm::of(record->getCost()) : CostTerm();
}

void RowCosts::read(const TrainTableModel &model)
{
    clear();
    const int rows = model.rowCount();
    terms.resize(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
        terms[static_cast<size_t>(row)] = of(model, row);
}

void RowCosts::clear()
{
    terms.clear();
    sum = CostSum();
}

void RowCosts::inserted(const TrainTableModel &model, int first, int last)
{
    std::vector<CostTerm> added;
    added.reserve(static_cast<size_t>(last - first + 1));
    for (int row = first; row <= last; ++row)
        added.push_back(of(model, row));
    terms.insert(terms.begin() + first, added.begin(), added.end());
}

void RowCosts::removed(int first, int last)
{
    terms.erase(terms.begin() + first, terms.begin() + last + 1);
}

void RowCosts::changed(const TrainTableModel &model, int row, bool shown)
{
    const CostTerm now = of(model, row);
    CostTerm &was = terms[static_cast<size_t>(row)];
    if (shown) {
        sum.subtract(was);
        sum.add(now);
    }
    was = now;
}

std::vector<int> RowCosts::renumbered(const TrainTableModel &model,
                                      const std::vector<int> &newRowOfOld)
{
    const auto rows = static_cast<size_t>(model.rowCount());
    std::vector<CostTerm> moved(rows);
    std::vector<char> reached(rows, 0);
    for (size_t old = 0; old < newRowOfOld.size() && old < terms.size(); ++old) {
        const int now = newRowOfOld[old];
        if (now >= 0 && static_cast<size_t>(now) < rows) {
            moved[static_cast<size_t>(now)] = terms[old];
            reached[static_cast<size_t>(now)] = 1;
        }
    }
    std::vector<int> added;
    for (size_t row = 0; row < rows; ++row) {
        if (!reached[row]) {
            moved[row] = of(model, static_cast<int>(row));
            added.push_back(static_cast<int>(row));
        }
    }
    terms.swap(moved);
    return added;
}

void RowCosts::recount(const std::vector<int> &shown)
{
    sum = CostSum();
    for (int row : shown)
        sum.add(terms[static_cast<size_t>(row)]);
}
