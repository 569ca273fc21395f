#ifndef TRAINSTABLE_H
#define TRAINSTABLE_H

#include "dbexception.h"
#include "listchanges.h"
#include "totals.h"
#include "traincolumns.h"
#include "trainsshape.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Connection;
class Statement;

// The SQL that reads and writes Trains, with the column list written once, and the decoding
// of its rows. Nothing from outside reaches the SQL: every text is fixed.
class TrainsTable
{
public:
    static const char createSql[];

    explicit TrainsTable(Connection &connection);

    // Learns what Trains is; call inside the load's transaction.
    void learnShape();
    TrainsShape shape() const { return kind; }
    // Only where train_id is the rowid can a read go on where the last part of it ended.
    bool readsInParts() const { return kind == TrainsShape::TrainIdIsRowid; }

    // A guess at the number of rows, to make room for a read of them all: never below 0 nor
    // far above what the file can hold, and -1 where no guess is cheap (a view, WITHOUT
    // ROWID). Only ever a guess: other tools choose their rowids freely.
    int64_t sizeEstimate() const;

    // Every row, ORDER BY train_id.
    Statement selectAll() const;
    // At most rows rows with a train_id above after, ORDER BY train_id.
    Statement selectAfter(int64_t after, int rows) const;
    // The same, up to train_id last.
    Statement selectBetween(int64_t after, int64_t last, int rows) const;
    // Every train_id alone, ORDER BY train_id: which rows there are, without their values.
    Statement selectIds() const;
    // The rows of one train_id.
    Statement selectById(int32_t id) const;
    Statement selectCost() const;
    Statement update(TrainField field) const;
    Statement remove() const;
    // The columns of Trains beyond the six known ones that an insert can write (no generated
    // or hidden ones); none for a view.
    std::vector<std::string> otherColumns() const;
    // Those columns of the rows of one train_id.
    Statement selectOthersById(const std::vector<std::string> &names) const;
    // Inserts a row: the six columns in select order, then these.
    Statement insertWhole(const std::vector<std::string> &names) const;
    // Inserts the new record's row; where train_id is not the rowid, with an explicit one
    // above the largest. Gives the new row's train_id.
    int64_t insertNew() const;
    // The train_id above every integer one (at least 1), for rows given one of their own.
    int64_t nextFreeId() const;

    // One row of a select above; cost, if asked, is the Cost as stored.
    static RowImage decode(const Statement &row, StoredCost *cost = nullptr);
    // The same as a record of its own.
    static std::unique_ptr<TrainRecord> decodeRecord(const Statement &row, StoredCost *cost);
    static StoredCost storedCost(const Statement &row, int column);

private:
    // No row of a table takes fewer bytes of its file than this.
    static constexpr int minimumRowBytes = 8;

    Connection &connection;
    TrainsShape kind = TrainsShape::OtherRowid;
    // A name by which SQL reaches the rowid; empty where there is none.
    std::string rowid;
};

// A Cost as the running totals take it.
StoredCost costOf(const StoredNumber &cost);

// The refusal of a change that would reach several rows of one train_id.
DBException notUnique(int32_t id);

#endif // TRAINSTABLE_H
