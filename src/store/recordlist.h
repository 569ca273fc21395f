#ifndef RECORDLIST_H
#define RECORDLIST_H

#include "trainrecord.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class RecordListListener;

// The records of a catalogue in list order, owned. Every change is announced to the
// listener before and after it is made, so that views always see a consistent list.
class RecordList
{
public:
    using List = std::vector<std::unique_ptr<TrainRecord>>;
    // A record and the row it is to take in the list after the change.
    using Placed = std::pair<int, std::unique_ptr<TrainRecord>>;

    void setListener(RecordListListener *listener);

    int size() const { return static_cast<int>(records.size()); }
    const TrainRecord *at(int row) const { return records[static_cast<size_t>(row)].get(); }
    // For a caller that changes the record itself and then has it written back, which
    // announces it.
    TrainRecord *toEdit(int row) { return records[static_cast<size_t>(row)].get(); }
    const List &all() const { return records; }
    // The row of a record of this list, or -1.
    int rowOf(const TrainRecord *record) const;
    int rowOfId(int32_t id) const;
    // The rows whose records have one of these train_ids, ascending.
    std::vector<int> rowsOfIds(std::vector<int32_t> ids) const;
    // The first row whose train_id is above id, found by a binary search as if the list were
    // in train_id order; where it is not, the row found is only a guess.
    int firstAbove(int64_t id) const;
    // Makes room for more rows, so that adding them later cannot fail.
    void reserve(size_t rows);

    // The list replaced whole (a load).
    void reset(List rows);
    // A run of rows put in at first; first == size() appends.
    void insert(int first, List rows);
    void append(List rows) { insert(size(), std::move(rows)); }
    void remove(int first, int last);
    // Rows removed, ascending and unique: one run or a renumbering, announced once.
    void removeRows(const std::vector<int> &rows);
    // Scattered removals and insertions in one pass: newRowOfOld as the listener gets it,
    // each inserted record with its row in the new list.
    void renumber(const std::vector<int> &newRowOfOld, std::vector<Placed> insertions);
    // New values for the record of a row, in place, so that borrowed pointers stay valid.
    void replace(int row, TrainRecord values);
    // The same for many rows, ascending and unique: all of them written, then announced once.
    void replaceAll(std::vector<std::pair<int, TrainRecord>> changes);
    // Records put in at their places in train_id order, each before the first record of a
    // larger train_id; one run is announced as an insertion. Gives the first one's row.
    int insertInIdOrder(List rows);
    // Announces a row whose record was given new values in place.
    void changed(int row);

private:
    List records;
    RecordListListener *listener = nullptr;
};

#endif // RECORDLIST_H
