/*
 * Adjusts a row count and a sum of costs by each change, with a flag beside each figure that tells
 * whether it can be relied on.
 */
#include "totals.h"

void Totals::addRow(StoredCost cost)
{
    ++rows;
    addCost(cost, false);
}

void Totals::removeRow(StoredCost cost)
{
    --rows;
    addCost(cost, true);
}

void Totals::changeCost(StoredCost from, StoredCost to)
{
    addCost(from, true);
    addCost(to, false);
}

void Totals::setCount(int count)
{
    rows = count;
    hasCount = true;
}

void Totals::setCost(const CostSum &cost)
{
    sum = cost;
    hasCost = true;
}

void Totals::forget()
{
    hasCount = false;
    hasCost = false;
}

void Totals::addCost(StoredCost cost, bool subtract)
{
    // Past 64 bits SQL's SUM fails: the file must be asked again.
    if (subtract)
        sum.subtract(CostTerm::whole(cost.value));
    else
        sum.add(CostTerm::whole(cost.value));
    // Later changes still alter the sum but never set the flag again, even if the sum comes back
    // into range; setCost does that.
    if (!cost.exact || !sum.fitsInt64())
        hasCost = false;
}
