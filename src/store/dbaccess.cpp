#include "dbaccess.h"

#include "changerecorder.h"
#include "listchanges.h"
#include "recordlistlistener.h"
#include "statement.h"
#include "transaction.h"

#include <QDebug>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

DBAccess::DBAccess(const char *path, bool create, std::function<void()> onLockWait,
                   OpenObserver *observer)
    : locks(std::move(onLockWait)),
      connection(path, create),
      table(connection),
      totals(connection),
      follower(connection, table, records, totals),
      steps(connection, table),
      rows(connection, table),
      stored(locks, connection, table),
      reporting(totals, locks, watch),
      writes(locks, connection, table, totals, follower, reporting),
      blocks(locks, writes, table, records, totals, rows, steps),
      importer(locks, connection, table, totals, records, follower, reporting, recorder)
{
    sqlite3 *db = connection.handle();
    // The handler waits only while a command runs; a follow fails at once instead.
    if (!locks.install(db))
        throw sqliteFailure("Can't open database: %1", db);
    watch.install(db);
    try {
        open(create, observer);
    } catch (const DBException &e) {
        // A value past the limit, from a view or a damaged file, is refused by name.
        if ((e.sqliteCode() & 0xff) == SQLITE_TOOBIG)
            throw failure("Can't read from database: %1",
                          "Trains holds a value larger than "
                              + std::to_string(Connection::maxValueBytes / 1000000)
                              + " MB, which Consistra does not read");
        throw;
    }
}

