#ifndef IMPORTWRITE_H
#define IMPORTWRITE_H

#include "filechange.h"
#include "importedtrain.h"
#include "recordlist.h"
#include "rowprints.h"
#include "storedvalues.h"

#include <cstdint>
#include <memory>

class ChangeRecorder;
class Connection;
class Follower;
class LockPolicy;
class Statement;
class TotalsCache;
class TotalsReport;
class TrainsTable;

// The store's side of an import: rows appended to Trains in one FileChange kept open across
// calls, all or nothing. The file and the list change only in commit(), which shows every new
// record in one announcement. Failures read as those of every other command.
class ImportWrite
{
public:
    ImportWrite(LockPolicy &locks, Connection &connection, const TrainsTable &table,
                TotalsCache &totals, RecordList &records, Follower &follower,
                TotalsReport &reporting, ChangeRecorder *const &recorder);
    ~ImportWrite();

    ImportWrite(const ImportWrite &) = delete;
    ImportWrite &operator=(const ImportWrite &) = delete;

    // Takes the file's write lock, waiting for another program's as a command does; throws
    // DBException.
    void begin();
    // Inserts one row; a failure rolls everything back. Outside a Command, SQLite's cache does
    // not wait to spill to a file that another program reads: it keeps the pages until the
    // commit.
    void add(ImportedTrain train);
    // The same, with the row's RowPrints::ofValues() and recordOf() made beforehand.
    void add(const ImportedTrain &train, uint64_t valuesPrint, std::unique_ptr<TrainRecord> record);
    // The record that the list is to hold for a new row of these values, its train_id yet to
    // come. Records may be made on any thread.
    static std::unique_ptr<TrainRecord> recordOf(const ImportedTrain &train);
    int size() const { return static_cast<int>(added.size()); }
    void reserve(size_t rows);
    // Commits; the list ends with the new records and the totals count them.
    void commit();
    // Rolls back whatever was not committed.
    void abandon();
    // While open, the connection's transaction is the import's.
    bool isOpen() const { return change.isOpen(); }

    // The undo of a committed import: deletes its rows, in one transaction, while each is as
    // the import left it (else StepRefused, nothing written), keeping them as stored in
    // removed (StepWriter's six columns a row) for a redo. Gives the list row that took the
    // place of the first one, or -1.
    int takeBack(const RowPrints &rows, StoredValues &removed);

private:
    int64_t insertRow(const ImportedTrain &train);
    void removeRows(const RowPrints &rows, StoredValues &removed);

    LockPolicy &locks;
    Connection &connection;
    const TrainsTable &table;
    RecordList &records;
    Follower &follower;
    TotalsReport &reporting;
    ChangeRecorder *const &recorder;
    FileChange change;
    TotalsCache &totals;
    std::unique_ptr<Statement> insert;
    // Where SQLite gives train_id no value of its own: the next one, above every other.
    int64_t nextId = 0;
    bool explicitIds = false;
    RecordList::List added;
    // For the undo: the rows' prints as bound, not their values.
    RowPrints prints;
};

#endif // IMPORTWRITE_H
