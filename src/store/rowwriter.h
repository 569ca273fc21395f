#ifndef ROWWRITER_H
#define ROWWRITER_H

#include "storedvalues.h"
#include "totals.h"
#include "traincolumns.h"
#include "trainrecord.h"

#include <cstdint>
#include <functional>
#include <memory>

class Connection;
class Statement;
class TrainsTable;

// The writes of one record's row, found by its train_id, run inside the write transaction
// of a DBAccess command. A row that is gone or shared with another record is refused, so
// that no change lands where the user did not make it.
class RowWriter
{
public:
    RowWriter(Connection &connection, const TrainsTable &table);

    // The row's Cost as stored, or none without the row.
    StoredCost storedCost(int32_t id) const;
    // Writes all five columns; gives the number of rows changed.
    int64_t writeAll(int32_t id, const TrainRecord &values) const;
    // Writes one column, bound by bind to the statement's first parameter, and reads the
    // whole row back, with what others wrote to its other columns. change gets the column as
    // stored before and after; cost, if given, the Cost as stored after.
    std::unique_ptr<TrainRecord> writeOne(int32_t id, TrainField field,
                                          const std::function<void(Statement &)> &bind,
                                          StoredValues &change, StoredCost *cost) const;

private:
    Connection &connection;
    const TrainsTable &table;
};

#endif // ROWWRITER_H
