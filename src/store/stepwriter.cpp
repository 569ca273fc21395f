#include "stepwriter.h"

#include "connection.h"
#include "dbexception.h"
#include "statement.h"
#include "steprefused.h"
#include "totals.h"
#include "trainstable.h"

#include <sqlite3.h>

#include <limits>
#include <string>
#include <utility>

namespace {

const char executeFailed[] = "Can't execute prepared statement: %1";

StoredCost costOf(const StoredValues &values, size_t value)
{
    return costOf(values.number(value));
}

size_t firstOf(size_t row)
{
    return row * StoredValues::rowColumns;
}

int32_t idOf(const StoredValues &rows, size_t row)
{
    return static_cast<int32_t>(rows.integer(firstOf(row)));
}

std::string unchanged()
{
    return " Nothing was changed.";
}

// The rows of the file with the train_id the query is bound to: how many, and whether the
// one there holds exactly these stored values.
struct Found
{
    int rows = 0;
    // Describes the last row stepped, so it means something only when rows is 1.
    bool same = false;
};

Found find(sqlite3 *db, Statement &query, int32_t id, const StoredValues &rows, size_t row)
{
    query.reset();
    query.bindInt(1, id);
    Found found;
    int result = SQLITE_ROW;
    while ((result = query.step()) == SQLITE_ROW) {
        ++found.rows;
        found.same = true;
        for (int column = 0; column < StoredValues::rowColumns; ++column)
            found.same = found.same && rows.sameAs(firstOf(row) + column, query, column);
    }
    if (result != SQLITE_DONE)
        throw sqliteFailure(executeFailed, db);
    return found;
}

// The row of train_id id holds the other columns' values of row row.
bool sameOthers(Statement &others, int32_t id, const ExtraValues &extra, size_t row)
{
    others.reset();
    others.bindInt(1, id);
    if (others.step() != SQLITE_ROW)
        return false;
    // The extra values have their own row width: with two extra columns, column 1 of row 3 is
    // value 7. Just the first row with the id is compared, so the caller has to rule out
    // duplicates beforehand.
    const size_t count = extra.names.size();
    bool same = true;
    for (size_t column = 0; column < count; ++column)
        same = same && extra.values.sameAs(row * count + column, others, static_cast<int>(column));
    return same;
}

StepRefused keyTaken(int32_t id)
{
    return StepRefused("Another program has since added a record with the same key (train_id "
                       + std::to_string(id) + ")." + unchanged());
}

} // namespace

StepWriter::StepWriter(Connection &connection, const TrainsTable &table)
    : connection(connection), table(table)
{
}

size_t StepWriter::textBytes(const RecordList &records, const std::vector<int> &rows)
{
    size_t bytes = 0;
    for (int row : rows) {
        const TrainRecord *record = records.at(row);
        bytes += record->getReportingMark().size() + record->getType().size()
            + record->getNotes().size();
    }
    // A little over, for what the records do not show as the file holds it.
    return bytes + bytes / 64;
}

