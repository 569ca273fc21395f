#include "dbaccess.h"

#include "listchanges.h"
#include "statement.h"

#include <QDebug>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace {

const char createTableSql[] = "CREATE TABLE \"Trains\" (train_id INTEGER PRIMARY KEY NOT NULL,\n"
                              " Reporting_Mark TEXT,\n"
                              " Road_Num INTEGER,\n"
                              " Type TEXT,\n"
                              " Cost INTEGER,\n"
                              " Notes TEXT )";

const char loadSql[] = "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes FROM Trains";
// The same columns a bounded run of rows at a time, in rowid order, so that each step can
// go on where the last one ended.
const char chunkSql[] = "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes, rowid "
                        "FROM Trains WHERE rowid > ? ORDER BY rowid LIMIT ?";
// A few milliseconds of reading: the other program's commit waits at most that long.
const int chunkRows = 4096;

const char movedText[] = "the file was deleted or replaced since it was opened";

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

StoredCost storedCost(const Statement &row, int column)
{
    const int type = row.columnType(column);
    return {row.columnInt64(column), type == SQLITE_INTEGER || type == SQLITE_NULL};
}

// A row of the load or of a follow, with its stored Cost. Texts keep every byte, zero bytes
// included, so that writing the record back never shortens a value that another tool
// stored. A wider id would be cut and make edits and deletes reach another row.
RowImage imageOf(const Statement &row, StoredCost *cost = nullptr)
{
    const int64_t id = row.columnInt64(0);
    if (!fitsInt32(id))
        throw failure("Can't read from database: %1",
                      "train_id " + std::to_string(id) + " does not fit in 32 bits");
    const int costColumn = selectIndex(TrainField::Cost);
    // An integer cost is read once for both the record and the totals.
    const int costType = row.columnType(costColumn);
    const int64_t stored = costType == SQLITE_INTEGER ? row.columnInt64(costColumn)
        : costType == SQLITE_NULL                     ? 0
                                                      : row.columnInt(costColumn);
    if (cost)
        *cost = {stored, costType == SQLITE_INTEGER || costType == SQLITE_NULL};
    return {static_cast<int32_t>(id),
            row.columnTextView(selectIndex(TrainField::ReportingMark)),
            row.columnInt(selectIndex(TrainField::RoadNumber)),
            row.columnTextView(selectIndex(TrainField::Type)),
            static_cast<uint16_t>(stored),
            row.columnTextView(selectIndex(TrainField::Notes))};
}

void closeConnection(sqlite3 *db)
{
    // close_v2 defers the close until the last statement is finalized and reports
    // SQLITE_OK for every valid or null handle, so there is no failure to act on.
    const int result = sqlite3_close_v2(db);
    Q_ASSERT(result == SQLITE_OK);
    Q_UNUSED(result);
}

bool isLock(const DBException &e)
{
    const int primary = e.sqliteCode() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

} // namespace

// A follow under way: what the rows read so far change in the list.
struct DBAccess::FollowRead
{
    explicit FollowRead(const ListChanges::List &list) : changes(list) { }

    ListChanges changes;
    // data_version when the read began; rows committed later make the next follow look again.
    int64_t version = -1;
    int64_t lastRowid = std::numeric_limits<int64_t>::min();
    // A Trains that has no rowid (a view, a table without one) is read whole in one step.
    bool whole = false;
    bool consistent = true;
    Totals totals;
};

// The span of a command of the user: while one runs, a lock held elsewhere is waited for,
// up to one deadline for the whole command.
class DBAccess::Command
{
public:
    explicit Command(DBAccess &store) : store(store)
    {
        if (store.commandDepth++ == 0)
            store.lockDeadline
                = std::chrono::steady_clock::now() + std::chrono::milliseconds(store.lockTimeout);
    }
    ~Command() { --store.commandDepth; }

    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

private:
    DBAccess &store;
};

