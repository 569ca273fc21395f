#include "follower.h"

#include "connection.h"
#include "dbexception.h"
#include "listchanges.h"
#include "movedrecords.h"
#include "recordlist.h"
#include "statement.h"
#include "totalscache.h"
#include "trainstable.h"
#include "transaction.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

int primary(const DBException &e)
{
    return e.sqliteCode() & 0xff;
}

bool isLock(const DBException &e)
{
    return primary(e) == SQLITE_BUSY || primary(e) == SQLITE_LOCKED;
}

// The rows as loaded are in train_id order, and rows that a follow adds keep it: then the
// records of a range of ids stand together, found by a binary search.
bool inIdOrder(const RecordList &list)
{
    for (int row = 1; row < list.size(); ++row)
        if (list.at(row - 1)->getId() > list.at(row)->getId())
            return false;
    return true;
}

// Scattered new rows beyond this many are placed in one renumbering.
const size_t insertedRunsAtMost = 32;

} // namespace

// A read under way.
struct Follower::Read
{
    bool inParts = true;
    bool started = false;
    // data_version of the first part, and whether every part since was of that moment too.
    int64_t version = -1;
    bool oneMoment = true;
    int64_t lastId = std::numeric_limits<int64_t>::min();
    // Rows that no record held, from the parts read so far.
    RecordList::List added;
    // Read in parts of several moments, with rows that came: the ids are read before they
    // are shown.
    bool idsToCheck = false;
    Totals totals;
};

Follower::Follower(Connection &connection, TrainsTable &table, RecordList &list,
                   TotalsCache &totals)
    : connection(connection), table(table), list(list), totals(totals)
{
}

Follower::~Follower() = default;

void Follower::listRead(int64_t version)
{
    listVersion = version;
}

void Follower::drop()
{
    reading.reset();
}

void Follower::setChunkRows(int rows)
{
    chunkRows = std::max(rows, 1);
}

FollowStatus Follower::step()
{
    int64_t version = -1;
    try {
        if (!reading) {
            // A damaged file is not read again until someone writes to it.
            if (!damagedStamp.isEmpty() && fileStamp() == damagedStamp)
                return FollowStatus::Failed;
            damagedStamp.clear();
            // A file deleted or renamed over keeps its old rows for this connection only.
            if (connection.fileMoved())
                return fail(-1, Connection::movedText, false);
            version = connection.dataVersion();
            if (version == listVersion)
                return FollowStatus::Unchanged;
            if (version == failedVersion)
                return FollowStatus::Failed;
            reading = std::make_unique<Read>();
            reading->inParts = table.readsInParts() && inIdOrder(list);
        }
        if (!reading->inParts)
            readWhole(*reading);
        else if (reading->idsToCheck)
            checkIds(*reading);
        else if (!readPart(*reading))
            return FollowStatus::Reading;
    } catch (const DBException &e) {
        // A lock keeps what was read: the next step goes on where this one stopped.
        if (isLock(e))
            return FollowStatus::Locked;
        const bool damaged = primary(e) == SQLITE_CORRUPT || primary(e) == SQLITE_NOTADB;
        // What the file itself holds (no Trains, an id beyond 32 bits, a view that reads past
        // the budget) fails the same way until it changes again; a failing disk may get
        // through at the next try.
        const bool fromFile = damaged || e.sqliteCode() == 0 || primary(e) == SQLITE_ERROR
            || primary(e) == SQLITE_INTERRUPT;
        const int64_t failed = !fromFile  ? -1
            : reading && reading->started ? reading->version
                                          : version;
        reading.reset();
        return fail(failed, e.reason(), damaged);
    }
    std::unique_ptr<Read> read = std::move(reading);
    failedVersion = -1;
    error.clear();
    // Each part shows the file as it was when it was read; only a read of one moment makes
    // the list, and its totals, the file's as of that moment.
    if (!read->oneMoment)
        return FollowStatus::Interrupted;
    listVersion = read->version;
    totals.read(read->totals, read->version);
    return FollowStatus::Followed;
}

void Follower::noteMoment(Read &read, int64_t version)
{
    if (!read.started) {
        read.started = true;
        read.version = version;
    } else if (version != read.version) {
        read.oneMoment = false;
    }
}

void Follower::readWhole(Read &read)
{
    ListChanges changes(list.all());
    int64_t version = -1;
    {
        Transaction transaction(connection, Transaction::Read);
        Statement query = table.selectAll();
        int result;
        while ((result = query.step()) == SQLITE_ROW) {
            StoredCost cost;
            changes.take(TrainsTable::decode(query, &cost));
            read.totals.addRow(cost);
        }
        if (result != SQLITE_DONE)
            throw sqliteFailure("Can't read from database: %1", connection.handle());
        version = connection.dataVersion();
        transaction.commit();
    }
    noteMoment(read, version);
    changes.finish();
    applyFound(changes, nullptr);
    read.added = std::move(changes.added());
    applyAdded(read, nullptr);
}

