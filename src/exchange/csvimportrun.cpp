#include "csvimportrun.h"

#include "dbaccess.h"
#include "trainimport.h"

CsvImportRun::CsvImportRun(DBAccess &db, std::unique_ptr<CsvTrainReader> file)
    : db(db), reader(std::move(file))
{
    // A file refused by its first line takes no lock at all.
    if (reader->problems().isEmpty())
        import = std::make_unique<TrainImport>(db);
}

CsvImportRun::~CsvImportRun() = default;

bool CsvImportRun::step(std::chrono::milliseconds budget, int untilRows)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + budget;
    // One lock budget for the step's rows: SQLite's cache may spill to the file meanwhile.
    const Command command = db.command();
    for (;;) {
        // The clock is asked every few hundred rows only.
        for (int row = 0; row < 256; ++row) {
            if (!reader->next())
                return false;
            if (import && reader->problems().isEmpty()) {
                reader->take(train);
                import->add(std::move(train));
            } else if (import) {
                // Nothing of this file will be written: the lock goes at once.
                import.reset();
            }
        }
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
