#ifndef RECORDLISTLISTENER_H
#define RECORDLISTLISTENER_H

#include <utility>
#include <vector>

class Totals;

// Told before and after every change of a DBAccess's record list, with rows as list
// positions; the "about to" call comes while the list still holds the rows as they were.
class RecordListListener
{
public:
    virtual ~RecordListListener() = default;

    // A run of rows inserted at first..last of the new list.
    virtual void aboutToInsert(int first, int last) = 0;
    virtual void inserted() = 0;
    virtual void aboutToRemove(int first, int last) = 0;
    virtual void removed() = 0;
    // Many scattered removals and insertions in one pass. newRowOfOld[old] is the old row's
    // new position, or -1 if it was removed; rows the map does not reach are new.
    virtual void aboutToRenumber() = 0;
    virtual void renumbered(const std::vector<int> &newRowOfOld) = 0;
    // The records of these rows hold new values: runs of [first, last], ascending, all of
    // them written before this one call.
    virtual void changed(const std::vector<std::pair<int, int>> &runs) = 0;
    virtual void aboutToReset() = 0;
    virtual void reset() = 0;
    // The file's count and cost after a command or a follow; unknown figures say so.
    virtual void totalsUpdated(const Totals &totals);
};

#endif // RECORDLISTLISTENER_H
