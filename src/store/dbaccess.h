#ifndef DBACCESS_H
#define DBACCESS_H

#include "dbexception.h"
#include "totals.h"
#include "traincolumns.h"
#include "trainrecord.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FollowListener;

struct sqlite3;

// How a step of following the file ended.
enum class FollowStatus {
    // Nothing committed elsewhere since the list was read.
    Unchanged,
    // Part of the file is read; more steps are needed.
    Reading,
    // The list now shows what the file held.
    Followed,
    // Another connection holds the file locked; the next step tries again.
    Locked,
    // The file cannot be followed: followFailure says why.
    Failed,
};

// One open catalogue file with every row of Trains loaded as a TrainRecord.
class DBAccess
{
public:
    // How long a command of the user waits for another connection's lock before it fails;
    // well under the five seconds after which Windows calls a window not responding.
    static constexpr int defaultLockTimeout = 3000;

    // Opens the file (or creates it and its table); throws DBException on any failure,
    // leaving nothing open. onLockWait runs when a command starts waiting for a lock.
    DBAccess(const char *path, bool create, std::function<void()> onLockWait = {});
    ~DBAccess();

    DBAccess(const DBAccess &) = delete;
    DBAccess &operator=(const DBAccess &) = delete;

    // A borrowed pointer, or null outside the list.
    TrainRecord *getRecord(int index);
    // The file's own figures. They are kept between calls and asked again only when
    // another connection has committed since.
    int getRecordCount();
    int64_t getTotalCost();
    // Both figures with one look at whether the file changed. Without waitForLocks a lock
    // held elsewhere fails them at once, as for anything that is not the user's command.
    Totals getTotals(bool waitForLocks = true);
    // The figures as last read or kept, without asking the file; unknown ones say so.
    Totals keptTotals() const;
    // The length of the list in memory, which needs no database access.
    int getListSize() const;

    // Milliseconds that a command waits for another connection's lock; 0 fails at once.
    void setLockTimeout(int milliseconds);

    // Brings the list in line with what other connections committed since the last read,
    // a bounded number of rows a step, each step in a short read transaction of its own so
    // that neither this window nor the other program waits long. The list changes only in
    // the last step: records of deleted rows leave it, rows added elsewhere are appended,
    // changed records are updated in place, so every borrowed pointer of a record that is
    // still in the file stays valid. Costs one PRAGMA when nothing was committed. Never
    // writes and never waits for a lock.
    FollowStatus followStep(FollowListener &listener);
    // Why the last step failed.
    std::string followFailure() const;
    // Forgets a follow under way; every change of the list does so first.
    void dropFollow();
    // All steps at once: true when the file had changed. Throws DBException, with the list
    // as it was, when the file cannot be read.
    bool follow(FollowListener &listener);

    // Writes all five columns of the record's row, all or nothing.
    void updateRecord(TrainRecord *record);
    // Writes one column of the record's row and reads the whole row back into the record,
    // in one transaction: the other columns keep what the file holds, whoever wrote it.
    // updateText takes the three text fields, updateNumber Road Number and Cost.
    void updateText(TrainRecord *record, TrainField field, const std::string &value);
    void updateNumber(TrainRecord *record, TrainField field, int64_t value);
    // Adds a row and its record at the end of the list; the pointer is borrowed.
    TrainRecord *newRecord();
    // Deletes the record's row and then the record itself.
    void deleteRecord(TrainRecord *record);

private:
    class Command;
    struct FollowRead;

    static int busyHandler(void *self, int attempt);
    int waitForLock(int attempt);

    void load();
    bool readChunk(FollowRead &read);
    void applyChanges(FollowRead &read, FollowListener &listener);
    FollowStatus failFollow(int64_t version, std::string reason);
    bool fileMoved();
    // The file's own figures, asked afresh and kept where they can follow changes.
    int countRows();
    int64_t sumCosts();
    int64_t readDataVersion();
    void checkDataVersion();
    template<typename Work> void inWriteTransaction(Work work);
    void execute(const char *sql);
    // Ends a transaction that a failure left open; the failure is what gets reported.
    void rollBack();
    StoredCost readStoredCost(int32_t id);
    template<typename Bind> void updateField(TrainRecord *record, TrainField field, Bind bind);

    sqlite3 *db = nullptr;
    int loadedCount = 0;
    std::vector<std::unique_ptr<TrainRecord>> records;

    // The file's figures as of keptVersion, its data_version when they were last right.
    Totals kept;
    int64_t keptVersion = -1;
    // The file's data_version as of the last time the list was read.
    int64_t listVersion = -1;

    std::unique_ptr<FollowRead> reading;
    // A follow that failed is not tried again until the file changes once more.
    int64_t failedVersion = -1;
    std::string followError;

    int lockTimeout = defaultLockTimeout;
    int commandDepth = 0;
    std::chrono::steady_clock::time_point lockDeadline;
    std::function<void()> onLockWait;
};

#endif // DBACCESS_H
