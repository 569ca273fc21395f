#ifndef STEPWRITER_H
#define STEPWRITER_H

#include "extravalues.h"
#include "recordlist.h"
#include "storedvalues.h"
#include "totals.h"
#include "traincolumns.h"
#include "trainrecord.h"

#include <cstdint>
#include <memory>
#include <vector>

class Connection;
class TrainsTable;

// The writes that take a step of the user back or make it again, each run inside the write
// transaction of one DBAccess command. Each first finds the rows as the step left them and
// throws StepRefused when another program's work is in the way; the transaction is then
// rolled back, so nothing is written. Rows are StoredValues of StoredValues::rowColumns
// values each.
class StepWriter
{
public:
    StepWriter(Connection &connection, const TrainsTable &table);

    // About the bytes of the texts of these rows' records as stored, ahead of reading them.
    static size_t textBytes(const RecordList &records, const std::vector<int> &rows);

    // Deletes the rows of these train_ids (ascending, each once), each read as stored first
    // and appended to rows. Many of the file's rows are read in one pass over their range and
    // go a run of neighbours at a time; few, one by one. Refuses a train_id that more than one
    // row holds. The file's other columns of those rows go to extra. Gives the number of rows
    // deleted.
    int64_t deleteRows(const std::vector<int32_t> &ids, StoredValues &rows, ExtraValues &extra,
                       Totals &kept, bool onePass);
    // Inserts the rows with their own train_ids and values; refuses when a row of the file
    // holds one of those train_ids. Gives the records of the rows, in the rows' order.
    RecordList::List putBack(const StoredValues &rows, const ExtraValues &extra, Totals &kept);
    // Deletes the rows; refuses unless each is in the file, alone with its train_id, with
    // exactly its stored values, those of extra included.
    void removeStored(const StoredValues &rows, const ExtraValues &extra, Totals &kept);
    // Writes values[to] into the field of row id; refuses unless the field holds
    // values[from]. Gives the row's record as the file holds it afterwards.
    std::unique_ptr<TrainRecord> restoreCell(int32_t id, TrainField field,
                                             const StoredValues &values, size_t from, size_t to,
                                             Totals &kept);

private:
    // The record a load would make of the row.
    std::unique_ptr<TrainRecord> recordOf(Statement &decode, const StoredValues &rows, size_t row,
                                          StoredCost *cost) const;

    Connection &connection;
    const TrainsTable &table;
};

#endif // STEPWRITER_H