int64_t StepWriter::deleteRows(const std::vector<int32_t> &ids, StoredValues &rows,
                               ExtraValues &extra, Totals &kept, bool onePass)
{
    if (ids.empty())
        return 0;
    sqlite3 *db = connection.handle();
    // Another tool's columns are read row by row; a Trains of the six alone reads none.
    extra.names = table.otherColumns();
    const int others = static_cast<int>(extra.names.size());
    std::unique_ptr<Statement> readOthers;
    if (others > 0)
        readOthers = std::make_unique<Statement>(table.selectOthersById(extra.names));
    auto takeOthers = [&](int32_t id) {
        if (!readOthers)
            return;
        readOthers->reset();
        readOthers->bindInt(1, id);
        readOthers->stepExpecting(SQLITE_ROW);
        extra.values.takeRow(*readOthers, 0, others);
    };
    const int costColumn = selectIndex(TrainField::Cost);
    // Runs of train_ids that follow one another in the file with no other row between: each
    // goes with one statement.
    struct Run
    {
        int64_t first;
        int64_t last;
        int64_t rows;
    };
    std::vector<Run> runs;
    if (onePass) {
        // From the first train_id on, in train_id order, until past the last one.
        Statement scan = table.selectAfter(static_cast<int64_t>(ids.front()) - 1,
                                           std::numeric_limits<int>::max());
        size_t next = 0;
        bool inRun = false;
        int result = SQLITE_ROW;
        while (next < ids.size() && (result = scan.step()) == SQLITE_ROW) {
            const bool integral = scan.columnType(0) == SQLITE_INTEGER;
            const int64_t id = scan.columnInt64(0);
            while (integral && next < ids.size() && ids[next] < id)
                ++next;
            if (!integral || next == ids.size() || ids[next] != id) {
                inRun = false;
                continue;
            }
            rows.takeRow(scan, 0, StoredValues::rowColumns);
            takeOthers(static_cast<int32_t>(id));
            kept.removeRow(TrainsTable::storedCost(scan, costColumn));
            ++next;
            if (inRun && runs.back().last + 1 == id) {
                runs.back().last = id;
                ++runs.back().rows;
            } else {
                runs.push_back({id, id, 1});
                inRun = true;
            }
        }
        if (result != SQLITE_ROW && result != SQLITE_DONE)
            throw sqliteFailure(executeFailed, db);
    } else {
        Statement query = table.selectById(0);
        for (int32_t id : ids) {
            query.reset();
            query.bindInt(1, id);
            const int result = query.step();
            if (result == SQLITE_ROW) {
                rows.takeRow(query, 0, StoredValues::rowColumns);
                takeOthers(id);
                kept.removeRow(TrainsTable::storedCost(query, costColumn));
                runs.push_back({id, id, 1});
            } else if (result != SQLITE_DONE) {
                throw sqliteFailure(executeFailed, db);
            }
        }
    }
    Statement remove(db, "DELETE FROM Trains WHERE train_id >= ? AND train_id <= ?");
    int64_t removed = 0;
    for (const Run &run : runs) {
        remove.reset();
        remove.bindInt64(1, run.first);
        remove.bindInt64(2, run.last);
        remove.stepExpecting(SQLITE_DONE);
        const int changed = sqlite3_changes(db);
        // A train_id held by more than one row, which the read took once.
        if (changed != run.rows)
            throw notUnique(static_cast<int32_t>(run.first));
        removed += changed;
    }
    return removed;
}

RecordList::List StepWriter::putBack(const StoredValues &rows, const ExtraValues &extra,
                                     Totals &kept)
{
    sqlite3 *db = connection.handle();
    const size_t count = rows.rowCount();
    const size_t others = extra.names.size();
    Statement insert = table.insertWhole(extra.names);
    Statement decode(db, "SELECT ?, ?, ?, ?, ?, ?");
    // Where train_id is the rowid, the insert itself refuses a key that is taken; anywhere
    // else it has to be looked for first.
    const bool keyed = table.shape() == TrainsShape::TrainIdIsRowid;
    Statement query = table.selectById(0);
    RecordList::List records;
    records.reserve(count);
    for (size_t row = 0; row < count; ++row) {
        const int32_t id = idOf(rows, row);
        if (!keyed && find(db, query, id, rows, row).rows > 0)
            throw keyTaken(id);
        insert.reset();
        for (int column = 0; column < StoredValues::rowColumns; ++column)
            rows.bind(insert, column + 1, firstOf(row) + column);
        for (size_t column = 0; column < others; ++column)
            extra.values.bind(insert, static_cast<int>(StoredValues::rowColumns + column + 1),
                              row * others + column);
        const int result = insert.step();
        if (result != SQLITE_DONE) {
            DBException error = sqliteFailure(executeFailed, db);
            if ((result & 0xff) == SQLITE_CONSTRAINT && find(db, query, id, rows, row).rows > 0)
                throw keyTaken(id);
            throw error;
        }
        StoredCost cost;
        records.push_back(recordOf(decode, rows, row, &cost));
        kept.addRow(cost);
    }
    return records;
}

