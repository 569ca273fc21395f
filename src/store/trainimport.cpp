/*
 * Passes an import's rows to the ImportWrite that DBAccess hands out, beginning the write on
 * construction and abandoning it on destruction.
 */
#include "trainimport.h"

#include "dbaccess.h"
#include "importwrite.h"

TrainImport::TrainImport(DBAccess &db) : write(db.importWrite())
{
    write.begin();
}

TrainImport::~TrainImport()
{
    // Runs after commit() too, so abandon() must also accept a write that has ended.
    write.abandon();
}

void TrainImport::add(ImportedTrain train)
{
    write.add(std::move(train));
}

void TrainImport::add(const ImportedTrain &train, uint64_t valuesPrint,
                      std::unique_ptr<TrainRecord> record)
{
    write.add(train, valuesPrint, std::move(record));
}

int TrainImport::size() const
{
    return write.size();
}

void TrainImport::reserve(size_t rows)
{
    write.reserve(rows);
}

void TrainImport::commit()
{
    write.commit();
}
