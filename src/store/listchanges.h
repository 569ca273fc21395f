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
// copied. The list is not changed here. Where the list is in train_id order, as the rows
// come, it is walked alongside them: the cost is that of the records the rows cover.
class ListChanges
{
public:
    using List = std::vector<std::unique_ptr<TrainRecord>>;

    // Against the whole list.
    explicit ListChanges(const List &list);
    // Against the records from position first on, which the caller knows to be in train_id
    // order: one part of a read, whose rows all lie past the records before first.
    ListChanges(const List &list, size_t first);

    void take(const RowImage &row);
    // Call once after the last row: the records up to the end of the list were read.
    void finish();
    // The same where the rows read cover only the records before position last.
    void finish(size_t last);

    // Positions in the list as it was, ascending, as runs of [first, last].
    const std::vector<std::pair<int, int>> &removedRuns() const;
    // New values by position in the list as it was, ascending; none of them is removed.
    std::vector<std::pair<int, TrainRecord>> &changed();
    // Rows no record holds, in the file's order.
    List &added();
    const std::vector<std::pair<int, TrainRecord>> &changedValues() const { return changes; }
    const List &addedRows() const { return additions; }

private:
    static bool holds(const TrainRecord &record, const RowImage &row);
    // Walking in step: false once the rows or the list turn out not to be in order.
    bool takeInOrder(const RowImage &row);
    void leaveOrder();
    int findUnseen(int32_t id);
    void match(size_t position, const RowImage &row);
    void noteRemoved(size_t position);

    const List &list;
    const size_t first;
    bool inOrder;
    size_t cursor;
    bool anyRow = false;
    int32_t lastRowId = 0;
    // Out of order only: which records of [first, end) a row took, and by train_id.
    std::vector<bool> seen;
    int32_t largestId = 0;
    std::vector<std::pair<int32_t, int>> byId;

    std::vector<std::pair<int, int>> removed;
    std::vector<std::pair<int, TrainRecord>> changes;
    List additions;
};

#endif // LISTCHANGES_H