bool Follower::readPart(Read &read)
{
    // The records of the ids past the last part, walked alongside its rows.
    const size_t first = static_cast<size_t>(list.firstAbove(read.lastId));
    ListChanges changes(list.all(), first);
    int64_t lastId = read.lastId;
    Totals sum = read.totals;
    int rows = 0;
    int64_t version = -1;
    size_t last = first;
    // Records elsewhere in the list as this part's moment has them, where they may be rows
    // that moved here.
    MovedRecords elsewhere(connection, table, list);
    {
        Transaction transaction(connection, Transaction::Read);
        {
            Statement query = table.selectAfter(read.lastId, chunkRows);
            int result;
            while ((result = query.step()) == SQLITE_ROW) {
                StoredCost cost;
                changes.take(TrainsTable::decode(query, &cost));
                sum.addRow(cost);
                lastId = query.columnInt64(0);
                ++rows;
            }
            if (result != SQLITE_DONE)
                throw sqliteFailure("Can't read from database: %1", connection.handle());
        }
        // Inside the transaction: the moment these rows are of.
        version = connection.dataVersion();
        last = rows < chunkRows ? static_cast<size_t>(list.size())
                                : static_cast<size_t>(list.firstAbove(lastId));
        elsewhere.reread(changes, first, last);
        transaction.commit();
    }
    // Only now, with the part read whole: a lock or a failure above leaves the read as it was.
    read.lastId = lastId;
    read.totals = sum;
    noteMoment(read, version);
    changes.finish(last);
    applyFound(changes, &elsewhere);
    for (auto &record : changes.added())
        read.added.push_back(std::move(record));
    if (rows == chunkRows)
        return false;
    // A row that came may be one of the list's under another train_id, moved while the parts
    // were read: which records still have a row is asked of one moment, in a step of its own.
    read.idsToCheck = !read.oneMoment && !read.added.empty();
    if (read.idsToCheck)
        return false;
    applyAdded(read, nullptr);
    return true;
}

void Follower::checkIds(Read &read)
{
    std::vector<int32_t> fileIds;
    fileIds.reserve(static_cast<size_t>(list.size()) + read.added.size());
    {
        Transaction transaction(connection, Transaction::Read);
        Statement ids = table.selectIds();
        int result;
        while ((result = ids.step()) == SQLITE_ROW) {
            const int64_t id = ids.columnInt64(0);
            if (id >= std::numeric_limits<int32_t>::min()
                && id <= std::numeric_limits<int32_t>::max())
                fileIds.push_back(static_cast<int32_t>(id));
        }
        if (result != SQLITE_DONE)
            throw sqliteFailure("Can't read from database: %1", connection.handle());
        transaction.commit();
    }
    applyAdded(read, &fileIds);
}

void Follower::applyFound(ListChanges &changes, MovedRecords *elsewhere)
{
    // Rows of the list as it was: those to remove, and new values.
    std::vector<int> removed;
    for (const auto &[first, last] : changes.removedRuns())
        for (int row = first; row <= last; ++row)
            removed.push_back(row);
    std::vector<std::pair<int, TrainRecord>> &changed = changes.changed();
    const bool others = elsewhere && elsewhere->addTo(removed, changed);
    if (others) {
        std::sort(removed.begin(), removed.end());
        removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
        std::sort(changed.begin(), changed.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
    }
    // Many runs in one pass, announced once.
    list.removeRows(removed);
    // The changed rows stand where the removed ones before them no longer take room.
    size_t next = 0;
    for (auto &entry : changed) {
        while (next < removed.size() && removed[next] < entry.first)
            ++next;
        entry.first -= static_cast<int>(next);
    }
    // In place, all announced at once: whoever borrowed a record keeps a valid pointer.
    list.replaceAll(std::move(changed));
    changed.clear();
}

void Follower::applyAdded(Read &read, const std::vector<int32_t> *fileIds)
{
    RecordList::List &added = read.added;
    if (fileIds) {
        // Both in train_id order: one walk finds the records whose rows are gone.
        std::vector<int> gone;
        size_t next = 0;
        for (int row = 0; row < list.size(); ++row) {
            const int32_t id = list.at(row)->getId();
            while (next < fileIds->size() && (*fileIds)[next] < id)
                ++next;
            if (next == fileIds->size() || (*fileIds)[next] != id)
                gone.push_back(row);
        }
        list.removeRows(gone);
        added.erase(std::remove_if(added.begin(), added.end(),
                                   [fileIds](const auto &record) {
                                       return !std::binary_search(fileIds->begin(), fileIds->end(),
                                                                  record->getId());
                                   }),
                    added.end());
    }
    if (added.empty())
        return;
    if (!read.inParts) {
        list.append(std::move(added));
        added.clear();
        return;
    }
    // Read in parts, the list stays in train_id order for the next read: each run of new rows
    // goes in where its ids belong, announced as an insertion.
    const auto byId = [](const auto &a, const auto &b) { return a->getId() < b->getId(); };
    std::stable_sort(added.begin(), added.end(), byId);
    std::vector<std::pair<int, RecordList::List>> runs;
    for (auto &record : added) {
        const int row = list.firstAbove(record->getId());
        if (runs.empty() || runs.back().first != row)
            runs.emplace_back(row, RecordList::List());
        runs.back().second.push_back(std::move(record));
    }
    added.clear();
    if (runs.size() > insertedRunsAtMost) {
        RecordList::List all;
        for (auto &run : runs)
            for (auto &record : run.second)
                all.push_back(std::move(record));
        list.insertInIdOrder(std::move(all));
        return;
    }
    // From the last: the rows before each run stay where they were.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        list.insert(run->first, std::move(run->second));
}

FollowStatus Follower::fail(int64_t version, std::string reason, bool damaged)
{
    failedVersion = version;
    if (damaged)
        damagedStamp = fileStamp();
    error = std::move(reason);
    return FollowStatus::Failed;
}

QString Follower::fileStamp() const
{
    // The file and its write-ahead log, if there is one: a writer changes one of them.
    QString stamp;
    const QString name = QString::fromStdString(connection.fileName());
    for (const QString &file : {name, name + "-wal"}) {
        const QFileInfo info(file);
        stamp += QString::number(info.size()) + ' '
            + QString::number(info.lastModified().toMSecsSinceEpoch()) + ';';
    }
    return stamp;
}