void StepWriter::removeStored(const StoredValues &rows, const ExtraValues &extra, Totals &kept)
{
    sqlite3 *db = connection.handle();
    const size_t count = rows.rowCount();
    Statement query = table.selectById(0);
    std::unique_ptr<Statement> others;
    if (!extra.names.empty())
        others = std::make_unique<Statement>(table.selectOthersById(extra.names));
    Statement remove = table.remove();
    for (size_t row = 0; row < count; ++row) {
        const int32_t id = idOf(rows, row);
        const Found found = find(db, query, id, rows, row);
        if (found.rows == 0)
            throw StepRefused("Another program has since deleted the record with train_id "
                              + std::to_string(id) + "." + unchanged());
        if (found.rows > 1 || !found.same || (others && !sameOthers(*others, id, extra, row)))
            throw StepRefused("Another program has since changed the record with train_id "
                              + std::to_string(id) + "." + unchanged());
        remove.reset();
        remove.bindInt(1, id);
        remove.stepExpecting(SQLITE_DONE);
        if (sqlite3_changes(db) != 1)
            throw failure(executeFailed, "the record was not deleted");
        kept.removeRow(costOf(rows, firstOf(row) + selectIndex(TrainField::Cost)));
    }
}

std::unique_ptr<TrainRecord> StepWriter::restoreCell(int32_t id, TrainField field,
                                                     const StoredValues &values, size_t from,
                                                     size_t to, Totals &kept)
{
    sqlite3 *db = connection.handle();
    const int column = selectIndex(field);
    Statement query = table.selectById(id);
    int rows = 0;
    bool same = false;
    int result = SQLITE_ROW;
    while ((result = query.step()) == SQLITE_ROW) {
        ++rows;
        same = values.sameAs(from, query, column);
    }
    if (result != SQLITE_DONE)
        throw sqliteFailure(executeFailed, db);
    if (rows == 0)
        throw StepRefused("Another program has since deleted this record." + unchanged());
    if (rows > 1)
        throw notUnique(id);
    if (!same)
        throw StepRefused("Another program has since changed the " + std::string(fieldName(field))
                          + " of this record." + unchanged());
    Statement update = table.update(field);
    values.bind(update, 1, to);
    update.bindInt(2, id);
    update.stepExpecting(SQLITE_DONE);
    if (field == TrainField::Cost)
        kept.changeCost(costOf(values, from), costOf(values, to));
    // The record shows the row as stored, other programs' values in its other columns
    // included.
    Statement readBack = table.selectById(id);
    readBack.stepExpecting(SQLITE_ROW);
    return TrainsTable::decode(readBack).record();
}

std::unique_ptr<TrainRecord> StepWriter::recordOf(Statement &decode, const StoredValues &rows,
                                                  size_t row, StoredCost *cost) const
{
    // Texts and NULLs in the text columns, and numbers of any type: the record is read off
    // the values as a load would read the row.
    const size_t first = firstOf(row);
    auto column = [&](TrainField field) { return first + selectIndex(field); };
    auto textual = [&](TrainField field) {
        const int type = rows.type(column(field));
        return type == SQLITE_TEXT || type == SQLITE_NULL;
    };
    const int64_t id = rows.integer(first);
    if (rows.type(first) == SQLITE_INTEGER && id >= std::numeric_limits<int32_t>::min()
        && id <= std::numeric_limits<int32_t>::max() && textual(TrainField::ReportingMark)
        && textual(TrainField::Type) && textual(TrainField::Notes)) {
        StoredNumber storedCost = rows.number(column(TrainField::Cost));
        *cost = costOf(storedCost);
        return RowImage {static_cast<int32_t>(id),
                         rows.bytes(column(TrainField::ReportingMark)),
                         rows.number(column(TrainField::RoadNumber)),
                         rows.bytes(column(TrainField::Type)),
                         std::move(storedCost),
                         rows.bytes(column(TrainField::Notes))}
            .record();
    }
    // Anything else is converted by SQLite itself, as in a load.
    decode.reset();
    for (int column = 0; column < StoredValues::rowColumns; ++column)
        rows.bind(decode, column + 1, firstOf(row) + column);
    decode.stepExpecting(SQLITE_ROW);
    return TrainsTable::decode(decode, cost).record();
}
