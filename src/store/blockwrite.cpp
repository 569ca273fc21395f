#include "blockwrite.h"

#include "dbaccess.h"
#include "statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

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

int BlockWrite::write(DBAccess &db, const std::vector<BlockRow> &rows, BlockChange &change)
{
    size_t newRows = 0;
    for (const BlockRow &row : rows)
        newRows += row.added ? 1 : 0;
    // Room first, so that nothing can fail once the rows are committed.
    db.records.reserve(static_cast<size_t>(db.records.size()) + newRows);
    Command command(db.locks);
    BlockChange made;
    std::vector<std::pair<const BlockRow *, std::unique_ptr<TrainRecord>>> written;
    RecordList::List added;

    db.write([&]() -> int64_t {
        int64_t changes = 0;
        for (const BlockRow &row : rows) {
            int32_t id = row.id;
            if (row.added) {
                // As New Record adds it, with the block's cells written into it.
                id = static_cast<int32_t>(db.table.insertNew());
                ++changes;
                Statement created = db.table.selectById(id);
                created.stepExpecting(SQLITE_ROW);
                StoredCost cost;
                TrainsTable::decode(created, &cost);
                db.totals.adjust().addRow(cost);
            }
            std::unique_ptr<TrainRecord> stored;
            StoredValues scratch;
            for (const BlockCell &cell : row.cells) {
                const bool costChanges
                    = cell.field == TrainField::Cost && db.totals.kept().costKnown();
                const StoredCost oldCost = costChanges ? db.rows.storedCost(id) : StoredCost();
                StoredCost newCost;
                StoredValues &values = row.added ? scratch : made.values;
                stored = db.rows.writeOne(
                    id, cell.field, [&cell](Statement &update) { bindValue(update, cell.value); },
                    values, &newCost);
                ++changes;
                ++made.cellCount;
                if (costChanges)
                    db.totals.adjust().changeCost(oldCost, newCost);
                if (!row.added)
                    made.cells.emplace_back(id, cell.field);
            }
            if (row.added) {
                Statement readBack = db.table.selectById(id);
                readBack.stepExpecting(SQLITE_ROW);
                made.added.takeRow(readBack, 0, StepWriter::rowColumns);
                ++made.addedRows;
                if (!stored)
                    stored = TrainsTable::decode(readBack).record();
                added.push_back(std::move(stored));
            } else if (stored) {
                written.emplace_back(&row, std::move(stored));
            }
        }
        return changes;
    });

    for (auto &[row, record] : written) {
        int listRow = row->listRow;
        if (listRow < 0 || listRow >= db.records.size()
            || db.records.at(listRow)->getId() != row->id)
            listRow = db.records.rowOfId(row->id);
        if (listRow >= 0)
            db.records.replace(listRow, std::move(*record));
    }
    const int firstAdded = db.records.size();
    db.records.append(std::move(added));
    db.reportCommand();
    change = std::move(made);
    if (rows.empty())
        return -1;
    return rows.front().added ? firstAdded : rows.front().listRow;
}

int BlockWrite::undo(DBAccess &db, const BlockChange &change)
{
    Command command(db.locks);
    std::vector<std::unique_ptr<TrainRecord>> restored;
    restored.reserve(change.cells.size());
    db.write([&]() -> int64_t {
        for (size_t cell = 0; cell < change.cells.size(); ++cell)
            restored.push_back(db.steps.restoreCell(change.cells[cell].first,
                                                    change.cells[cell].second, change.values,
                                                    2 * cell + 1, 2 * cell, db.totals.adjust()));
        if (change.addedRows > 0)
            db.steps.removeStored(change.added, {}, db.totals.adjust());
        return static_cast<int64_t>(change.cells.size() + change.addedRows);
    });
    int first = -1;
    for (size_t cell = 0; cell < change.cells.size(); ++cell) {
        const int row = db.records.rowOfId(change.cells[cell].first);
        if (row >= 0)
            db.records.replace(row, std::move(*restored[cell]));
        if (cell == 0)
            first = row;
    }
    if (change.addedRows > 0) {
        std::vector<int32_t> ids;
        for (size_t row = 0; row < change.addedRows; ++row)
            ids.push_back(static_cast<int32_t>(change.added.integer(row * StepWriter::rowColumns)));
        const std::vector<int> gone = db.records.rowsOfIds(std::move(ids));
        db.records.removeRows(gone);
        if (first < 0 && !gone.empty())
            first = std::min(gone.front(), db.records.size() - 1);
    }
    db.reportCommand();
    return first;
}

int BlockWrite::redo(DBAccess &db, const BlockChange &change)
{
    Command command(db.locks);
    RecordList::List added;
    std::vector<std::unique_ptr<TrainRecord>> rewritten;
    rewritten.reserve(change.cells.size());
    db.write([&]() -> int64_t {
        if (change.addedRows > 0)
            added = db.steps.putBack(change.added, {}, db.totals.adjust());
        for (size_t cell = 0; cell < change.cells.size(); ++cell)
            rewritten.push_back(db.steps.restoreCell(change.cells[cell].first,
                                                     change.cells[cell].second, change.values,
                                                     2 * cell, 2 * cell + 1, db.totals.adjust()));
        return static_cast<int64_t>(change.cells.size() + change.addedRows);
    });
    int first = -1;
    if (!added.empty())
        first = db.records.insertInIdOrder(std::move(added));
    for (size_t cell = 0; cell < change.cells.size(); ++cell) {
        const int row = db.records.rowOfId(change.cells[cell].first);
        if (row >= 0)
            db.records.replace(row, std::move(*rewritten[cell]));
        if (cell == 0)
            first = row;
    }
    db.reportCommand();
    return first;
}
