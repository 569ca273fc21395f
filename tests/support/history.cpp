/*
 * Turns each recorded change into one step object and pushes it onto the undo history, handing the
 * values over to the step.
 */
#include "history.h"

#include "cellstep.h"
#include "importstep.h"
#include "rowsstep.h"

#include <memory>

void History::cellWritten(int32_t id, TrainField field, StoredValues values)
{
    steps.push(std::make_unique<CellStep>(id, field, std::move(values)));
}

void History::rowsAdded(StoredValues rows, Added how)
{
    steps.push(std::make_unique<RowsStep>(RowsStep::Kind::Added, how, std::move(rows)));
}

void History::rowsImported(RowPrints rows)
{
    steps.push(std::make_unique<ImportStep>(std::move(rows)));
}

void History::rowsDeleted(StoredValues rows, ExtraValues extra)
{
    // Added and deleted rows share RowsStep and are told apart by its Kind.
    steps.push(std::make_unique<RowsStep>(RowsStep::Kind::Deleted, Added::NewRecord,
                                          std::move(rows), std::move(extra)));
}
