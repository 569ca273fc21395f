#ifndef OWNROWS_H
#define OWNROWS_H

#include <functional>
#include <vector>

// The rows the user's own action showed (a new record revealed, an edit kept in place): they
// stay shown where they are while the rows around them are placed again, until the user
// sorts or finds again. Kept as model rows, in step with the model's inserts and removals.
class OwnRows
{
public:
    bool empty() const { return rows.empty(); }
    bool contains(int row) const;
    void add(int row);
    void clear() { rows.clear(); }
    // The rows from first to last are no longer the user's (another program changed them).
    void drop(int first, int last);

    void inserted(int first, int last);
    void removed(int first, int last);
    void renumbered(const std::vector<int> &newRowOfOld);

    // after, a new order of the rows shown, with each own row of before put back right below
    // the row it sat below there: the nearest one above it that is not own and for which stays
    // is true (the top when none). Own rows that after holds are taken out first.
    std::vector<int> keptIn(const std::vector<int> &before, std::vector<int> after,
                            const std::function<bool(int)> &stays) const;

private:
    // Ascending.
    std::vector<int> rows;
};

#endif // OWNROWS_H
