/*
 * Fills two batches in turn on one thread. request() raises wanted, run() fills batches[next] and
 * raises filled, and take() waits for that before it flips next; these two semaphores alone keep
 * the threads apart. So a request() must be followed by its take() before the next request().
 */
#include "csvreadahead.h"

#include "csvtrainreader.h"
#include "importwrite.h"
#include "rowprints.h"

#include <QThread>

#include <utility>

CsvReadAhead::CsvReadAhead(CsvTrainReader &reader) : reader(reader)
{
    thread.reset(QThread::create([this] { run(); }));
    thread->start();
}

CsvReadAhead::~CsvReadAhead()
{
    // A batch requested but not taken is waited for, since stopping may be written only while the
    // thread rests at wanted.
    if (pending)
        filled.acquire();
    stopping = true;
    wanted.release();
    thread->wait();
}

void CsvReadAhead::request()
{
    pending = true;
    wanted.release();
}

CsvReadAhead::Batch &CsvReadAhead::take()
{
    filled.acquire();
    pending = false;
    Batch &batch = batches[next];
    next ^= 1;
    // Taken out of error, so that a later take() does not throw it again.
    if (error)
        std::rethrow_exception(std::exchange(error, nullptr));
    return batch;
}

void CsvReadAhead::run()
{
    for (;;) {
        wanted.acquire();
        if (stopping)
            return;
        try {
            fill(batches[next]);
        } catch (...) {
            // Kept for take() to throw in the caller's thread.
            error = std::current_exception();
        }
        filled.release();
    }
}

void CsvReadAhead::fill(Batch &batch)
{
    batch.count = 0;
    batch.problem = false;
    batch.ended = false;
    for (int row = 0; row < rowsPerBatch; ++row) {
        if (!reader.next()) {
            batch.ended = true;
            return;
        }
        // Problems stay on the list, so after the first one the remaining rows are only checked
        // and count grows no more.
        if (!reader.problems().isEmpty()) {
            batch.problem = true;
            continue;
        }
        // The vectors never shrink: a refill reuses the slots of earlier rows.
        if (batch.count == static_cast<int>(batch.rows.size())) {
            batch.rows.emplace_back();
            batch.prints.emplace_back();
            batch.records.emplace_back();
        }
        const auto at = static_cast<size_t>(batch.count++);
        reader.take(batch.rows[at]);
        // Here rather than where the row is inserted, which takes longer.
        batch.prints[at] = RowPrints::ofValues(batch.rows[at]);
        batch.records[at] = ImportWrite::recordOf(batch.rows[at]);
    }
}
