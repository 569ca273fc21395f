/*
 * Writes, undoes and redoes a block of cells in two phases. Inside writes.run() the statements
 * change the file and adjust the totals, while the resulting records are only collected. Once it
 * has returned, the list takes those records by move, and writes.report() comes last. write()
 * leaves in BlockChange the values that undo() and redo() later hand to the StepWriter, so all
 * three depend on the same layout of that struct.
 */
#include "blockwrite.h"

#include "command.h"
#include "commandwrite.h"
#include "recordlist.h"
#include "rowwriter.h"
#include "statement.h"
#include "stepwriter.h"
#include "totalscache.h"
#include "trainstable.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

// The value goes to parameter 1 of the update that writeOne() hands to the callback. Only the
// member that kind names is read.
void bindValue(Statement &statement, const CellValue &value)
{
    switch (value.kind) {
    case CellValue::Kind::Null:
        statement.bindNull(1);
        break;
    case CellValue::Kind::Integer:
        statement.bindInt64(1, value.number);
        break;
    case CellValue::Kind::Real:
        statement.bindDouble(1, value.real);
        break;
    case CellValue::Kind::Text:
        statement.bindText(1, value.text);
        break;
    }
}

} // namespace

BlockWrite::BlockWrite(LockPolicy &locks, CommandWrite &writes, const TrainsTable &table,
                       RecordList &records, TotalsCache &totals, const RowWriter &rows,
                       StepWriter &steps)
    : locks(locks),
      writes(writes),
      table(table),
      records(records),
      totals(totals),
      rowWriter(rows),
      steps(steps)
{
}

int BlockWrite::write(const std::vector<BlockRow> &rows, BlockChange &change)
{
    size_t newRows = 0;
    for (const BlockRow &row : rows)
        newRows += row.added ? 1 : 0;
    // Room first, so that nothing can fail once the rows are committed.
    records.reserve(static_cast<size_t>(records.size()) + newRows);
    // Opened before run() makes its own Command, so that the nested one shares this deadline. It
    // lives until the list is up to date.
    Command command(locks);
    // Filled aside and moved into change at the end: an exception out of run() leaves the caller's
    // change untouched.
    BlockChange made;
    std::vector<std::pair<const BlockRow *, std::unique_ptr<TrainRecord>>> written;
    RecordList::List added;

    writes.run([&]() -> int64_t {
        int64_t changes = 0;
        for (const BlockRow &row : rows) {
            int32_t id = row.id;
            if (row.added) {
                // As New Record adds it, with the block's cells written into it.
                id = static_cast<int32_t>(table.insertNew());
                // The insert counts as one changed row and each cell's update as another: an added
                // row with three cells gives 1 + 3 = 4.
                ++changes;
                Statement created = table.selectById(id);
                created.stepExpecting(SQLITE_ROW);
                StoredCost cost;
                TrainsTable::decode(created, &cost);
                // The row enters the totals with the cost it was inserted with. A Cost cell
                // written below then only moves them from that cost to the new one.
                totals.adjust().addRow(cost);
            }
            std::unique_ptr<TrainRecord> stored;
            // Takes the values of an added row's cells, which nobody needs: undo removes that row
            // whole. So made.values keeps two values for each entry of made.cells and the indices
            // in undo() and redo() hold.
            StoredValues scratch;
            for (const BlockCell &cell : row.cells) {
                const bool costChanges
                    = cell.field == TrainField::Cost && totals.kept().costKnown();
                // Read before writeOne() overwrites it, and only where the kept totals have a
                // known cost to correct.
                const StoredCost oldCost = costChanges ? rowWriter.storedCost(id) : StoredCost();
                StoredCost newCost;
                StoredValues &values = row.added ? scratch : made.values;
                // Each write replaces stored, so the record left after the loop is the one the
                // last cell gave.
                stored = rowWriter.writeOne(
                    id, cell.field, [&cell](Statement &update) { bindValue(update, cell.value); },
                    values, &newCost);
                ++changes;
                ++made.cellCount;
                if (costChanges)
                    totals.adjust().changeCost(oldCost, newCost);
                if (!row.added)
                    made.cells.emplace_back(id, cell.field);
            }
            if (row.added) {
                // Read only after the cells are written, so that added holds the finished row and
                // redo() need not write its cells again.
                Statement readBack = table.selectById(id);
                readBack.stepExpecting(SQLITE_ROW);
                made.added.takeRow(readBack, 0, StoredValues::rowColumns);
                ++made.addedRows;
                // An added row without cells had no writeOne() to give its record.
                if (!stored)
                    stored = TrainsTable::decode(readBack).record();
                added.push_back(std::move(stored));
            } else if (stored) {
                // A listed row without cells has no new record and is left out here.
                written.emplace_back(&row, std::move(stored));
            }
        }
        return changes;
    });

    for (auto &[row, record] : written) {
        int listRow = row->listRow;
        // The caller's listRow is used only if the record there has the right id. Otherwise the id
        // is looked up, and a record that is not listed is skipped.
        if (listRow < 0 || listRow >= records.size() || records.at(listRow)->getId() != row->id)
            listRow = records.rowOfId(row->id);
        if (listRow >= 0)
            records.replace(listRow, std::move(*record));
    }
    // Taken before the append, while the size is still the index of the first new record: with 10
    // records listed it is 10.
    const int firstAdded = records.size();
    records.append(std::move(added));
    writes.report();
    change = std::move(made);
    if (rows.empty())
        return -1;
    return rows.front().added ? firstAdded : rows.front().listRow;
}

