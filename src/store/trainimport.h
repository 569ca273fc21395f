#ifndef TRAINIMPORT_H
#define TRAINIMPORT_H

#include "importedtrain.h"
#include "recordlist.h"
#include "storedvalues.h"
#include "totals.h"
#include "transaction.h"

#include <cstdint>
#include <memory>
#include <optional>

class DBAccess;
class Statement;

// Rows appended to a catalogue in one write transaction, all or nothing: the file and the
// list change only in commit(), which shows every new record in one announcement. While it
// is open the connection is the import's: a follow waits until it ends.
class TrainImport
{
public:
    // Takes the file's write lock, waiting for another program's as a command does; throws
    // DBException.
    explicit TrainImport(DBAccess &db);
    // Without commit() nothing was written.
    ~TrainImport();

    TrainImport(const TrainImport &) = delete;
    TrainImport &operator=(const TrainImport &) = delete;

    // Inserts one row. Outside a Command, SQLite's cache does not wait to spill to a file that
    // another program reads: it keeps the pages until the commit.
    void add(ImportedTrain train);
    int size() const { return static_cast<int>(added.size()); }
    // Room for about this many rows in all, so that a long import does not copy what it
    // holds again and again.
    void reserve(size_t rows);
    // Commits; the list ends with the new records and the totals count them.
    void commit();

private:
    void keep(int64_t id, const ImportedTrain &train);

    DBAccess &db;
    std::optional<Transaction> transaction;
    std::unique_ptr<Statement> insert;
    // Where SQLite gives train_id no value of its own: the next one, above every other.
    int64_t nextId = 0;
    bool explicitIds = false;
    RecordList::List added;
    // The rows as bound, for one undo step of the whole import.
    StoredValues stored;
    // What to go back to when nothing is committed.
    Totals totalsBefore;
    int64_t changesBefore = 0;
};

#endif // TRAINIMPORT_H
