#ifndef BLOCKWRITE_H
#define BLOCKWRITE_H

#include "storedvalues.h"
#include "traincolumns.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class DBAccess;

// A value as a cell is to store it.
struct CellValue
{
    enum class Kind { Null, Integer, Real, Text };

    Kind kind = Kind::Null;
    int64_t number = 0;
    double real = 0;
    std::string text;
};

struct BlockCell
{
    TrainField field;
    CellValue value;
};

// The cells of one record: one of the list (listRow, with its train_id) or a new one.
struct BlockRow
{
    bool added = false;
    int listRow = -1;
    int32_t id = 0;
    std::vector<BlockCell> cells;
};

// What a block write changed, as the file stored it: the cells of the list's records, with
// their values before and after, and the rows added whole.
struct BlockChange
{
    std::vector<std::pair<int32_t, TrainField>> cells;
    // Two for each cell: before, then after.
    StoredValues values;
    // StepWriter's six columns a row.
    StoredValues added;
    size_t addedRows = 0;
    // Every cell the block wrote, those of added rows included.
    size_t cellCount = 0;
};

// Cells of several records written and records added with their cells, as one command of the
// user in one write transaction: all of it or, on any failure, nothing. Each cell is written
// as a single edit writes it, refused where its row is gone or shared.
class BlockWrite
{
public:
    // Throws DBException with the file and the list as they were. Gives the list row of the
    // first row's record.
    static int write(DBAccess &db, const std::vector<BlockRow> &rows, BlockChange &change);
    // Takes the change back, or makes it again, while the file is as it left it; throws
    // StepRefused otherwise. Each gives the list row of the first cell's record, or -1.
    static int undo(DBAccess &db, const BlockChange &change);
    static int redo(DBAccess &db, const BlockChange &change);
};

#endif // BLOCKWRITE_H
