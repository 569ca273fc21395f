#include "csvimportrun.h"

#include "csvreadahead.h"
#include "dbaccess.h"
#include "trainimport.h"

CsvImportRun::CsvImportRun(DBAccess &db, std::unique_ptr<CsvTrainReader> file)
    : reader(std::move(file))
{
    // A file refused by its first line takes no lock at all.
    if (reader->problems().isEmpty() && reader->failure().isEmpty())
        import = std::make_unique<TrainImport>(db);
}

CsvImportRun::~CsvImportRun() = default;

bool CsvImportRun::step(std::chrono::milliseconds budget, int untilRows)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + budget;
    if (!import)
        return check(end, untilRows);
    // No Command here: where SQLite's cache would spill to the file while another program
    // reads it, the pages stay in memory instead of the step waiting, window and all, for a
    // lock that the reader may hold for long. The commit waits as every command does.
    // The next rows are read while these are inserted; the step ends with nothing read ahead.
    CsvReadAhead ahead(*reader);
    ahead.request();
    for (;;) {
        CsvReadAhead::Batch &batch = ahead.take();
        // The rows of the whole file, from the length of the first ones.
        if (import && !batch.ended && reader->rows() == CsvReadAhead::rowsPerBatch
            && reader->progress() > 0)
            import->reserve(static_cast<size_t>(256 / reader->progress() * 1.1));
        // The clock is asked every few hundred rows only.
        const bool more = !batch.ended && reader->rows() <= untilRows && Clock::now() < end;
        if (more)
            ahead.request();
        if (import) {
            for (size_t row = 0; row < static_cast<size_t>(batch.count); ++row)
                import->add(batch.rows[row], batch.prints[row], std::move(batch.records[row]));
            // Nothing of this file will be written: the lock goes at once.
            if (batch.problem)
                import.reset();
        }
        if (batch.ended) {
            // Rows of a file that changed under the reading are no one file's.
            if (!reader->failure().isEmpty())
                import.reset();
            return false;
        }
        if (!more)
            return true;
    }
}

bool CsvImportRun::check(std::chrono::steady_clock::time_point end, int untilRows)
{
    // From the first problem on, the rows are only checked.
    for (;;) {
        for (int row = 0; row < CsvReadAhead::rowsPerBatch; ++row)
            if (!reader->next())
                return false;
        if (reader->rows() > untilRows || std::chrono::steady_clock::now() >= end)
            return true;
    }
}

void CsvImportRun::commit()
{
    if (import)
        import->commit();
    import.reset();
}
