#ifndef FOLLOWER_H
#define FOLLOWER_H

#include "followstatus.h"

#include <QDateTime>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Connection;
class ListChanges;
class MovedRecords;
class RecordList;
class TotalsCache;
class TrainsTable;

// Brings the record list in line with what other connections committed, in bounded steps,
// each in a short read transaction of its own. Where train_id is the rowid and the list is in
// its order, the file is read in parts by train_id, and each part is applied at once as the
// file was when it was read, for the ids it covers: a program that commits between every two
// parts cannot keep a read from getting through. Records elsewhere that hold the values a
// part found new are read again with it (a row moved onto another's id). A row that no
// record holds waits for the last part; if a commit came between parts, the ids of the whole
// file are read in one more step, and records whose rows are gone by then go first, so that
// a row whose train_id changed is never shown twice. Other files are read whole in one
// transaction.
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

    void readWhole(Read &read);
    // True once the last part is read.
    bool readPart(Read &read);
    void noteMoment(Read &read, int64_t version);
    // The ids of the whole file, of one moment; then the rows that came.
    void checkIds(Read &read);
    // Removed runs, then new values, as one part or a whole read found them, with the records
    // elsewhere read again.
    void applyFound(ListChanges &changes, MovedRecords *elsewhere);
    // The rows that came, once every record left stands for a row of the file.
    void applyAdded(Read &read, const std::vector<int32_t> *fileIds);
    FollowStatus fail(int64_t version, std::string reason, bool damaged);
    // The file's size and time, to tell whether a damaged file was written again.
    QString fileStamp() const;

    Connection &connection;
    TrainsTable &table;
    RecordList &list;
    TotalsCache &totals;
    int chunkRows = defaultChunkRows;

    // The file's data_version as of the last time the list was read whole of one moment.
    int64_t listVersion = -1;
    std::unique_ptr<Read> reading;
    // A follow that failed is not tried again until the file changes.
    int64_t failedVersion = -1;
    QString damagedStamp;
    std::string error;
};

#endif // FOLLOWER_H
