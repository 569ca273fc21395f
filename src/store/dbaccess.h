#ifndef DBACCESS_H
#define DBACCESS_H

#include "blockwrite.h"
#include "command.h"
#include "commandwrite.h"
#include "connection.h"
#include "dbexception.h"
#include "follower.h"
#include "followstatus.h"
#include "importwrite.h"
#include "lockpolicy.h"
#include "openobserver.h"
#include "readwatch.h"
#include "recordlist.h"
#include "rowwriter.h"
#include "stepwriter.h"
#include "storedreads.h"
#include "storedvalues.h"
#include "totals.h"
#include "totalscache.h"
#include "totalsreport.h"
#include "traincolumns.h"
#include "trainrecord.h"
#include "trainsshape.h"
#include "trainstable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ChangeRecorder;
class RecordListListener;

// One open catalogue file with every row of Trains loaded as a TrainRecord, in train_id
// order as loaded and rows added since at the end. Every change of the list is announced to
// the listener, before and after it is made.
class DBAccess
{
public:
    static constexpr int defaultLockTimeout = LockPolicy::defaultTimeout;
    // The longest that one step of a follow reads: past it, the file is not followed.
    static constexpr int defaultFollowBudget = 1000;
    // Rows are counted and placed by int.
    static constexpr size_t maxRows = 0x7fffffff;

    // Opens the file (or creates it and its table); throws DBException on any failure,
    // leaving nothing open. onLockWait runs when a command starts waiting for a lock;
    // observer (borrowed, may be null) is told what the open reads and may stop it.
    DBAccess(const char *path, bool create, std::function<void()> onLockWait = {},
             OpenObserver *observer = nullptr);
    ~DBAccess();

    DBAccess(const DBAccess &) = delete;
    DBAccess &operator=(const DBAccess &) = delete;

    // Told of every change of the list from now on; null for none. Borrowed.
    void setListener(RecordListListener *listener);

    // A borrowed pointer, or null outside the list.
    TrainRecord *getRecord(int index);
    // The same without the debug line, for readers that stay inside the list.
    const TrainRecord *record(int row) const { return records.at(row); }
    // The length of the list in memory, which needs no database access.
    int getListSize() const { return records.size(); }
    TrainsShape shape() const { return table.shape(); }

    // The file's own figures, kept between calls and asked again only when another
    // connection has committed since.
    int getRecordCount();
    CostSum getTotalCost();
    // Both figures. Without waitForLocks a lock held elsewhere fails them at once, as for
    // anything that is not the user's command.
    Totals getTotals(bool waitForLocks = true);
    // The figures as last told to the listener, without asking the file.
    Totals keptTotals() const { return reporting.kept(); }

    // Milliseconds that a command waits for another connection's lock; 0 fails at once.
    void setLockTimeout(int milliseconds) { locks.setTimeout(milliseconds); }
    // One action of the user that calls several of the commands below: they all share one
    // lock budget.
    Command command() { return Command(locks); }

    // One bounded step of bringing the list in line with what other connections committed.
    FollowStatus followStep();
    // Why the last step failed.
    std::string followFailure() const { return follower.failure(); }
    // The last step failed because its read ran past the follow's budget.
    bool followTooSlow() const { return followRanOut; }
    void setFollowBudget(int milliseconds) { followBudget = milliseconds; }
    // Forgets a follow under way.
    void dropFollow() { follower.drop(); }
    // Rows a follow reads a step; for tests of reads in several steps.
    void setChunkRows(int rows) { follower.setChunkRows(rows); }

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
    // Deletes the records of these rows, all in one transaction or none. observer (borrowed,
    // may be null) is told while the file is written, as during an open.
    void deleteRecords(const std::vector<int> &rows, OpenObserver *observer = nullptr);

    // Told of each change that the commands above commit; null for none. Borrowed.
    void setRecorder(ChangeRecorder *recorder) { this->recorder = recorder; }
    // Taking a step back or making it again, each in one transaction that first checks the
    // file is as the step left it and otherwise throws StepRefused, writing nothing. Rows are
    // StoredValues::rowColumns values each; each gives the list row to show, or -1.
    // Writes values[to] into the field while it holds values[from].
    int restoreCell(int32_t id, TrainField field, const StoredValues &values, size_t from,
                    size_t to);
    // Inserts the rows with their own train_ids, in train_id order in the list.
    int putBack(const StoredValues &rows, const ExtraValues &extra = {});
    // Deletes the rows while each is exactly as stored.
    int removeStored(const StoredValues &rows, const ExtraValues &extra = {});
    // Every row of Trains as the file holds it, in one read, in train_id order; the columns
    // as "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes" gives them. Waits for
    // a lock as a command does; throws DBException.
    void readStoredRows(const std::function<void(const Statement &row)> &visit);
    // Up to rows rows of the same kind after the train_id after, in a read transaction of
    // their own; the file's data_version they come from. Only where readsInParts().
    int64_t readStoredPart(int64_t after, int rows,
                           const std::function<void(const Statement &row)> &visit);
    bool readsInParts() const { return table.readsInParts(); }

    // Rows appended in one write transaction kept open across calls (TrainImport), with the
    // messages of every other command. While it is open, a follow waits.
    ImportWrite &importWrite() { return importer; }
    // Cells of several records and new records written as one command (a paste, a record
    // added again), and its undo and redo.
    BlockWrite &blockWrite() { return blocks; }

private:
    void open(bool create, OpenObserver *observer);
    // Every row, with the count and the sum they give; estimate (or -1) only makes room.
    void load(int64_t estimate);
    void updateField(TrainRecord *record, TrainField field,
                     const std::function<void(Statement &)> &bind);

    // Declared in this order: the connection's busy handler is the lock policy's, and its
    // progress handler the watch's.
    LockPolicy locks;
    ReadWatch watch;
    Connection connection;
    TrainsTable table;
    RecordList records;
    TotalsCache totals;
    Follower follower;
    StepWriter steps;
    RowWriter rows;
    StoredReads stored;
    TotalsReport reporting;
    // Each command's write, and the figures after it.
    CommandWrite writes;
    BlockWrite blocks;
    ChangeRecorder *recorder = nullptr;
    int followBudget = defaultFollowBudget;
    bool followRanOut = false;
    std::string slowFailure;
    // Holds the connection's write transaction while open: a follow would read its rows
    // before they are committed.
    ImportWrite importer;
};

#endif // DBACCESS_H
