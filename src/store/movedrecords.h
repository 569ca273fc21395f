#ifndef MOVEDRECORDS_H
#define MOVEDRECORDS_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Connection;
class ListChanges;
class RecordList;
class TrainRecord;
class TrainsTable;

// The records outside one part of a follow's read that hold the values of a row the part
// found changed or new. Such a row may have been given another train_id by the same commit
// that gave its old id to another row or took a row's id: it shows under its new id, while
// the record of its old one, read at an earlier moment, still holds its values. Those records
// are read again as of the part's moment.
class MovedRecords
{
public:
    MovedRecords(Connection &connection, TrainsTable &table, const RecordList &list);
    ~MovedRecords();

    MovedRecords(const MovedRecords &) = delete;
    MovedRecords &operator=(const MovedRecords &) = delete;

    // Inside the part's transaction, with the list as it was: the part covers the records
    // from position first up to last.
    void reread(const ListChanges &changes, size_t first, size_t last);
    // The rows of the list to remove and the new values, added to those the part found;
    // true if any record read again is still in the list.
    bool addTo(std::vector<int> &removed, std::vector<std::pair<int, TrainRecord>> &changed);

private:
    Connection &connection;
    TrainsTable &table;
    const RecordList &list;
    // By train_id: the row as of the part's moment, or none where it is gone.
    std::vector<std::pair<int32_t, std::unique_ptr<TrainRecord>>> found;
};

#endif // MOVEDRECORDS_H