DBAccess::DBAccess(const char *path, bool create, std::function<void()> onLockWait)
    : onLockWait(std::move(onLockWait))
{
    // Only the GUI thread uses the connection: SQLite's lock around every call of it would
    // cost the load a sixth of its time and protect nothing.
    const int flags = (create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE)
        | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK) {
        DBException error = sqliteFailure("Can't open database: %1", db);
        closeConnection(db);
        throw error;
    }
    try {
        // The handler waits only while a command runs; a follow fails at once instead.
        if (sqlite3_busy_handler(db, &DBAccess::busyHandler, this) != SQLITE_OK)
            throw sqliteFailure("Can't open database: %1", db);
        Command command(*this);
        if (create && sqlite3_exec(db, createTableSql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw sqliteFailure("Can't create database: %1", db);
        // The count and the rows must come from one moment of the file: another program's
        // commit in between would leave the list short of the count or beyond it.
        execute("BEGIN");
        loadedCount = getRecordCount();
        load();
        listVersion = keptVersion;
        // An I/O error that the totals stepped around may have ended it already.
        if (!sqlite3_get_autocommit(db))
            execute("COMMIT");
    } catch (...) {
        reading.reset();
        records.clear();
        closeConnection(db);
        throw;
    }
}

DBAccess::~DBAccess()
{
    reading.reset();
    records.clear();
    closeConnection(db);
}

int DBAccess::busyHandler(void *self, int attempt)
{
    return static_cast<DBAccess *>(self)->waitForLock(attempt);
}

int DBAccess::waitForLock(int attempt)
{
    if (commandDepth == 0)
        return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          lockDeadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0)
        return 0;
    if (attempt == 0 && onLockWait)
        onLockWait();
    // Short sleeps at first: most locks of other programs last a few milliseconds. No event
    // loop runs here, which would re-enter this connection.
    const int sleep
        = static_cast<int>(std::min<long long>({1LL << std::min(attempt, 4), 20, left}));
    sqlite3_sleep(sleep);
    return 1;
}

void DBAccess::setLockTimeout(int milliseconds)
{
    lockTimeout = std::max(milliseconds, 0);
}

