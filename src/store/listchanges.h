#ifndef LISTCHANGES_H
#define LISTCHANGES_H

#include "trainrecord.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// One Trains row as a record would hold it, read straight from a statement's columns.
struct RowImage
{
    int32_t id;
    std::string_view reportingMark;
    StoredNumber roadNumber;
    std::string_view type;
    StoredNumber cost;
    std::string_view notes;

    // A record of its own, with copies of the texts.
    std::unique_ptr<TrainRecord> record() const;
};

// What brings a record list in line with the file's rows: fed the file's rows one by one,
// it finds each row's record by train_id and notes the records that are gone, the ones
// whose values differ and the rows that no record holds yet. Only rows that differ are
// copied. The list is not changed here.
class ListChanges
{
public:
    using List = std::vector<std::unique_ptr<TrainRecord>>;

    explicit ListChanges(const List &list);

    // The first row will be near this position: a read that starts in the middle of the ids
    // and comes round to the start walks the list the same way, without a search.
    void startAt(size_t position);
    void take(const RowImage &row);
    // Call once after the last row.
    void finish();

    // Positions in the list as it was, ascending, as runs of [first, last].
    const std::vector<std::pair<int, int>> &removedRuns() const;
    // New values by position in the list as it was, ascending; none of them is removed.
    std::vector<std::pair<int, TrainRecord>> &changed();
    // Rows no record holds, in the file's order.
    List &added();

private:
    static bool holds(const TrainRecord &record, const RowImage &row);
    int findUnseen(int32_t id);

    const List &list;
    std::vector<bool> seen;
    size_t cursor = 0;
    int32_t largestId = 0;
    // train_id and position, sorted, built only when the rows come out of the list's order.
    std::vector<std::pair<int32_t, int>> byId;

    std::vector<std::pair<int, int>> removed;
    std::vector<std::pair<int, TrainRecord>> changes;
    List additions;
};

#endif // LISTCHANGES_H