int BlockWrite::undo(const BlockChange &change)
{
    Command command(locks);
    std::vector<std::unique_ptr<TrainRecord>> restored;
    restored.reserve(change.cells.size());
    writes.run([&]() -> int64_t {
        // Cell n has its old value at 2n and its new one at 2n + 1. Undo goes from the second to
        // the first: cell 3 from value 7 to value 6.
        for (size_t cell = 0; cell < change.cells.size(); ++cell)
            restored.push_back(steps.restoreCell(change.cells[cell].first,
                                                 change.cells[cell].second, change.values,
                                                 2 * cell + 1, 2 * cell, totals.adjust()));
        if (change.addedRows > 0)
            steps.removeStored(change.added, {}, totals.adjust());
        return static_cast<int64_t>(change.cells.size() + change.addedRows);
    });
    int first = -1;
    for (size_t cell = 0; cell < change.cells.size(); ++cell) {
        const int row = records.rowOfId(change.cells[cell].first);
        if (row >= 0)
            records.replace(row, std::move(*restored[cell]));
        // Only the first cell decides, even when its record is not listed and gives -1.
        if (cell == 0)
            first = row;
    }
    if (change.addedRows > 0) {
        std::vector<int32_t> ids;
        // The train_id is the first column of each stored row, so row n has it at n * rowColumns.
        for (size_t row = 0; row < change.addedRows; ++row)
            ids.push_back(
                static_cast<int32_t>(change.added.integer(row * StoredValues::rowColumns)));
        const std::vector<int> gone = records.rowsOfIds(std::move(ids));
        records.removeRows(gone);
        // Gives the record that moved up into the gap, or the last one if the gap was at the end:
        // of 10 records with rows 8 and 9 removed, min(8, 7) = 7. An emptied list gives -1.
        if (first < 0 && !gone.empty())
            first = std::min(gone.front(), records.size() - 1);
    }
    writes.report();
    return first;
}

int BlockWrite::redo(const BlockChange &change)
{
    Command command(locks);
    RecordList::List added;
    std::vector<std::unique_ptr<TrainRecord>> rewritten;
    rewritten.reserve(change.cells.size());
    writes.run([&]() -> int64_t {
        // The rows go back with their cells already in them; change.cells covers only records that
        // were listed before the block.
        if (change.addedRows > 0)
            added = steps.putBack(change.added, {}, totals.adjust());
        // The indices of undo() swapped: from the old value at 2n to the new one at 2n + 1.
        for (size_t cell = 0; cell < change.cells.size(); ++cell)
            rewritten.push_back(steps.restoreCell(change.cells[cell].first,
                                                  change.cells[cell].second, change.values,
                                                  2 * cell, 2 * cell + 1, totals.adjust()));
        return static_cast<int64_t>(change.cells.size() + change.addedRows);
    });
    int first = -1;
    if (!added.empty())
        first = records.insertInIdOrder(std::move(added));
    // Looked up after the insertion, which can shift the rows behind it. If there are cells, the
    // first one's row replaces the inserted one as the result.
    for (size_t cell = 0; cell < change.cells.size(); ++cell) {
        const int row = records.rowOfId(change.cells[cell].first);
        if (row >= 0)
            records.replace(row, std::move(*rewritten[cell]));
        if (cell == 0)
            first = row;
    }
    writes.report();
    return first;
}
