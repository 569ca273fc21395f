#include "rowwriter.h"

#include "connection.h"
#include "dbexception.h"
#include "statement.h"
#include "trainstable.h"

#include <sqlite3.h>

RowWriter::RowWriter(Connection &connection, const TrainsTable &table)
    : connection(connection), table(table)
{
}

StoredCost RowWriter::storedCost(int32_t id) const
{
    Statement query = table.selectCost();
    query.bindInt(1, id);
    const int result = query.step();
    // Without the row the caller gets a default StoredCost, not an exception.
    if (result == SQLITE_DONE)
        return {};
    if (result != SQLITE_ROW)
        throw sqliteFailure("Can't execute prepared statement: %1", connection.handle());
    return TrainsTable::storedCost(query, 0);
}

int64_t RowWriter::writeAll(int32_t id, const TrainRecord &values) const
{
    int64_t changes = 0;
    auto update = [&](TrainField field, const std::function<void(Statement &)> &bind) {
        Statement statement = table.update(field);
        bind(statement);
        statement.bindInt(2, id);
        statement.stepExpecting(SQLITE_DONE);
        const int changed = sqlite3_changes(connection.handle());
        if (changed > 1)
            throw notUnique(id);
        changes += changed;
    };
    update(TrainField::ReportingMark,
           [&](Statement &s) { s.bindText(1, values.getReportingMark()); });
    if (changes == 0)
        throw rowGone(id);
    // The numbers go back with their own type, so that a value another tool stored stays.
    update(TrainField::RoadNumber, [&](Statement &s) { values.getRoadNumber().bind(s, 1); });
    update(TrainField::Type, [&](Statement &s) { s.bindText(1, values.getType()); });
    update(TrainField::Cost, [&](Statement &s) { values.getCost().bind(s, 1); });
    update(TrainField::Notes, [&](Statement &s) { s.bindText(1, values.getNotes()); });
    return changes;
}

std::unique_ptr<TrainRecord> RowWriter::writeOne(int32_t id, TrainField field,
                                                 const std::function<void(Statement &)> &bind,
                                                 StoredValues &change, StoredCost *cost) const
{
    // The old value has to be taken before the update overwrites it. A missing row is left for the
    // update's count to report.
    Statement before = table.selectById(id);
    if (before.step() == SQLITE_ROW)
        change.take(before, selectIndex(field));
    Statement update = table.update(field);
    bind(update);
    update.bindInt(2, id);
    update.stepExpecting(SQLITE_DONE);
    const int changed = sqlite3_changes(connection.handle());
    // Without its row the edit would vanish while the user is told it was saved.
    if (changed == 0)
        throw rowGone(id);
    if (changed > 1)
        throw notUnique(id);
    // Read back rather than built from the bound value, because the column's affinity may have
    // converted it on the way in.
    Statement readBack = table.selectById(id);
    readBack.stepExpecting(SQLITE_ROW);
    std::unique_ptr<TrainRecord> stored = TrainsTable::decode(readBack, cost).record();
    change.take(readBack, selectIndex(field));
    return stored;
}
