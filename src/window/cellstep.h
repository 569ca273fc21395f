#ifndef CELLSTEP_H
#define CELLSTEP_H

#include "storedvalues.h"
#include "traincolumns.h"
#include "undostep.h"

#include <cstdint>

// A cell edit: undo writes the earlier value back while the cell holds what this window
// wrote, redo writes that again while the cell holds the earlier value.
class CellStep : public UndoStep
{
public:
    // values: 0 as stored before the edit, 1 as written.
    CellStep(int32_t id, TrainField field, StoredValues values);

    QString name() const override;
    StepPlace undo(DBAccess &db) override;
    StepPlace redo(DBAccess &db) override;
    size_t memoryBytes() const override { return sizeof(*this) + values.memoryBytes(); }

private:
    StepPlace write(DBAccess &db, size_t from, size_t to);

    int32_t id;
    TrainField field;
    StoredValues values;
};

#endif // CELLSTEP_H
