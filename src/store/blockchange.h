#ifndef BLOCKCHANGE_H
#define BLOCKCHANGE_H

#include "storedvalues.h"
#include "traincolumns.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
    // Whole rows, StoredValues::rowColumns a row.
    StoredValues added;
    size_t addedRows = 0;
    // Every cell the block wrote, those of added rows included.
    size_t cellCount = 0;
};

#endif // BLOCKCHANGE_H
