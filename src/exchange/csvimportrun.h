#ifndef CSVIMPORTRUN_H
#define CSVIMPORTRUN_H

#include "csvtrainreader.h"

#include <chrono>
#include <limits>
#include <memory>

class DBAccess;
class TrainImport;

// The records of a CSV file appended to a catalogue, read and inserted a step at a time
// inside one write transaction, so that the window can paint between steps. A file with a
// problem writes nothing: from the first problem on, the rest is only checked, so that the
// user learns of every problem at once. Nor does a file whose reading failed
// (file().failure()).
class CsvImportRun
{
public:
    // Takes the file's write lock; throws DBException.
    CsvImportRun(DBAccess &db, std::unique_ptr<CsvTrainReader> file);
    // Rolls back whatever was not committed.
    ~CsvImportRun();

    // Reads on for about the given time, or until more than untilRows rows are read; false
    // once the whole file is read. Throws DBException, after which nothing is written.
    bool step(std::chrono::milliseconds budget, int untilRows = std::numeric_limits<int>::max());
    // Commits the records of a file without problems: the table shows them. Throws
    // DBException, after which nothing is written.
    void commit();

    const CsvTrainReader &file() const { return *reader; }
    int rows() const { return reader->rows(); }

private:
    // Reads on without writing.
    bool check(std::chrono::steady_clock::time_point end, int untilRows);

    std::unique_ptr<CsvTrainReader> reader;
    std::unique_ptr<TrainImport> import;
};

#endif // CSVIMPORTRUN_H
