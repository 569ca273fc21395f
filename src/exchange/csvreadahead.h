#ifndef CSVREADAHEAD_H
#define CSVREADAHEAD_H

#include "importedtrain.h"
#include "trainrecord.h"

#include <QSemaphore>

#include <exception>
#include <memory>
#include <vector>

class CsvTrainReader;
class QThread;

// Reads a CSV file's rows a batch at a time on a thread of its own, so that the rows of one
// batch are inserted while the next is read. The reader is the thread's alone from request()
// until take() gives the batch: in between, the caller touches neither it nor that batch.
class CsvReadAhead
{
public:
    // The rows a batch holds at most.
    static constexpr int rowsPerBatch = 256;

    struct Batch
    {
        // The first count rows, each read while the file had no problem.
        std::vector<ImportedTrain> rows;
        // Their RowPrints::ofValues() and ImportWrite::recordOf().
        std::vector<uint64_t> prints;
        std::vector<std::unique_ptr<TrainRecord>> records;
        int count = 0;
        // A row of the batch has a problem, so nothing of the file is to be written.
        bool problem = false;
        // The reading ended (or failed) in this batch.
        bool ended = false;
    };

    explicit CsvReadAhead(CsvTrainReader &reader);
    // Waits for a batch under way.
    ~CsvReadAhead();
    CsvReadAhead(const CsvReadAhead &) = delete;
    CsvReadAhead &operator=(const CsvReadAhead &) = delete;

    // Starts the reading of the next batch.
    void request();
    // Waits for the batch requested and gives it; it stays valid until the request after the
    // next one. Rethrows what the reading threw.
    Batch &take();

private:
    void run();
    void fill(Batch &batch);

    CsvTrainReader &reader;
    Batch batches[2];
    int next = 0;
    bool pending = false;
    bool stopping = false;
    std::exception_ptr error;
    QSemaphore wanted;
    QSemaphore filled;
    std::unique_ptr<QThread> thread;
};

#endif // CSVREADAHEAD_H
