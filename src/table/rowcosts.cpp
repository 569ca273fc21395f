/*
 * Keeps one cost term for each model row and a running sum over the shown ones. The first call of
 * total reads every record; until then show, hide and the row notices do nothing. After that the
 * notices keep the terms in step by row number, while show, hide and changed adjust the sum one
 * term at a time.
 */
#include "rowcosts.h"

#include "trainrecord.h"
#include "trainrows.h"

CostTerm RowCosts::of(int row) const
{
    const TrainRecord *record = model ? model->record(row) : nullptr;
    return record ? CostTerm::of(record->getCost()) : CostTerm();
}

void RowCosts::use(const TrainRows *rows)
{
    model = rows;
    clear();
}

void RowCosts::clear()
{
    known = false;
    // Swapping with an empty vector lets the memory go, which terms.clear() would keep.
    std::vector<CostTerm>().swap(terms);
    sum = CostSum();
}

const CostSum &RowCosts::total(int rows, const std::vector<int> &shown)
{
    if (!known) {
        terms.resize(static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row)
            terms[static_cast<size_t>(row)] = of(row);
        known = true;
        // known has to be true by now, or recount would do nothing. shown is read on this first
        // call only; later calls return the sum as kept since.
        recount(shown);
    }
    return sum;
}

void RowCosts::show(int row)
{
    if (known)
        sum.add(terms[static_cast<size_t>(row)]);
}

void RowCosts::hide(int row)
{
    if (known)
        sum.subtract(terms[static_cast<size_t>(row)]);
}

void RowCosts::inserted(int first, int last)
{
    if (!known)
        return;
    std::vector<CostTerm> added;
    added.reserve(static_cast<size_t>(last - first + 1));
    for (int row = first; row <= last; ++row)
        added.push_back(of(row));
    terms.insert(terms.begin() + first, added.begin(), added.end());
}

void RowCosts::removed(int first, int last)
{
    // The sum is left alone: a shown row has to go through hide while its term still stands at its
    // old number.
    if (known)
        terms.erase(terms.begin() + first, terms.begin() + last + 1);
}

void RowCosts::changed(const RowRuns &runs)
{
    if (!known)
        return;
    for (const auto &[first, last] : runs) {
        for (int row = first; row <= last; ++row) {
            const CostTerm now = of(row);
            CostTerm &was = terms[static_cast<size_t>(row)];
            if (shownAt[static_cast<size_t>(row)] >= 0) {
                sum.subtract(was);
                sum.add(now);
            }
            was = now;
        }
    }
}

void RowCosts::renumbered(const std::vector<int> &newRowOfOld, const std::vector<int> &)
{
    if (!known)
        return;
    const auto rows = static_cast<size_t>(model->rowCount());
    // If old rows 0, 1, 2 become 1, -1, 0, terms 0 and 2 move to places 1 and 0 and term 1 is
    // dropped; a row that no old one reached is read from the model.
    std::vector<CostTerm> moved(rows);
    std::vector<char> reached(rows, 0);
    for (size_t old = 0; old < newRowOfOld.size() && old < terms.size(); ++old) {
        const int now = newRowOfOld[old];
        if (now >= 0 && static_cast<size_t>(now) < rows) {
            moved[static_cast<size_t>(now)] = terms[old];
            reached[static_cast<size_t>(now)] = 1;
        }
    }
    for (size_t row = 0; row < rows; ++row) {
        if (!reached[row])
            moved[row] = of(static_cast<int>(row));
    }
    terms.swap(moved);
}

void RowCosts::recount(const std::vector<int> &shown)
{
    if (!known)
        return;
    sum = CostSum();
    for (int row : shown)
        sum.add(terms[static_cast<size_t>(row)]);
}
