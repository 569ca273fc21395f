#include "csvimportrun.h"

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
    // No Command here: where SQLite's cache would spill to the file while another program
    // reads it, the pages stay in memory instead of the step waiting, window and all, for a
    // lock that the reader may hold for long. The commit waits as every command does.
    for (;;) {
        // The clock is asked every few hundred rows only.
        for (int row = 0; row < 256; ++row) {
            if (!reader->next()) {
                // Rows of a file that changed under the reading are no one file's.
                if (!reader->failure().isEmpty())
                    import.reset();
                return false;
            }
            if (import && reader->problems().isEmpty()) {
                reader->take(train);
                import->add(std::move(train));
            } else if (import) {
                // Nothing of this file will be written: the lock goes at once.
                import.reset();
            }
        }
        // The rows of the whole file, from the length of the first ones.
        if (import && reader->rows() == 256 && reader->progress() > 0)
            import->reserve(static_cast<size_t>(256 / reader->progress() * 1.1));
        if (reader->rows() > untilRows || Clock::now() >= end)
            return true;
    }
}

void CsvImportRun::commit()
{
    if (import)
        import->commit();
    import.reset();
}
