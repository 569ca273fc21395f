#include "dbaccess.h"

#include "listchanges.h"
#include "statement.h"

#include <QDebug>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace {

const char createTableSql[] = "CREATE TABLE \"Trains\" (train_id INTEGER PRIMARY KEY NOT NULL,\n"
                              " Reporting_Mark TEXT,\n"
                              " Road_Num INTEGER,\n"
                              " Type TEXT,\n"
                              " Cost INTEGER,\n"
                              " Notes TEXT )";

// Rows are found by train_id; where another tool made it no key, one id may name several
// rows, and a change meant for one record would reach them all.
DBException notUnique(int32_t id)
{
    return failure("Can't execute prepared statement: %1",
                   "train_id " + std::to_string(id) + " is not unique in the file");
}

// Fixed texts chosen by the field; nothing from outside reaches the SQL.
const char *updateSql(TrainField field)
{
    switch (field) {
    case TrainField::ReportingMark:
        return "UPDATE Trains SET Reporting_Mark = ? WHERE train_id = ?";
    case TrainField::RoadNumber:
        return "UPDATE Trains SET Road_Num = ? WHERE train_id = ?";
    case TrainField::Type:
        return "UPDATE Trains SET Type = ? WHERE train_id = ?";
    case TrainField::Cost:
        return "UPDATE Trains SET Cost = ? WHERE train_id = ?";
    case TrainField::Notes:
        break;
    }
    return "UPDATE Trains SET Notes = ? WHERE train_id = ?";
}

bool fitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min()
        && value <= std::numeric_limits<int32_t>::max();
}

// Columns 0 to 4 are train_id, Reporting_Mark, Road_Num, Type and Cost in both the load
// and the read-back of a new row. Texts keep every byte, so that writing the record back
// never shortens a value that another tool stored.
std::unique_ptr<TrainRecord> recordFromRow(const Statement &row, int32_t id, bool withNotes)
{
    auto record = std::make_unique<TrainRecord>(id, nullptr, row.columnInt(2), nullptr,
                                                static_cast<uint16_t>(row.columnInt(4)), nullptr);
    record->setReportingMark(row.columnText(1));
    record->setType(row.columnText(3));
    if (withNotes)
        record->setNotes(row.columnText(5));
    return record;
}

void closeConnection(sqlite3 *db)
{
    // close_v2 defers the close until the last statement is finalized and reports
    // SQLITE_OK for every valid or null handle, so there is no failure to act on.
    const int result = sqlite3_close_v2(db);
    Q_ASSERT(result == SQLITE_OK);
    Q_UNUSED(result);
}

} // namespace

