#ifndef TRAINIMPORT_H
#define TRAINIMPORT_H

#include "importedtrain.h"
#include "trainrecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class DBAccess;
class ImportWrite;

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

    // Inserts one row; throws DBException, after which nothing is written.
    void add(ImportedTrain train);
    // The same, with the row's RowPrints::ofValues() and ImportWrite::recordOf() made
    // beforehand, perhaps on another thread.
    void add(const ImportedTrain &train, uint64_t valuesPrint, std::unique_ptr<TrainRecord> record);
    int size() const;
    // Room for about this many rows in all, so that a long import does not copy what it
    // holds again and again.
    void reserve(size_t rows);
    // Commits; the list ends with the new records and the totals count them.
    void commit();

private:
    ImportWrite &write;
};

#endif // TRAINIMPORT_H
