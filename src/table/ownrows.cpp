/*
 * Keeps a list of row numbers in step with the model and weaves those rows back into a new order.
 * Lookups and range drops use binary search, so every change must leave the list ascending. keptIn
 * leaves the list itself as it is.
 */
#include "ownrows.h"

#include <algorithm>
#include <unordered_map>

bool OwnRows::contains(int row) const
{
    return std::binary_search(rows.begin(), rows.end(), row);
}

void OwnRows::add(int row)
{
    const auto at = std::lower_bound(rows.begin(), rows.end(), row);
    if (at == rows.end() || *at != row)
        rows.insert(at, row);
}

void OwnRows::drop(int first, int last)
{
    rows.erase(std::lower_bound(rows.begin(), rows.end(), first),
               std::upper_bound(rows.begin(), rows.end(), last));
}

void OwnRows::inserted(int first, int last)
{
    for (int &row : rows) {
        if (row >= first)
            row += last - first + 1;
    }
}

void OwnRows::removed(int first, int last)
{
    // Dropped before the shift, while the numbers are still old: removing 3 to 5 drops 4 and turns
    // 8 into 5, which a later drop would take too.
    drop(first, last);
    for (int &row : rows) {
        if (row > last)
            row -= last - first + 1;
    }
}

void OwnRows::renumbered(const std::vector<int> &newRowOfOld)
{
    std::vector<int> kept;
    for (int row : rows) {
        const int now = static_cast<size_t>(row) < newRowOfOld.size() ? newRowOfOld[row] : -1;
        if (now >= 0)
            kept.push_back(now);
    }
    // Renumbering can reverse rows, so the order is restored.
    std::sort(kept.begin(), kept.end());
    rows.swap(kept);
}

std::vector<int> OwnRows::keptIn(const std::vector<int> &before, std::vector<int> after,
                                 const std::function<bool(int)> &stays) const
{
    if (rows.empty())
        return after;
    // The own rows below each row (-1: the top), in the order shown.
    std::unordered_map<int, std::vector<int>> below;
    int above = -1;
    // With own rows 2 and 9, before 4, 9, 2, 7 and after 7, 4, both hang below 4 if it stays, and
    // the result is 7, 4, 9, 2.
    for (int row : before) {
        if (contains(row))
            below[above].push_back(row);
        else if (stays(row))
            above = row;
    }
    std::vector<int> result;
    result.reserve(after.size() + rows.size());
    const auto putBelow = [&](int row) {
        const auto own = below.find(row);
        if (own == below.end())
            return;
        result.insert(result.end(), own->second.begin(), own->second.end());
        // Erased once placed, so what remains in below at the end has found no row to follow.
        below.erase(own);
    };
    putBelow(-1);
    for (int row : after) {
        if (contains(row))
            continue;
        result.push_back(row);
        if (!below.empty())
            putBelow(row);
    }
    // Below a row that after does not hold: shown all the same, last.
    for (auto &[row, own] : below)
        result.insert(result.end(), own.begin(), own.end());
    return result;
}