DBAccess::DBAccess(const char *path, bool create)
{
    const int flags = create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK) {
        DBException error = sqliteFailure("Can't open database: %1", db);
        closeConnection(db);
        throw error;
    }
    try {
        if (create && sqlite3_exec(db, createTableSql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw sqliteFailure("Can't create database: %1", db);
        // The count and the rows must come from one moment of the file: another program's
        // commit in between would leave the list short of the count or beyond it.
        execute("BEGIN");
        loadedCount = getRecordCount();
        load();
        listVersion = dataVersion;
        // An I/O error that the totals stepped around may have ended it already.
        if (!sqlite3_get_autocommit(db))
            execute("COMMIT");
    } catch (...) {
        records.clear();
        closeConnection(db);
        throw;
    }
}

DBAccess::~DBAccess()
{
    records.clear();
    closeConnection(db);
}

void DBAccess::load()
{
    ListChanges changes(records);
    changes.added().reserve(static_cast<size_t>(std::max(loadedCount, 0)));
    int64_t costSum;
    bool costExact;
    if (readRows(changes, loadedCount, &costSum, &costExact) != loadedCount)
        throw sqliteFailure("Can't read from database: %1", db);
    records = std::move(changes.added());
    // The count was asked in the same transaction; the sum comes with the rows.
    if (countKnown)
        keepTotals(dataVersion, loadedCount, costSum, costExact);
}

int DBAccess::readRows(ListChanges &changes, int limit, int64_t *costSum, bool *costExact)
{
    Statement query(db, "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes FROM Trains");
    *costSum = 0;
    *costExact = true;
    int rows = 0;
    int result;
    while ((result = query.step()) == SQLITE_ROW) {
        if (rows >= limit)
            throw sqliteFailure("Can't read from database: %1", db);
        // A wider id would be cut and make edits and deletes reach another row.
        const int64_t id = query.columnInt64(0);
        if (!fitsInt32(id))
            throw failure("Can't read from database: %1",
                          "train_id " + std::to_string(id) + " does not fit in 32 bits");
        const int costType = query.columnType(4);
        if (costType == SQLITE_INTEGER)
            *costExact
                = *costExact && !__builtin_add_overflow(*costSum, query.columnInt64(4), costSum);
        else if (costType != SQLITE_NULL)
            *costExact = false;
        changes.take({static_cast<int32_t>(id), query.columnTextView(1), query.columnInt(2),
                      query.columnTextView(3), static_cast<uint16_t>(query.columnInt(4)),
                      query.columnTextView(5)});
        ++rows;
    }
    if (result != SQLITE_DONE)
        throw sqliteFailure("Can't read from database: %1", db);
    changes.finish();
    return rows;
}

bool DBAccess::follow(FollowListener &listener)
{
    const int64_t version = readDataVersion();
    if (version == listVersion)
        return false;
    ListChanges changes(records);
    // One read transaction, so that the rows come from one moment of the file; a commit
    // after the version was read only makes the next follow look again.
    execute("BEGIN");
    int rows;
    int64_t costSum;
    bool costExact;
    try {
        rows = readRows(changes, std::numeric_limits<int>::max(), &costSum, &costExact);
        execute("COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(db))
            execute("ROLLBACK");
        throw;
    }
    applyChanges(changes, listener);
    listVersion = version;
    // The totals of the rows just read, which the table now shows.
    keepTotals(version, rows, costSum, costExact);
    return true;
}

void DBAccess::keepTotals(int64_t version, int rows, int64_t costSum, bool costExact)
{
    // Rows newer than version only make the next check ask the file again.
    dataVersion = version;
    count = rows;
    countKnown = true;
    cost = costSum;
    costKnown = costExact;
}

void DBAccess::applyChanges(ListChanges &changes, FollowListener &listener)
{
    // From the back, so that the positions of the runs still to go keep their meaning.
    const auto &runs = changes.removedRuns();
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        listener.aboutToRemove(run->first, run->second);
        records.erase(records.begin() + run->first, records.begin() + run->second + 1);
        listener.removed();
    }

    std::vector<std::pair<int, int>> changedRuns;
    size_t runsBefore = 0;
    int shift = 0;
    for (auto &[position, values] : changes.changed()) {
        for (; runsBefore < runs.size() && runs[runsBefore].second < position; ++runsBefore)
            shift += runs[runsBefore].second - runs[runsBefore].first + 1;
        const int now = position - shift;
        // In place: whoever borrowed the record keeps a valid pointer.
        *records[static_cast<size_t>(now)] = std::move(values);
        if (!changedRuns.empty() && changedRuns.back().second == now - 1)
            changedRuns.back().second = now;
        else
            changedRuns.emplace_back(now, now);
    }
    for (const auto &run : changedRuns)
        listener.changed(run.first, run.second);

    ListChanges::List &added = changes.added();
    if (added.empty())
        return;
    const int first = getListSize();
    records.reserve(records.size() + added.size());
    listener.aboutToAppend(first, first + static_cast<int>(added.size()) - 1);
    std::move(added.begin(), added.end(), std::back_inserter(records));
    listener.appended();
}

TrainRecord *DBAccess::getRecord(int index)
{
    if (index < 0 || index >= getListSize()) {
        qDebug() << "RETURN NULL";
        return nullptr;
    }
    return records[static_cast<size_t>(index)].get();
}

int DBAccess::getListSize() const
{
    return static_cast<int>(records.size());
}

int64_t DBAccess::readDataVersion()
{
    Statement query(db, "PRAGMA data_version");
    query.stepExpecting(SQLITE_ROW);
    return query.columnInt64(0);
}

bool DBAccess::refreshDataVersion()
{
    int64_t version;
    try {
        version = readDataVersion();
    } catch (const DBException &) {
        forgetTotals();
        return false;
    }
    if (version != dataVersion) {
        dataVersion = version;
        forgetTotals();
    }
    return true;
}

void DBAccess::forgetTotals()
{
    countKnown = false;
    costKnown = false;
}

int DBAccess::getRecordCount()
{
    // When the file cannot say whether it changed, the full query runs and gives its own
    // errors.
    const bool versionKnown = refreshDataVersion();
    if (versionKnown && countKnown)
        return count;
    Statement query(db, "SELECT COUNT( * ) FROM Trains");
    if (query.step() != SQLITE_ROW)
        throw DBException("No records");
    const int result = query.columnInt(0);
    if (versionKnown) {
        count = result;
        countKnown = true;
    }
    return result;
}

int64_t DBAccess::getTotalCost()
{
    const bool versionKnown = refreshDataVersion();
    if (versionKnown && costKnown)
        return cost;
    Statement query(db, "SELECT SUM( Cost ) FROM Trains");
    if (query.step() != SQLITE_ROW)
        throw DBException("No cost");
    const int64_t result = query.columnInt64(0);
    // A sum over stored reals or texts is a real: no exact running total can follow it.
    const int type = query.columnType(0);
    if (versionKnown && (type == SQLITE_INTEGER || type == SQLITE_NULL)) {
        cost = result;
        costKnown = true;
    }
    return result;
}

void DBAccess::execute(const char *sql)
{
    Statement statement(db, sql);
    statement.stepExpecting(SQLITE_DONE);
}

template<typename Work> void DBAccess::inWriteTransaction(Work work)
{
    execute("BEGIN IMMEDIATE");
    try {
        // The kept figures are only worth updating if no one else committed since.
        refreshDataVersion();
        const int64_t changesBefore = sqlite3_total_changes(db);
        const int64_t directChanges = work();
        // Triggers or foreign-key actions changed more than our statements did.
        if (sqlite3_total_changes(db) - changesBefore != directChanges)
            forgetTotals();
        execute("COMMIT");
    } catch (...) {
        forgetTotals();
        // A failed COMMIT may leave the transaction open, or SQLite may already have
        // rolled it back itself.
        if (!sqlite3_get_autocommit(db))
            execute("ROLLBACK");
        throw;
    }
}

bool DBAccess::readStoredCost(int32_t id, int64_t *storedCost)
{
    Statement query(db, "SELECT Cost FROM Trains WHERE train_id = ?");
    query.bindInt(1, id);
    const int result = query.step();
    if (result == SQLITE_DONE) {
        *storedCost = 0;
        return true;
    }
    if (result != SQLITE_ROW)
        throw sqliteFailure("Can't execute prepared statement: %1", db);
    const int type = query.columnType(0);
    if (type != SQLITE_INTEGER && type != SQLITE_NULL)
        return false;
    *storedCost = query.columnInt64(0);
    return true;
}

void DBAccess::updateRecord(TrainRecord *record)
{
    if (!record)
        return;
    const int32_t id = record->getId();
    const std::string texts[] = {record->getReportingMark(), record->getType(), record->getNotes()};
    const int numbers[]
        = {static_cast<int>(record->getRoadNumber()), static_cast<int>(record->getCost())};
    int64_t oldCost = 0;
    bool oldCostKnown = false;

    inWriteTransaction([&]() -> int64_t {
        oldCostKnown = costKnown && readStoredCost(id, &oldCost);
        int64_t changes = 0;
        auto update = [&](const char *sql, auto bindValue) {
            Statement statement(db, sql);
            bindValue(statement);
            statement.bindInt(2, id);
            statement.stepExpecting(SQLITE_DONE);
            const int changed = sqlite3_changes(db);
            if (changed > 1)
                throw notUnique(id);
            changes += changed;
        };
        auto text = [](const std::string &value) {
            return [&value](Statement &s) { s.bindText(1, value); };
        };
        auto number = [](int value) { return [value](Statement &s) { s.bindInt(1, value); }; };

        update("UPDATE Trains SET Reporting_Mark = ? WHERE train_id = ?", text(texts[0]));
        if (changes == 0)
            throw rowGone(id);
        update("UPDATE Trains SET Road_Num = ? WHERE train_id = ?", number(numbers[0]));
        update("UPDATE Trains SET Type = ? WHERE train_id = ?", text(texts[1]));
        update("UPDATE Trains SET Cost = ? WHERE train_id = ?", number(numbers[1]));
        update("UPDATE Trains SET Notes = ? WHERE train_id = ?", text(texts[2]));
        return changes;
    });

    int64_t newTotal;
    if (oldCostKnown && costKnown && !__builtin_add_overflow(cost, numbers[1] - oldCost, &newTotal))
        cost = newTotal;
    else
        costKnown = false;
}

void DBAccess::updateText(TrainRecord *record, TrainField field, const std::string &value)
{
    Q_ASSERT(isTextField(field));
    updateField(record, field, [&value](Statement &update) { update.bindText(1, value); });
}

void DBAccess::updateNumber(TrainRecord *record, TrainField field, int32_t value)
{
    Q_ASSERT(!isTextField(field));
    updateField(record, field, [value](Statement &update) { update.bindInt(1, value); });
}

template<typename Bind> void DBAccess::updateField(TrainRecord *record, TrainField field, Bind bind)
{
    if (!record)
        return;
    const int32_t id = record->getId();
    std::unique_ptr<TrainRecord> stored;
    int64_t oldCost = 0;
    int64_t newCost = 0;
    bool costDeltaKnown = false;

    inWriteTransaction([&]() -> int64_t {
        const bool costChanges = field == TrainField::Cost;
        const bool oldCostKnown = costChanges && costKnown && readStoredCost(id, &oldCost);
        Statement update(db, updateSql(field));
        bind(update);
        update.bindInt(2, id);
        update.stepExpecting(SQLITE_DONE);
        const int changed = sqlite3_changes(db);
        // Without its row the edit would vanish while the user is told it was saved.
        if (changed == 0)
            throw rowGone(id);
        if (changed > 1)
            throw notUnique(id);
        // The record is to show the row as stored, with what others wrote to its other
        // columns.
        Statement readBack(db,
                           "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes FROM "
                           "Trains WHERE train_id = ?");
        readBack.bindInt(1, id);
        readBack.stepExpecting(SQLITE_ROW);
        stored = recordFromRow(readBack, id, true);
        const int costType = readBack.columnType(4);
        newCost = readBack.columnInt64(4);
        costDeltaKnown = !costChanges
            || (oldCostKnown && (costType == SQLITE_INTEGER || costType == SQLITE_NULL));
        return changed;
    });

    *record = std::move(*stored);
    int64_t newTotal;
    if (field != TrainField::Cost)
        return;
    if (costDeltaKnown && costKnown && !__builtin_add_overflow(cost, newCost - oldCost, &newTotal))
        cost = newTotal;
    else
        costKnown = false;
}

TrainRecord *DBAccess::newRecord()
{
    // Make room first, so that nothing can fail once the row is committed.
    if (records.size() == records.capacity())
        records.reserve(std::max<size_t>(16, records.capacity() * 2));
    std::unique_ptr<TrainRecord> record;
    int64_t newCost = 0;
    bool newCostExact = false;

    inWriteTransaction([&]() -> int64_t {
        Statement insert(db, "INSERT INTO Trains ( Reporting_Mark ) VALUES ( 'NEW' )");
        insert.stepExpecting(SQLITE_DONE);
        const int64_t changes = sqlite3_changes(db);
        // A trigger may skip the insert; the last insert id is then an older row's.
        if (changes != 1)
            throw failure("Can't execute prepared statement: %1", "no row was added");
        const int64_t insertedId = sqlite3_last_insert_rowid(db);

        Statement readBack(db,
                           "SELECT train_id, reporting_mark, road_num, type, cost FROM "
                           "Trains ORDER BY train_id DESC LIMIT 1");
        readBack.stepExpecting(SQLITE_ROW);
        const int64_t id = readBack.columnInt64(0);
        // SQLite picks a random free id once the largest one is taken.
        if (id != insertedId)
            throw failure("Can't execute prepared statement: %1",
                          "the new row is not the one with the largest train_id");
        if (!fitsInt32(id))
            throw failure("Can't execute prepared statement: %1",
                          "the new train_id " + std::to_string(id) + " does not fit in 32 bits");
        record = recordFromRow(readBack, static_cast<int32_t>(id), false);
        // The column's default may give the new row a cost of its own.
        newCostExact = readBack.columnType(4) == SQLITE_INTEGER || readBack.columnIsNull(4);
        newCost = readBack.columnInt64(4);
        return changes;
    });

    if (countKnown)
        ++count;
    int64_t newTotal;
    if (costKnown && newCostExact && !__builtin_add_overflow(cost, newCost, &newTotal))
        cost = newTotal;
    else
        costKnown = false;
    records.push_back(std::move(record));
    return records.back().get();
}

void DBAccess::deleteRecord(TrainRecord *record)
{
    if (!record)
        return;
    const int32_t id = record->getId();
    int64_t oldCost = 0;
    bool oldCostKnown = false;
    int64_t removed = 0;

    inWriteTransaction([&]() -> int64_t {
        oldCostKnown = costKnown && readStoredCost(id, &oldCost);
        Statement statement(db, "DELETE FROM Trains WHERE train_id = ?");
        statement.bindInt(1, id);
        statement.stepExpecting(SQLITE_DONE);
        removed = sqlite3_changes(db);
        if (removed > 1)
            throw notUnique(id);
        return removed;
    });

    if (countKnown)
        count -= static_cast<int>(removed);
    int64_t newTotal;
    if (oldCostKnown && costKnown && !__builtin_sub_overflow(cost, oldCost, &newTotal))
        cost = newTotal;
    else
        costKnown = false;

    const auto found = std::find_if(records.begin(), records.end(),
                                    [record](const auto &held) { return held.get() == record; });
    if (found != records.end())
        records.erase(found);
}
