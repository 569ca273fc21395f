#include "follower.h"

#include "connection.h"
#include "dbexception.h"
#include "listchanges.h"
#include "recordlist.h"
#include "statement.h"
#include "totalscache.h"
#include "trainstable.h"
#include "transaction.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <limits>
#include <utility>

namespace {

int primary(const DBException &e)
{
    return e.sqliteCode() & 0xff;
}

bool isLock(const DBException &e)
{
    return primary(e) == SQLITE_BUSY || primary(e) == SQLITE_LOCKED;
}

// Interrupted reads in a row before one is read whole in a single transaction, so that a
// program committing faster than a read in parts takes still gets followed.
const int interruptionsBeforeWhole = 2;
// A whole read of up to this many rows holds the window a few tens of milliseconds at most;
// a longer list is only ever read in parts, and under a program that never stops committing
// it takes on the changed values of each read until one gets through between two commits.
const int wholeReadRows = 50000;

} // namespace

// A read under way: what the rows read so far change in the list.
struct Follower::Read
{
    explicit Read(const RecordList::List &records) : changes(records) { }

    ListChanges changes;
    // data_version of the moment that every part must come from.
    int64_t version = -1;
    int64_t lastId = std::numeric_limits<int64_t>::min();
    // A read in parts may start anywhere: it reads to the end of the ids, then from the
    // start up to where it began (endId), all of one moment.
    int64_t endId = std::numeric_limits<int64_t>::min();
    bool wrapped = false;
    bool inParts = true;
    bool started = false;
    // A commit came between two parts: the rows read are of two moments.
    bool interrupted = false;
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
            reading = std::make_unique<Read>(list.all());
            reading->inParts = table.readsInParts()
                && (interrupted < interruptionsBeforeWhole || list.size() > wholeReadRows);
            // Where the last interrupted read stopped: under a program that commits faster
            // than the whole file is read, every part of the file still gets read in turn.
            reading->lastId = reading->endId = resumeAfter;
            if (reading->inParts && resumeAfter != std::numeric_limits<int64_t>::min())
                reading->changes.startAt(rowAfter(resumeAfter));
        }
        if (!readPart(*reading))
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
    if (read->interrupted) {
        // Rows came and went between two parts: only new values of records that are still
        // there cannot mislead.
        ++interrupted;
        resumeAfter = read->lastId;
        read->changes.finish();
        applyChanged(read->changes, {});
        return FollowStatus::Interrupted;
    }
    interrupted = 0;
    resumeAfter = std::numeric_limits<int64_t>::min();
    apply(*read);
    failedVersion = -1;
    error.clear();
    return FollowStatus::Followed;
}

bool Follower::readPart(Read &read)
{
    Transaction transaction(connection, Transaction::Read);
    Statement query = !read.inParts ? table.selectAll()
        : read.wrapped              ? table.selectBetween(read.lastId, read.endId, chunkRows)
                                    : table.selectAfter(read.lastId, chunkRows);
    int rows = 0;
    int result;
    while ((result = query.step()) == SQLITE_ROW) {
        StoredCost cost;
        read.changes.take(TrainsTable::decode(query, &cost));
        read.totals.addRow(cost);
        read.lastId = query.columnInt64(0);
        ++rows;
    }
    if (result != SQLITE_DONE)
        throw sqliteFailure("Can't read from database: %1", connection.handle());
    // Inside the transaction: the moment these rows are of.
    const int64_t version = connection.dataVersion();
    transaction.commit();
    if (!read.started) {
        read.started = true;
        read.version = version;
    } else if (version != read.version) {
        read.interrupted = true;
        return true;
    }
    if (!read.inParts)
        return true;
    if (rows == chunkRows)
        return false;
    if (read.wrapped || read.endId == std::numeric_limits<int64_t>::min())
        return true;
    // The end of the ids: on from the start, up to where the read began.
    read.wrapped = true;
    read.lastId = std::numeric_limits<int64_t>::min();
    return false;
}

void Follower::apply(Read &read)
{
    ListChanges &changes = read.changes;
    changes.finish();
    const auto &runs = changes.removedRuns();
    const int before = list.size();
    // Where each row of the list as it was stands once the removed ones are gone.
    std::vector<int> newRow;
    if (runs.size() == 1) {
        list.remove(runs[0].first, runs[0].second);
    } else if (runs.size() > 1) {
        // Many runs in one pass, announced once: cost in proportion to the rows.
        newRow.assign(static_cast<size_t>(before), -1);
        size_t run = 0;
        int next = 0;
        for (int row = 0; row < before; ++row) {
            while (run < runs.size() && runs[run].second < row)
                ++run;
            if (run < runs.size() && runs[run].first <= row)
                continue;
            newRow[static_cast<size_t>(row)] = next++;
        }
        list.renumber(newRow, {});
    }

    applyChanged(changes, newRow, runs.size() == 1 ? runs[0] : std::make_pair(-1, -2));
    list.append(std::move(changes.added()));

    listVersion = read.version;
    totals.read(read.totals, read.version);
}

size_t Follower::rowAfter(int64_t id) const
{
    // The rows as loaded are in train_id order, and rows added since mostly keep it: a
    // search, no walk. The row is where the read begins to look, so a guess will do.
    return static_cast<size_t>(list.firstAbove(id));
}

void Follower::applyChanged(ListChanges &changes, const std::vector<int> &newRow,
                            std::pair<int, int> removedRun)
{
    const int removed = removedRun.second - removedRun.first + 1;
    std::vector<std::pair<int, TrainRecord>> &changed = changes.changed();
    for (auto &entry : changed) {
        int &now = entry.first;
        if (!newRow.empty())
            now = newRow[static_cast<size_t>(now)];
        else if (removed > 0 && now > removedRun.second)
            now -= removed;
    }
    // In place, all announced at once: whoever borrowed a record keeps a valid pointer.
    list.replaceAll(std::move(changed));
    changed.clear();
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
