#ifndef TOTALS_H
#define TOTALS_H

#include "costsum.h"

#include <cstdint>

// One row's Cost as the file stores it. Only an integer or NULL adds up exactly: a real or a
// text turns SQL's SUM into a real, which no running total can follow.
struct StoredCost
{
    int64_t value = 0;
    bool exact = true;
};

// The number of rows of Trains and the sum of their Cost, kept in step with each change so
// that they need not be asked of the file again.
class Totals
{
public:
    void addRow(StoredCost cost);
    void removeRow(StoredCost cost);
    void changeCost(StoredCost from, StoredCost to);
    // A row count asked of the file, with no sum known yet.
    void setCount(int rows);
    void setCost(const CostSum &sum);
    // Nothing known: the file has to be asked.
    void forget();

    bool countKnown() const { return hasCount; }
    bool costKnown() const { return hasCost; }
    int count() const { return rows; }
    const CostSum &cost() const { return sum; }

private:
    void addCost(StoredCost cost, bool subtract);

    bool hasCount = true;
    bool hasCost = true;
    int rows = 0;
    CostSum sum;
};

#endif // TOTALS_H
