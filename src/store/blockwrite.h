#ifndef BLOCKWRITE_H
#define BLOCKWRITE_H

#include "blockchange.h"

#include <vector>

class CommandWrite;
class LockPolicy;
class RecordList;
class RowWriter;
class StepWriter;
class TotalsCache;
class TrainsTable;

// Cells of several records written and records added with their cells, as one command of the
// user in one write transaction: all of it or, on any failure, nothing. Each cell is written
// as a single edit writes it, refused where its row is gone or shared. The records stay
// DBAccess's: this changes its list as its other commands do.
class BlockWrite
{
public:
    BlockWrite(LockPolicy &locks, CommandWrite &writes, const TrainsTable &table,
               RecordList &records, TotalsCache &totals, const RowWriter &rows, StepWriter &steps);

    BlockWrite(const BlockWrite &) = delete;
    BlockWrite &operator=(const BlockWrite &) = delete;

    // Throws DBException with the file and the list as they were. Gives the list row of the
    // first row's record.
    int write(const std::vector<BlockRow> &rows, BlockChange &change);
    // Takes the change back, or makes it again, while the file is as it left it; throws
    // StepRefused otherwise. Each gives the list row of the first cell's record, or -1.
    int undo(const BlockChange &change);
    int redo(const BlockChange &change);

private:
    LockPolicy &locks;
    CommandWrite &writes;
    const TrainsTable &table;
    RecordList &records;
    TotalsCache &totals;
    const RowWriter &rowWriter;
    StepWriter &steps;
};

#endif // BLOCKWRITE_H
