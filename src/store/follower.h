#ifndef FOLLOWER_H
#define FOLLOWER_H

#include "followstatus.h"

#include <QDateTime>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Connection;
class ListChanges;
class RecordList;
class TotalsCache;
class TrainsTable;

// Brings the record list in line with what other connections committed, in bounded steps,
// each in a short read transaction of its own. A read is applied only when all of it is of
// one moment of the file: a commit between two parts starts it again. The list changes only
// in the last step.
class Follower
{
public:
    // A few milliseconds of reading: the other program's commit waits at most that long.
    static constexpr int defaultChunkRows = 4096;

    Follower(Connection &connection, TrainsTable &table, RecordList &list, TotalsCache &totals);
    ~Follower();

    Follower(const Follower &) = delete;
    Follower &operator=(const Follower &) = delete;

    // The list was read whole as of version.
    void listRead(int64_t version);
    // Never writes and never waits for a lock; costs one PRAGMA when nothing changed.
    FollowStatus step();
    // Why the last step failed.
    std::string failure() const { return error; }
    // Forgets a read under way; every change of the list by this connection does so first.
    void drop();
    void setChunkRows(int rows);

private:
    struct Read;

    bool readPart(Read &read);
    void apply(Read &read);
    // The first row of the list past train_id id, as a binary search finds it.
    size_t rowAfter(int64_t id) const;
    // New values for records still in the list, at rows moved by newRow (old row to new) or
    // past one removed run.
    void applyChanged(ListChanges &changes, const std::vector<int> &newRow,
                      std::pair<int, int> removedRun = {-1, -2});
    FollowStatus fail(int64_t version, std::string reason, bool damaged);
    // The file's size and time, to tell whether a damaged file was written again.
    QString fileStamp() const;

    Connection &connection;
    TrainsTable &table;
    RecordList &list;
    TotalsCache &totals;
    int chunkRows = defaultChunkRows;

    // The file's data_version as of the last time the list was read.
    int64_t listVersion = -1;
    std::unique_ptr<Read> reading;
    // Reads that a commit interrupted in a row; past a few, the next one is read whole.
    int interrupted = 0;
    int64_t resumeAfter = std::numeric_limits<int64_t>::min();
    // A follow that failed is not tried again until the file changes.
    int64_t failedVersion = -1;
    QString damagedStamp;
    std::string error;
};

#endif // FOLLOWER_H