void DBAccess::load()
{
    records.reserve(static_cast<size_t>(std::max(loadedCount, 0)));
    Totals read;
    Statement query(db, loadSql);
    int result;
    while ((result = query.step()) == SQLITE_ROW) {
        if (getListSize() >= loadedCount)
            throw sqliteFailure("Can't read from database: %1", db);
        StoredCost cost;
        records.push_back(imageOf(query, &cost).record());
        read.addRow(cost);
    }
    if (result != SQLITE_DONE || getListSize() != loadedCount)
        throw sqliteFailure("Can't read from database: %1", db);
    // The count was asked in the same transaction; the sum comes with the rows.
    if (kept.countKnown())
        kept = read;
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

void DBAccess::checkDataVersion()
{
    int64_t version;
    try {
        version = readDataVersion();
    } catch (const DBException &) {
        // When the file cannot say whether it changed, the full queries run and give their
        // own errors.
        kept.forget();
        keptVersion = -1;
        return;
    }
    if (version != keptVersion) {
        kept.forget();
        keptVersion = version;
    }
}

int DBAccess::countRows()
{
    Statement query(db, "SELECT COUNT( * ) FROM Trains");
    if (query.step() != SQLITE_ROW)
        throw DBException("No records");
    const int result = query.columnInt(0);
    if (keptVersion >= 0)
        kept.setCount(result);
    return result;
}

int64_t DBAccess::sumCosts()
{
    Statement query(db, "SELECT SUM( Cost ) FROM Trains");
    if (query.step() != SQLITE_ROW)
        throw DBException("No cost");
    const StoredCost sum = storedCost(query, 0);
    if (keptVersion >= 0 && sum.exact)
        kept.setCost(sum.value);
    return sum.value;
}

int DBAccess::getRecordCount()
{
    Command command(*this);
    checkDataVersion();
    return kept.countKnown() ? kept.count() : countRows();
}

int64_t DBAccess::getTotalCost()
{
    Command command(*this);
    checkDataVersion();
    return kept.costKnown() ? kept.cost() : sumCosts();
}

Totals DBAccess::getTotals(bool waitForLocks)
{
    std::optional<Command> command;
    if (waitForLocks)
        command.emplace(*this);
    checkDataVersion();
    Totals totals = kept;
    // The count is kept as soon as it is read, so that a failing sum does not take it along.
    if (!totals.countKnown())
        totals.setCount(countRows());
    if (!totals.costKnown())
        totals.setCost(sumCosts());
    return totals;
}

Totals DBAccess::keptTotals() const
{
    return kept;
}

bool DBAccess::fileMoved()
{
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK
        && moved != 0;
}

FollowStatus DBAccess::followStep(FollowListener &listener)
{
    int64_t version = -1;
    try {
        if (!reading) {
            // A file deleted or renamed over keeps its old rows for this connection only.
            if (fileMoved())
                return failFollow(-1, movedText);
            version = readDataVersion();
            if (version == listVersion)
                return FollowStatus::Unchanged;
            if (version == failedVersion)
                return FollowStatus::Failed;
            reading = std::make_unique<FollowRead>(records);
            reading->version = version;
        }
        if (!readChunk(*reading))
            return FollowStatus::Reading;
    } catch (const DBException &e) {
        if (isLock(e))
            return FollowStatus::Locked;
        // What the file itself holds (no Trains, an id beyond 32 bits) fails the same way
        // until it changes again; a failing disk may get through at the next try.
        const bool fromFile = e.sqliteCode() == 0 || e.sqliteCode() == SQLITE_ERROR;
        const int64_t failed = fromFile ? (reading ? reading->version : version) : -1;
        reading.reset();
        return failFollow(failed, e.reason());
    }
    std::unique_ptr<FollowRead> read = std::move(reading);
    applyChanges(*read, listener);
    failedVersion = -1;
    followError.clear();
    // A commit during the read makes the next follow read again; the rows shown meanwhile
    // are the ones read, and so are the totals.
    if (read->consistent)
        listVersion = read->version;
    kept = read->totals;
    keptVersion = read->consistent ? read->version : -1;
    return FollowStatus::Followed;
}

FollowStatus DBAccess::failFollow(int64_t version, std::string reason)
{
    failedVersion = version;
    followError = std::move(reason);
    return FollowStatus::Failed;
}

std::string DBAccess::followFailure() const
{
    return followError;
}

void DBAccess::dropFollow()
{
    reading.reset();
}

bool DBAccess::follow(FollowListener &listener)
{
    dropFollow();
    for (;;) {
        switch (followStep(listener)) {
        case FollowStatus::Unchanged:
            return false;
        case FollowStatus::Followed:
            return true;
        case FollowStatus::Reading:
            break;
        case FollowStatus::Locked:
            dropFollow();
            throw failure("Can't read from database: %1", "database is locked");
        case FollowStatus::Failed:
            throw failure("Can't read from database: %1", followError);
        }
    }
}

bool DBAccess::readChunk(FollowRead &read)
{
    execute("BEGIN");
    bool done;
    try {
        std::optional<Statement> query;
        if (!read.whole) {
            try {
                query.emplace(db, chunkSql);
            } catch (const DBException &e) {
                if (e.sqliteCode() != SQLITE_ERROR)
                    throw;
                read.whole = true;
            }
        }
        if (read.whole) {
            query.emplace(db, loadSql);
        } else {
            query->bindInt64(1, read.lastRowid);
            query->bindInt(2, chunkRows);
        }
        int rows = 0;
        int result;
        while ((result = query->step()) == SQLITE_ROW) {
            StoredCost cost;
            read.changes.take(imageOf(*query, &cost));
            read.totals.addRow(cost);
            if (!read.whole)
                read.lastRowid = query->columnInt64(6);
            ++rows;
        }
        if (result != SQLITE_DONE)
            throw sqliteFailure("Can't read from database: %1", db);
        done = read.whole || rows < chunkRows;
        if (done)
            read.consistent = readDataVersion() == read.version;
        execute("COMMIT");
    } catch (...) {
        rollBack();
        throw;
    }
    return done;
}

void DBAccess::applyChanges(FollowRead &read, FollowListener &listener)
{
    ListChanges &changes = read.changes;
    changes.finish();
    const auto &runs = changes.removedRuns();
    const int before = getListSize();
    // Where each row of the list as it was stands once the removed ones are gone.
    std::vector<int> newRow;
    if (runs.size() == 1) {
        listener.aboutToRemove(runs[0].first, runs[0].second);
        records.erase(records.begin() + runs[0].first, records.begin() + runs[0].second + 1);
        listener.removed();
    } else if (runs.size() > 1) {
        // Many runs in one pass, announced once: cost in proportion to the rows.
        listener.aboutToRemoveScattered();
        newRow.assign(static_cast<size_t>(before), -1);
        size_t run = 0;
        int next = 0;
        for (int row = 0; row < before; ++row) {
            while (run < runs.size() && runs[run].second < row)
                ++run;
            if (run < runs.size() && runs[run].first <= row)
                continue;
            newRow[static_cast<size_t>(row)] = next;
            records[static_cast<size_t>(next++)] = std::move(records[static_cast<size_t>(row)]);
        }
        records.resize(static_cast<size_t>(next));
        listener.removedScattered(newRow);
    }

    int first = -1;
    int last = -1;
    for (auto &[position, values] : changes.changed()) {
        int now = position;
        if (runs.size() == 1 && position > runs[0].second)
            now -= runs[0].second - runs[0].first + 1;
        else if (!newRow.empty())
            now = newRow[static_cast<size_t>(position)];
        // In place: whoever borrowed the record keeps a valid pointer.
        *records[static_cast<size_t>(now)] = std::move(values);
        if (first >= 0 && now == last + 1) {
            last = now;
            continue;
        }
        if (first >= 0)
            listener.changed(first, last);
        first = last = now;
    }
    if (first >= 0)
        listener.changed(first, last);

    ListChanges::List &added = changes.added();
    if (added.empty())
        return;
    const int end = getListSize();
    records.reserve(records.size() + added.size());
    listener.aboutToAppend(end, end + static_cast<int>(added.size()) - 1);
    std::move(added.begin(), added.end(), std::back_inserter(records));
    listener.appended();
}

void DBAccess::execute(const char *sql)
{
    Statement statement(db, sql);
    statement.stepExpecting(SQLITE_DONE);
}

void DBAccess::rollBack()
{
    if (sqlite3_get_autocommit(db))
        return;
    try {
        execute("ROLLBACK");
    } catch (const DBException &e) {
        qDebug() << e.getMessage();
    }
}

template<typename Work> void DBAccess::inWriteTransaction(Work work)
{
    // What a follow under way has read may be older than this change.
    dropFollow();
    Command command(*this);
    try {
        execute("BEGIN IMMEDIATE");
    } catch (const DBException &e) {
        if ((e.sqliteCode() & 0xff) != SQLITE_BUSY && fileMoved())
            throw failure("Can't execute prepared statement: %1", movedText);
        throw;
    }
    try {
        // The kept figures are only worth updating if no one else committed since.
        checkDataVersion();
        const int64_t changesBefore = sqlite3_total_changes(db);
        const int64_t directChanges = work();
        // Triggers or foreign-key actions changed more than our statements did.
        if (sqlite3_total_changes(db) - changesBefore != directChanges)
            kept.forget();
        execute("COMMIT");
    } catch (const DBException &e) {
        kept.forget();
        // A failed COMMIT may leave the transaction open, or SQLite may already have
        // rolled it back itself.
        rollBack();
        if (e.sqliteCode() == SQLITE_READONLY_DBMOVED || fileMoved())
            throw failure("Can't execute prepared statement: %1", movedText);
        throw;
    } catch (...) {
        kept.forget();
        rollBack();
        throw;
    }
}

StoredCost DBAccess::readStoredCost(int32_t id)
{
    Statement query(db, "SELECT Cost FROM Trains WHERE train_id = ?");
    query.bindInt(1, id);
    const int result = query.step();
    if (result == SQLITE_DONE)
        return {};
    if (result != SQLITE_ROW)
        throw sqliteFailure("Can't execute prepared statement: %1", db);
    return storedCost(query, 0);
}

void DBAccess::updateRecord(TrainRecord *record)
{
    if (!record)
        return;
    const int32_t id = record->getId();
    const std::string texts[] = {record->getReportingMark(), record->getType(), record->getNotes()};
    const int64_t roadNumber = record->getRoadNumber();
    const int cost = record->getCost();

    inWriteTransaction([&]() -> int64_t {
        if (kept.costKnown())
            kept.changeCost(readStoredCost(id), {cost, true});
        int64_t changes = 0;
        auto update = [&](TrainField field, auto bindValue) {
            Statement statement(db, updateSql(field));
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
        auto number
            = [](int64_t value) { return [value](Statement &s) { s.bindInt64(1, value); }; };

        update(TrainField::ReportingMark, text(texts[0]));
        if (changes == 0)
            throw rowGone(id);
        update(TrainField::RoadNumber, number(roadNumber));
        update(TrainField::Type, text(texts[1]));
        update(TrainField::Cost, number(cost));
        update(TrainField::Notes, text(texts[2]));
        return changes;
    });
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

template<typename Bind> void DBAccess::updateField(TrainRecord *record, TrainField field, Bind bind)
{
    if (!record)
        return;
    const int32_t id = record->getId();
    std::unique_ptr<TrainRecord> stored;

    inWriteTransaction([&]() -> int64_t {
        const bool costChanges = field == TrainField::Cost && kept.costKnown();
        const StoredCost oldCost = costChanges ? readStoredCost(id) : StoredCost();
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
        StoredCost newCost;
        stored = imageOf(readBack, &newCost).record();
        if (costChanges)
            kept.changeCost(oldCost, newCost);
        return changed;
    });

    *record = std::move(*stored);
}

TrainRecord *DBAccess::newRecord()
{
    // Make room first, so that nothing can fail once the row is committed.
    if (records.size() == records.capacity())
        records.reserve(std::max<size_t>(16, records.capacity() * 2));
    std::unique_ptr<TrainRecord> record;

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
        // This query reads no Notes: the record starts with none.
        record = std::make_unique<TrainRecord>(
            static_cast<int32_t>(id), readBack.columnText(1),
            static_cast<uint32_t>(readBack.columnInt(2)), readBack.columnText(3),
            static_cast<uint16_t>(readBack.columnInt(4)), std::string());
        // The column's default may give the new row a cost of its own.
        kept.addRow(storedCost(readBack, 4));
        return changes;
    });

    records.push_back(std::move(record));
    return records.back().get();
}

void DBAccess::deleteRecord(TrainRecord *record)
{
    if (!record)
        return;
    const int32_t id = record->getId();

    inWriteTransaction([&]() -> int64_t {
        const StoredCost oldCost = kept.costKnown() ? readStoredCost(id) : StoredCost();
        Statement statement(db, "DELETE FROM Trains WHERE train_id = ?");
        statement.bindInt(1, id);
        statement.stepExpecting(SQLITE_DONE);
        const int removed = sqlite3_changes(db);
        if (removed > 1)
            throw notUnique(id);
        if (removed == 1)
            kept.removeRow(oldCost);
        return removed;
    });

    const auto found = std::find_if(records.begin(), records.end(),
                                    [record](const auto &held) { return held.get() == record; });
    if (found != records.end())
        records.erase(found);
}