void DBAccess::open(bool create, OpenObserver *observer)
{
    sqlite3 *db = connection.handle();
    Command command(locks);
    ReadWatch::Open reading(watch, observer);
    if (create && sqlite3_exec(db, TrainsTable::createSql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw sqliteFailure("Can't create database: %1", db);
    // The shape, the rows and the figures they give must come from one moment of the file,
    // whatever other programs commit meanwhile.
    Transaction transaction(connection, Transaction::Read);
    watch.reading("Looking at the table");
    table.learnShape();
    load(table.sizeEstimate());
    // A sum that the rows could not give (a real Cost) is asked under the same bound.
    watch.reading("Adding up the costs");
    Totals figures = totals.kept();
    try {
        figures = totals.asked();
    } catch (const DBException &) {
    }
    reporting.setKept(figures);
    follower.listRead(connection.dataVersion());
    transaction.commit();
    // Stopped in a read whose failure nothing reported: the open is still not wanted.
    if (watch.cancelled())
        throw failure("Can't read from database: %1", "interrupted");
}

DBAccess::~DBAccess() = default;

void DBAccess::setListener(RecordListListener *listener)
{
    reporting.setListener(listener);
    records.setListener(listener);
}

void DBAccess::load(int64_t estimate)
{
    watch.reading("Reading the records", estimate, true);
    RecordList::List loaded;
    if (estimate > 0)
        loaded.reserve(static_cast<size_t>(std::min<int64_t>(estimate, maxRows)));
    Totals read;
    Statement query = table.selectAll();
    int result;
    while ((result = query.step()) == SQLITE_ROW) {
        if (loaded.size() >= maxRows)
            throw failure("Can't read from database: %1", "Trains holds too many rows");
        StoredCost cost;
        loaded.push_back(TrainsTable::decodeRecord(query, &cost));
        read.addRow(cost);
        watch.readRow();
    }
    if (result != SQLITE_DONE)
        throw sqliteFailure("Can't read from database: %1", connection.handle());
    // A guess far above the rows would keep its room for as long as the list lives.
    if (loaded.capacity() / 2 > loaded.size())
        loaded.shrink_to_fit();
    totals.read(read, connection.dataVersion());
    records.reset(std::move(loaded));
}

TrainRecord *DBAccess::getRecord(int index)
{
    if (index < 0 || index >= records.size()) {
        qDebug() << "RETURN NULL";
        return nullptr;
    }
    return records.toEdit(index);
}

int DBAccess::getRecordCount()
{
    Command command(locks);
    return totals.count();
}

CostSum DBAccess::getTotalCost()
{
    Command command(locks);
    return totals.cost();
}

Totals DBAccess::getTotals(bool waitForLocks)
{
    if (!waitForLocks)
        return totals.asked();
    Command command(locks);
    return totals.asked();
}

FollowStatus DBAccess::followStep()
{
    if (importer.isOpen())
        return FollowStatus::Locked;
    // A read that takes longer stops, the sum below included: the window must not freeze
    // under a slow view.
    ReadWatch::Budget budget(watch, std::chrono::milliseconds(followBudget));
    const FollowStatus status = follower.step();
    // A failed follow is not read again until the file changes: the last word stays.
    followRanOut = status == FollowStatus::Failed
        && (budget.ranOut() || (followRanOut && follower.failure() == slowFailure));
    if (budget.ranOut())
        slowFailure = follower.failure();
    if (status != FollowStatus::Followed)
        return status;
    // Only a sum that no running total can give is asked of the file; a follow is nobody's
    // command, so a lock (or the budget) leaves the figure as it was until the next one.
    Totals figures = totals.kept();
    if (!figures.costKnown()) {
        try {
            figures.setCost(totals.cost());
        } catch (const DBException &) {
        }
    }
    reporting.report(figures);
    return status;
}

void DBAccess::updateRecord(TrainRecord *record)
{
    if (!record)
        return;
    Command command(locks);
    const int32_t id = record->getId();
    const TrainRecord values = *record;

    writes.run([&]() -> int64_t {
        if (totals.kept().costKnown())
            totals.adjust().changeCost(rows.storedCost(id), costOf(values.getCost()));
        return rows.writeAll(id, values);
    });
    records.changed(records.rowOf(record));
    writes.report();
}

void DBAccess::updateText(TrainRecord *record, TrainField field, const std::string &value)
{
    Q_ASSERT(isTextField(field));
    updateField(record, field, [&value](Statement &update) { update.bindText(1, value); });
}

void DBAccess::updateNumber(TrainRecord *record, TrainField field, int64_t value)
{
    Q_ASSERT(!isTextField(field));
    updateField(record, field, [value](Statement &update) { update.bindInt64(1, value); });
}

void DBAccess::updateField(TrainRecord *record, TrainField field,
                           const std::function<void(Statement &)> &bind)
{
    if (!record)
        return;
    Command command(locks);
    const int32_t id = record->getId();
    std::unique_ptr<TrainRecord> stored;

    // The column as stored before and after, for an undo.
    StoredValues change;

    writes.run([&]() -> int64_t {
        const bool costChanges = field == TrainField::Cost && totals.kept().costKnown();
        const StoredCost oldCost = costChanges ? rows.storedCost(id) : StoredCost();
        StoredCost newCost;
        stored = rows.writeOne(id, field, bind, change, &newCost);
        if (costChanges)
            totals.adjust().changeCost(oldCost, newCost);
        return 1;
    });

    const int row = records.rowOf(record);
    if (row >= 0)
        records.replace(row, std::move(*stored));
    else
        *record = std::move(*stored);
    writes.report();
    if (recorder && change.size() == 2 && !change.sameAs(0, change, 1))
        recorder->cellWritten(id, field, std::move(change));
}

TrainRecord *DBAccess::newRecord()
{
    Command command(locks);
    // Make room first, so that nothing can fail once the row is committed.
    records.reserve(static_cast<size_t>(records.size()) + 1);
    std::unique_ptr<TrainRecord> record;
    StoredValues created;

    writes.run([&]() -> int64_t {
        const int64_t id = table.insertNew();
        // Read back by its own train_id: no other row can be taken for it.
        Statement readBack = table.selectById(static_cast<int32_t>(id));
        readBack.stepExpecting(SQLITE_ROW);
        StoredCost cost;
        record = TrainsTable::decode(readBack, &cost).record();
        created.takeRow(readBack, 0, StoredValues::rowColumns);
        if (readBack.step() != SQLITE_DONE)
            throw notUnique(static_cast<int32_t>(id));
        // The column's default may give the new row a cost of its own.
        totals.adjust().addRow(cost);
        return 1;
    });

    TrainRecord *added = record.get();
    RecordList::List rows;
    rows.push_back(std::move(record));
    records.append(std::move(rows));
    writes.report();
    if (recorder)
        recorder->rowsAdded(std::move(created), ChangeRecorder::Added::NewRecord);
    return added;
}

void DBAccess::deleteRecord(TrainRecord *record)
{
    if (!record)
        return;
    const int row = records.rowOf(record);
    if (row >= 0) {
        deleteRecords({row});
        return;
    }
    // A record of no list row: only its file row goes.
    const int32_t id = record->getId();
    writes.run([&]() -> int64_t {
        Statement remove = table.remove();
        remove.bindInt(1, id);
        remove.stepExpecting(SQLITE_DONE);
        writes.forgetTotals();
        return sqlite3_changes(connection.handle());
    });
}

void DBAccess::deleteRecords(const std::vector<int> &rows, OpenObserver *observer)
{
    std::vector<int> sorted;
    sorted.reserve(rows.size());
    for (int row : rows)
        if (row >= 0 && row < records.size())
            sorted.push_back(row);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.empty())
        return;
    Command command(locks);
    // Each row is read as stored before it goes: its cost for the totals, and all of it for
    // an undo. They go in train_id order, the order the file keeps them in.
    std::vector<int32_t> ids;
    ids.reserve(sorted.size());
    for (int row : sorted)
        ids.push_back(records.at(row)->getId());
    std::sort(ids.begin(), ids.end());
    StoredValues deleted;
    deleted.reserve(ids.size() * StoredValues::rowColumns, StepWriter::textBytes(records, sorted));
    ExtraValues extra;

    ReadWatch::Open watching(watch, observer);
    watch.reading("Deleting the records", static_cast<int64_t>(ids.size()));
    writes.run([&]() -> int64_t {
        // Many rows are read in one pass over their train_ids, few one by one.
        const bool many = ids.size() * 8 >= static_cast<size_t>(records.size());
        return steps.deleteRows(ids, deleted, extra, totals.adjust(), many);
    });

    records.removeRows(sorted);
    writes.report();
    if (recorder && deleted.size() > 0)
        recorder->rowsDeleted(std::move(deleted), std::move(extra));
}

int DBAccess::restoreCell(int32_t id, TrainField field, const StoredValues &values, size_t from,
                          size_t to)
{
    Command command(locks);
    std::unique_ptr<TrainRecord> stored;
    writes.run([&]() -> int64_t {
        stored = steps.restoreCell(id, field, values, from, to, totals.adjust());
        return 1;
    });
    const int row = records.rowOfId(id);
    // A record the list does not hold yet comes with the next follow.
    if (row >= 0)
        records.replace(row, std::move(*stored));
    writes.report();
    return row;
}

int DBAccess::putBack(const StoredValues &rows, const ExtraValues &extra)
{
    Command command(locks);
    RecordList::List added;
    writes.run([&]() -> int64_t {
        added = steps.putBack(rows, extra, totals.adjust());
        return static_cast<int64_t>(added.size());
    });
    const int first = records.insertInIdOrder(std::move(added));
    writes.report();
    return first;
}

int DBAccess::removeStored(const StoredValues &rows, const ExtraValues &extra)
{
    Command command(locks);
    writes.run([&]() -> int64_t {
        steps.removeStored(rows, extra, totals.adjust());
        return static_cast<int64_t>(rows.rowCount());
    });
    std::vector<int32_t> ids;
    ids.reserve(rows.rowCount());
    for (size_t value = 0; value < rows.size(); value += StoredValues::rowColumns)
        ids.push_back(static_cast<int32_t>(rows.integer(value)));
    const std::vector<int> listRows = records.rowsOfIds(std::move(ids));
    records.removeRows(listRows);
    writes.report();
    return listRows.empty() ? -1 : listRows.front();
}

void DBAccess::readStoredRows(const std::function<void(const Statement &row)> &visit)
{
    stored.all(visit);
}

int64_t DBAccess::readStoredPart(int64_t after, int rows,
                                 const std::function<void(const Statement &row)> &visit)
{
    return stored.part(after, rows, visit);
}
